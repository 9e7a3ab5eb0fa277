/*
 * Fills a ToolStartup in an order that matters: the folder locates the settings, the settings give
 * the language, and the language is set before the texts are loaded.
 */
#include "ui/tools/tool_startup.h"

#include <cctype>
#include <cstring>

#include "core/settings/settings_catalogue.h"
#include "core/settings/settings_store.h"
#include "core/settings/text_encoding.h"
#include "core/texts/res_api.h"
#include "platform/paths.h"
#include "platform/tool_folder.h"

namespace torqwin::ui {

ToolStartup startTool(int argc, const char* const* argv) {
  ToolStartup s;
  // Installed as program folder + "tools/<name>/<program>.exe": two folders below it.
  s.programFolder = platform::InitToolProgramFolder(argc, argv, 2);
  // Stops one short of the end, so an option without a value is ignored; of a repeated option the
  // last one counts.
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--print") == 0) s.print = argv[i + 1];
    if (std::strcmp(argv[i], "--query") == 0) s.query = argv[i + 1];
  }
  core::LoadSettings(platform::ResolvePath("Config.xml", s.programFolder));
  s.language = core::settings::Get(core::settings::kLanguage);
  // toupper needs an unsigned char value; a negative char would be undefined behaviour.
  for (auto& c : s.language) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  core::SetDatabaseTextEncoding(core::settings::Get(core::settings::kDbFormat));
  core::CResAPI::SetAppPath(s.programFolder);
  core::CResAPI::SetLanguage(s.language);
  core::SetCurrentCodePage(core::CResAPI::GetCodePage(s.language));
  core::CResAPI::LoadStringResource();
  return s;
}

}  // namespace torqwin::ui
