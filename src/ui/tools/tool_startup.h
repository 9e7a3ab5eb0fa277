// Start-up of an outside program of the main page installed below the program folder
// ("tools\DataTroubleCode\DTCQuery.exe", "tools\Dictionary\Dictionary.exe"): it finds the program
// folder as platform::InitToolProgramFolder says, reads "Config.xml" (never writes it) and loads
// the shell's texts in the user's language.
#pragma once

#include <optional>
#include <string>

namespace torqwin::ui {

struct ToolStartup {
  std::string programFolder;
  std::string language;              // "COMMON\LANGUAGE" / "CURMODE", upper case, default "EN"
  std::optional<std::string> print;  // "--print QUERY": print the matches and end
  std::string query;                 // "--query QUERY": the search the window opens with
};

ToolStartup startTool(int argc, const char* const* argv);

}  // namespace torqwin::ui
