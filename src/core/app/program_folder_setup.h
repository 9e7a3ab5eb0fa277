// The program folder of an installed shell: the user's data folder, filled from the installed
// template on every start with what it lacks. What the user already has is never overwritten.
#pragma once

#include <string>
#include <vector>

namespace torqwin::core {

// The vehicle software tree of the template (the demo vehicle): copied only when asked for.
inline constexpr const char* kDemoVehicleFolder = "SCAN";
// The command-line option that asks for the demo vehicle.
inline constexpr const char* kDemoOption = "--demo";

struct FillResult {
  bool ok = true;
  int copied = 0;                   // files copied from the template
  int kept = 0;                     // files the folder already had (left as they are)
  std::vector<std::string> errors;  // one line per file or folder that could not be made
};

// Creates `folder` (mode 0700: it holds the settings) and copies every file and folder of
// `templateFolder` that `folder` does not have yet, the demo vehicle tree only with
// `withDemoVehicle`. An existing entry of any kind (file, folder, link) is never replaced or
// entered when it is not a folder. Each file is written beside its place and renamed into it, so
// an interrupted start never leaves a half-copied file. Links in the template are not followed.
FillResult FillProgramFolder(const std::string& templateFolder, const std::string& folder, bool withDemoVehicle);

// True when the command line asks for the demo vehicle.
bool WantsDemoVehicle(int argc, const char* const* argv);

}  // namespace torqwin::core
