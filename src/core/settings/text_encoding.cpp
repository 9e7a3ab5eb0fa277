/*
 * Holds the encoding choice and the code page as two independent atomics, and decodes narrow text
 * by whichever values are current at the call.
 */
#include "core/settings/text_encoding.h"

#include <atomic>

#include "platform/text_codec.h"

namespace torqwin::core {
namespace {
std::atomic<int> g_dbEncoding{kDbTextUtf8};
std::atomic<int> g_codePage{0};
}  // namespace

void SetDatabaseTextEncoding(int encoding) { g_dbEncoding.store(encoding); }
int DatabaseTextEncoding() { return g_dbEncoding.load(); }

int CurrentCodePage() { return g_codePage.load(); }
void SetCurrentCodePage(int codePage) { g_codePage.store(codePage); }

// The code page matters only under kDbTextCodePage; UTF-8 input is validated and copied unchanged.
std::optional<std::string> DecodeDatabaseText(std::string_view bytes) {
  switch (DatabaseTextEncoding()) {
    case kDbTextUtf8:
      if (!platform::IsValidUtf8(bytes)) return std::nullopt;
      return std::string(bytes);
    case kDbTextCodePage: return platform::ToUtf8(bytes, platform::CodePageCharset(CurrentCodePage()));
    default: return std::nullopt;
  }
}

}  // namespace torqwin::core
