// The support bundle's settings redaction on arbitrary bytes: a document that parses comes out with
// no secret left (redacting the output again finds only asterisks), and scrubbing a text with the
// secrets taken out leaves none of them of four characters or more.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "core/support/redaction.h"

using namespace torqwin::core;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> secrets;
  const auto redacted = RedactSettingsXml(input, &secrets);
  if (!redacted) return 0;
  std::vector<std::string> again;
  if (!RedactSettingsXml(*redacted, &again)) std::abort();
  // Texts of a secret element that stood around a dropped comment come back joined ("******").
  for (const auto& s : again)
    if (s.empty() || s.find_first_not_of('*') != std::string::npos) std::abort();
  const std::string scrubbed = ScrubSecrets(std::string(input), secrets);
  for (const auto& s : secrets)
    if (s.size() >= 4 && s.find('*') == std::string::npos && scrubbed.find(s) != std::string::npos) std::abort();
  return 0;
}
