// Names made fit to stand in a file name, for the files a screen or a recording saves.
#pragma once

#include <string>
#include <string_view>

namespace torqwin::core {

// A name made fit to stand in a file name: characters that would change the folder ("/", "\",
// ":" and the like) and control characters become "_".
inline std::string CleanFileNamePart(std::string_view name) {
  std::string safe;
  for (char c : name) {
    const auto u = static_cast<unsigned char>(c);
    const bool bad = u < 0x20 || c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' || c == '"' || c == '<' ||
                     c == '>' || c == '|';
    safe.push_back(bad ? '_' : c);
  }
  return safe;
}

}  // namespace torqwin::core
