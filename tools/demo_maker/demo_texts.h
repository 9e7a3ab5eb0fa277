// The demo program's own texts (menus, messages, trouble-code statuses) in the user's language.
// A real vehicle program is installed once per language; the demo program is one executable in
// each language folder and takes the language from the shell's answer to the start of diagnosis
// (request 255). Texts without a translation stay English.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace torqwin::demo {

// Makes `code` ("FR", "RU", "JP", ...) the language of Tr; any other code gives English.
void SetDemoLanguage(const std::string& code);
std::string DemoLanguage();

// The text of `english` in the demo language (English when there is none).
std::string Tr(const std::string& english);

// The language code in the shell's answer to request 255: the second zero-terminated string from
// byte 4 (after the vehicle data directory). Empty when the answer is cut short.
std::string LanguageOfStartAnswer(std::span<const uint8_t> answer);

}  // namespace torqwin::demo
