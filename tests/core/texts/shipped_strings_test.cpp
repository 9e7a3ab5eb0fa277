// The language sources shipped in resources/strings: they build, the German file translates
// every English text, and no translation loses or adds a format placeholder.
#include <gtest/gtest.h>
#include <map>
#include <regex>

#include "core/texts/res_api.h"
#include "platform/paths.h"
#include "strres_source.h"

namespace {

// Read and parse problems are recorded as non-fatal failures, so the map is returned either way
// and one run lists them all. When an id occurs twice, emplace keeps the first text.
std::map<uint32_t, std::string> loadSource(const std::string& name) {
  std::string text;
  EXPECT_TRUE(torqwin::platform::ReadWholeFile(std::string(TORQWIN_SOURCE_DIR) + "/resources/strings/" + name, text));
  std::vector<torqwin::tools::SourceError> errors;
  const auto items = torqwin::tools::ParseStringSource(text, errors);
  for (const auto& e : errors) ADD_FAILURE() << name << ":" << e.line << ": " << e.message;
  std::map<uint32_t, std::string> map;
  for (const auto& item : items) map.emplace(item.id, item.text);
  return map;
}

std::vector<std::string> placeholders(const std::string& text) {
  // A match ends at the first letter or second percent sign after flags, width and precision. "%%"
  // therefore counts as a placeholder, "%ld" is recorded as "%l", and "5% off" yields "% o",
  // because a space is a flag.
  static const std::regex kFormat("%[-+ #0]*[0-9]*(\\.[0-9]+)?[a-zA-Z%]");
  std::vector<std::string> out;
  for (std::sregex_iterator it(text.begin(), text.end(), kFormat), end; it != end; ++it) out.push_back(it->str());
  return out;
}

TEST(ShippedStrings, GermanCoversEveryEnglishTextWithTheSamePlaceholders) {
  const auto en = loadSource("en.txt");
  const auto de = loadSource("de.txt");
  std::map<uint32_t, std::string> english = en;
  for (const auto& row : torqwin::core::DefaultStrings()) {
    EXPECT_EQ(en.count(row.id), 0u) << std::hex << row.id << " repeats a built-in text in en.txt";
    english.emplace(row.id, row.text);
  }
  for (const auto& [id, text] : english) {
    const auto it = de.find(id);
    if (it == de.end()) {
      ADD_FAILURE() << std::hex << id << " has no German text";
      // Without this the lines below would dereference the end iterator.
      continue;
    }
    // The lists are compared in order: a translation that swaps "%s" and "%d" fails although it
    // has the same placeholders.
    EXPECT_EQ(placeholders(it->second), placeholders(text)) << std::hex << id;
    EXPECT_EQ(it->second.starts_with(' '), text.starts_with(' ')) << std::hex << id;
  }
  for (const auto& [id, text] : de) EXPECT_EQ(english.count(id), 1u) << std::hex << id << " is German only";
}

}  // namespace
