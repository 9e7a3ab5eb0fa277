#include "obd_texts.h"

#include <fstream>

namespace torqwin::obd {
namespace {

std::string Unescape(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 1 < s.size() && s[i + 1] == 'n') {
      out.push_back('\n');
      ++i;
    } else {
      out.push_back(s[i]);
    }
  }
  return out;
}

}  // namespace

bool Texts::Load(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    const size_t sep = line.find(" = ");
    if (sep == std::string::npos || sep == 0) continue;
    Add(Unescape(line.substr(0, sep)), Unescape(line.substr(sep + 3)));
  }
  return true;
}

std::string Texts::operator()(std::string_view english, std::string_view arg) const {
  const auto it = map_.find(english);
  std::string text = it != map_.end() && !it->second.empty() ? it->second : std::string(english);
  const size_t at = text.find("%1");
  if (at != std::string::npos) text.replace(at, 2, arg);
  return text;
}

}  // namespace torqwin::obd
