// The dictionary ("tools\Dictionary\Dictionary.exe") without its window: the shell's own texts
// in every installed language ("SysString\STRRES.<code>"; English also from the built-in table),
// and the search for a term in any of them, giving each matching text id in every language side
// by side. A technician reading a foreign make's software finds the words of the shell he knows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace torqwin::core {

struct DictionaryRow {
  uint32_t id = 0;
  std::vector<std::string> texts;  // one per language of Dictionary::languages(), "" when missing
};

class Dictionary {
 public:
  // Reads the language files of `programFolder` (empty: platform::GetProgramFolder()).
  // `firstLanguage` (the user's) comes first when it is installed; the others follow in
  // alphabetical order. Returns how many text ids were read.
  size_t Load(const std::string& programFolder, const std::string& firstLanguage = {});

  const std::vector<std::string>& Languages() const { return languages_; }
  size_t Size() const { return rows_.size(); }

  // Rows with a text in any language that holds every word of `term` (without regard to case):
  // texts equal to the term first, then the others, each by id; at most `limit`.
  std::vector<DictionaryRow> Search(std::string_view term, size_t limit, bool* truncated = nullptr) const;

 private:
  struct Indexed {
    DictionaryRow row;
    std::vector<std::string> folded;  // per language
  };
  std::vector<std::string> languages_;
  std::vector<Indexed> rows_;  // by id
};

}  // namespace torqwin::core
