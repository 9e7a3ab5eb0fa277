// Case-insensitive matching of UTF-8 texts for the lookup tools: a simple case fold (ASCII,
// Latin-1, Latin Extended-A, Greek and Cyrillic capitals to small letters) and the word rule
// both tools search with. Pure functions.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace torqwin::core {

// `text` with its capital letters made small; invalid UTF-8 bytes are kept as they are.
std::string FoldCase(std::string_view text);

// The blank-separated words of `query`, folded; empty for a blank query.
std::vector<std::string> FoldedWords(std::string_view query);

// True when every word occurs in `foldedText` (and there is at least one word).
bool ContainsAllWords(std::string_view foldedText, const std::vector<std::string>& words);

}  // namespace torqwin::core
