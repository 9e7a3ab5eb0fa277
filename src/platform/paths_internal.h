// What the two backends of platform/paths.h share with paths.cpp, which holds the logic that is
// the same on every system (the choice of the program folder, the folders chosen at start-up).
#pragma once

#include <string>

namespace torqwin::platform::detail {

// `s` with both "\" and "/" turned into the platform's separator and one at the end.
std::string WithTrailingSeparator(std::string s);
// `folder` made absolute and normal, with a trailing separator (backend).
std::string AbsoluteFolder(const std::string& folder);
// The private temporary folder when PrepareTempFolder has not chosen another (backend).
std::string DefaultTempFolder();
// Records the temporary folder PrepareTempFolder chose.
void SetChosenTempFolder(const std::string& folder);

#ifdef _WIN32
inline constexpr const char* kExecutableSeparators = "\\/";
#else
inline constexpr const char* kExecutableSeparators = "/";
#endif

}  // namespace torqwin::platform::detail
