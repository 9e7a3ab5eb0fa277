// How narrow texts from the vehicle software are decoded: the database text encoding
// ("COMMON\DBFORMAT" / "DBFORMAT", read at start-up) and the current code page of the user
// language.
// Process-wide values: set once at start-up on the user-interface thread, read from any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace torqwin::core {

inline constexpr int kDbTextUtf8 = 0;      // narrow texts are UTF-8
inline constexpr int kDbTextCodePage = 1;  // narrow texts are in the current code page

void SetDatabaseTextEncoding(int encoding);
int DatabaseTextEncoding();

// Current code page of the user language (0 until the language is resolved at start-up).
int CurrentCodePage();
void SetCurrentCodePage(int codePage);

// Decodes narrow bytes of a request payload or vehicle file to UTF-8 with the database text
// encoding. Nothing when the bytes are not valid in it, or the encoding is neither 0 nor 1.
std::optional<std::string> DecodeDatabaseText(std::string_view bytes);

}  // namespace torqwin::core
