// Taking secrets out of what leaves the machine in a support bundle: every value of the settings
// whose name, or the name of a key above it, looks like a secret (password, key, passphrase,
// token, ...) becomes "***", and the values taken out are then replaced wherever else they occur
// (logs, reports).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace torqwin::core {

inline constexpr const char* kRedacted = "***";

// True for names like PASSWORD, PASSWD, PWD, PASS, PASSPHRASE, KEY, DEFAULTKEY, PSK, SECRET,
// TOKEN, CREDENTIAL, AUTH (compared without regard to case, anywhere in the name).
bool IsSecretName(std::string_view name);

// The settings document with every secret attribute and text replaced; `secrets` receives the
// values taken out. Nothing when the document cannot be parsed (it then must not be sent at all).
std::optional<std::string> RedactSettingsXml(std::string_view xml, std::vector<std::string>* secrets);

// Replaces every occurrence of each secret of at least 4 characters (shorter values are ordinary
// words and digits that would wreck the text, and are only taken out of the settings).
std::string ScrubSecrets(std::string text, const std::vector<std::string>& secrets);

}  // namespace torqwin::core
