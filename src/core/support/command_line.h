// The shell's command-line services, run without a window: "--link-check" prints the link
// check's report on standard output (exit status 0 when the link works), "--support-bundle FILE"
// writes the support bundle. Both read the program folder ("--home DIR", TORQWIN_HOME, ...), the
// settings and the language texts, and write no setting.
#pragma once

#include <optional>
#include <string>

namespace torqwin::core {

inline constexpr const char* kLinkCheckOption = "--link-check";
inline constexpr const char* kSupportBundleOption = "--support-bundle";

enum class SupportCommand { None, LinkCheck, SupportBundle };

struct SupportCommandLine {
  SupportCommand command = SupportCommand::None;
  std::string bundlePath;    // the FILE of "--support-bundle FILE"
  bool missingFile = false;  // "--support-bundle" without FILE
};
SupportCommandLine ParseSupportCommandLine(int argc, const char* const* argv);

// Program folder, settings (read only) and the texts of the language set there.
void InitForCommandLine(int argc, const char* const* argv);

}  // namespace torqwin::core
