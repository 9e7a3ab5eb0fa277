// The texts of the OBD-II program in the user's language. The English texts are written in the
// program; a language folder may hold "TEXTS.txt" with one "English text = translation" per line
// ("#" starts a comment, "\n" a new line). A text without a translation stays English.
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace torqwin::obd {

class Texts {
 public:
  bool Load(const std::string& path);
  void Add(std::string english, std::string translation) { map_[std::move(english)] = std::move(translation); }
  // The translation of `english`, with "%1" replaced by `arg`.
  std::string operator()(std::string_view english, std::string_view arg = {}) const;
  size_t Size() const { return map_.size(); }

 private:
  std::map<std::string, std::string, std::less<>> map_;
};

}  // namespace torqwin::obd
