/*
 * Turns the arguments into one support command and loads what such a command needs before it runs.
 */
#include "core/support/command_line.h"

#include <cstring>

#include "core/settings/settings_catalogue.h"
#include "core/settings/settings_store.h"
#include "core/texts/res_api.h"
#include "platform/paths.h"

namespace torqwin::core {

SupportCommandLine ParseSupportCommandLine(int argc, const char* const* argv) {
  SupportCommandLine line;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], kLinkCheckOption) == 0) {
      line.command = SupportCommand::LinkCheck;
    } else if (std::strcmp(argv[i], kSupportBundleOption) == 0) {
      line.command = SupportCommand::SupportBundle;
      // FILE must be non-empty and must not begin with "--". For "--support-bundle --link-check"
      // missingFile is set, the second option is still parsed, and as the last one it decides the
      // command.
      if (i + 1 < argc && argv[i + 1][0] != '\0' && std::strncmp(argv[i + 1], "--", 2) != 0) {
        line.bundlePath = argv[++i];
      } else {
        line.missingFile = true;
      }
    }
  }
  return line;
}

void InitForCommandLine(int argc, const char* const* argv) {
  const std::string folder = platform::InitProgramFolder(argc, argv);
  // Loaded for reading: the services write nothing, so the document's save path is never used.
  LoadSettings(platform::ResolvePath("Config.xml", folder));
  // The order matters: the folder locates Config.xml, the settings name the language, and the
  // texts are loaded once both are set.
  CResAPI::SetLanguage(settings::Get(settings::kLanguage));
  CResAPI::SetAppPath(folder);
  CResAPI::LoadStringResource();
}

}  // namespace torqwin::core
