/*
 * Builds a table with one row per text id and one column per language, and searches it. Load()
 * gathers the texts in a map, then moves them into rows_ with a folded copy of each; Search()
 * compares only the folded copies and returns the original texts.
 */
#include "core/lookup/dictionary.h"

#include <algorithm>

#include "core/lookup/text_fold.h"
#include "core/texts/language_file.h"
#include "core/texts/res_api.h"
#include "platform/paths.h"

namespace torqwin::core {

size_t Dictionary::Load(const std::string& programFolder, const std::string& firstLanguage) {
  languages_.clear();
  rows_.clear();
  const std::string folder = programFolder.empty() ? platform::GetProgramFolder() : programFolder;
  languages_ = DiscoverLanguages(folder);
  // Only the range up to the found language is rotated, so the others keep their order: DE, EN, FR
  // with FR first becomes FR, DE, EN. An unknown language changes nothing.
  if (auto it = std::find(languages_.begin(), languages_.end(), firstLanguage); it != languages_.end())
    std::rotate(languages_.begin(), it, it + 1);

  // The map is ordered by id, which gives rows_ and the search results ascending ids.
  std::map<uint32_t, std::vector<std::string>> texts;
  const auto put = [&](uint32_t id, size_t language, const std::string& text) {
    auto& row = texts[id];
    row.resize(languages_.size());
    if (row[language].empty()) row[language] = text;  // the first record of an id wins
  };
  for (size_t l = 0; l < languages_.size(); ++l) {
    std::string bytes;
    if (platform::ReadWholeFile(LanguageFilePath(languages_[l], folder), bytes)) {
      const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
      for (const auto& item : ParseLanguageFile(std::span(data, bytes.size()))) put(item.id, l, item.text);
    }
    // English is also the built-in table: the shell shows those texts where the file has none.
    if (languages_[l] == "EN") {
      for (const auto& row : DefaultStrings()) put(row.id, l, row.text);
    }
  }
  rows_.reserve(texts.size());
  for (auto& [id, row] : texts) {
    Indexed indexed;
    indexed.row.id = id;
    indexed.row.texts = std::move(row);
    for (const auto& t : indexed.row.texts) indexed.folded.push_back(FoldCase(t));
    rows_.push_back(std::move(indexed));
  }
  return rows_.size();
}

std::vector<DictionaryRow> Dictionary::Search(std::string_view term, size_t limit, bool* truncated) const {
  std::vector<DictionaryRow> exact;
  std::vector<DictionaryRow> others;
  if (truncated) *truncated = false;
  // A term without words finds nothing instead of matching every row.
  const auto words = FoldedWords(term);
  if (words.empty()) return {};
  std::string whole;
  for (const auto& w : words) whole += (whole.empty() ? "" : " ") + w;
  for (const Indexed& r : rows_) {
    bool isExact = false;
    bool match = false;
    // All words must occur in the text of one language; words spread over two languages do not
    // match.
    for (const auto& f : r.folded) {
      if (f == whole) isExact = true;
      if (ContainsAllWords(f, words)) match = true;
    }
    if (!match) continue;
    (isExact ? exact : others).push_back(r.row);
  }
  // Exact rows lead, so the limit cuts the others first: 2 exact and 60 others with limit 50 leave
  // 2 and 48.
  exact.insert(exact.end(), std::make_move_iterator(others.begin()), std::make_move_iterator(others.end()));
  if (exact.size() > limit) {
    exact.resize(limit);
    if (truncated) *truncated = true;
  }
  return exact;
}

}  // namespace torqwin::core
