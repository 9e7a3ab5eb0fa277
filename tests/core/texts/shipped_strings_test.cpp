// The language sources shipped in resources/strings: they build, every translation holds every
// English text (the built-in table and en.txt) once, and no translation loses or adds a format
// placeholder, a leading blank or a language title's number.
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "core/texts/res_api.h"
#include "platform/paths.h"
#include "strres_source.h"

namespace {

const std::filesystem::path kStrings = std::filesystem::path(TORQWIN_SOURCE_DIR) / "resources" / "strings";

struct Source {
  std::map<uint32_t, std::string> texts;
  size_t records = 0;  // lines with an id, duplicates included
};

Source loadSource(const std::string& name) {
  std::string text;
  EXPECT_TRUE(torqwin::platform::ReadWholeFile((kStrings / name).string(), text)) << name;
  std::vector<torqwin::tools::SourceError> errors;
  const auto items = torqwin::tools::ParseStringSource(text, errors);
  for (const auto& e : errors) ADD_FAILURE() << name << ":" << e.line << ": " << e.message;
  Source source;
  source.records = items.size();
  for (const auto& item : items) source.texts.emplace(item.id, item.text);
  return source;
}

// printf conversions ("%s", "%.2f", "%%") and Qt's numbered arguments ("%1").
std::vector<std::string> placeholders(const std::string& text) {
  static const std::regex kFormat("%([-+ #0]*[0-9]*(\\.[0-9]+)?[a-zA-Z%]|[0-9]+)");
  std::vector<std::string> out;
  for (std::sregex_iterator it(text.begin(), text.end(), kFormat), end; it != end; ++it) out.push_back(it->str());
  return out;
}

// Every English text the shell can show: the built-in table and the file-only texts of en.txt.
std::map<uint32_t, std::string> englishTexts() {
  const auto en = loadSource("en.txt").texts;
  std::map<uint32_t, std::string> english = en;
  for (const auto& row : torqwin::core::DefaultStrings()) {
    EXPECT_EQ(en.count(row.id), 0u) << std::hex << row.id << " repeats a built-in text in en.txt";
    english.emplace(row.id, row.text);
  }
  return english;
}

// The shipped translations: every source beside en.txt. CN is written for products that offer it.
const std::vector<std::string> kTranslations = {"cn", "cz", "de", "fr", "it", "jp", "pl", "pt", "ru", "sp", "tr"};

TEST(ShippedStrings, EverySourceBesideEnglishIsATranslationUnderTest) {
  std::set<std::string> found;
  for (const auto& entry : std::filesystem::directory_iterator(kStrings))
    if (const std::string stem = entry.path().stem().string();
        entry.path().extension() == ".txt" && stem.size() == 2 && stem != "en")  // not CMakeLists.txt
      found.insert(stem);
  EXPECT_EQ(found, std::set<std::string>(kTranslations.begin(), kTranslations.end()));
  for (const auto& code : found) {
    std::string upper = code;
    for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // The code names a language the shell knows: a title and a code page.
    EXPECT_NE(torqwin::core::CResAPI::GetCodePage(upper), 0) << code;
    EXPECT_NE(torqwin::core::CResAPI::GetLanguageTitle(upper), "X") << code;
  }
}

class Translation : public testing::TestWithParam<std::string> {};

TEST_P(Translation, HoldsEveryEnglishTextOnceWithTheSamePlaceholders) {
  const auto english = englishTexts();
  const Source source = loadSource(GetParam() + ".txt");
  EXPECT_EQ(source.records, source.texts.size()) << "an id appears twice";
  for (const auto& [id, text] : english) {
    const auto it = source.texts.find(id);
    if (it == source.texts.end()) {
      ADD_FAILURE() << std::hex << id << " has no text in " << GetParam() << ".txt: " << text;
      continue;
    }
    const std::string& translated = it->second;
    EXPECT_FALSE(translated.empty()) << std::hex << id;
    EXPECT_EQ(placeholders(translated), placeholders(text)) << std::hex << id << ": " << translated;
    EXPECT_EQ(translated.starts_with(' '), text.starts_with(' ')) << std::hex << id << ": " << translated;
    // Language titles keep their number and blank: the language page drops three characters.
    if (id >= 0x10000300 && id <= 0x10000318) {
      EXPECT_EQ(translated.substr(0, 3), text.substr(0, 3)) << std::hex << id;
    }
  }
  for (const auto& [id, text] : source.texts)
    EXPECT_EQ(english.count(id), 1u) << std::hex << id << " is only in " << GetParam() << ".txt";
}

INSTANTIATE_TEST_SUITE_P(ShippedStrings, Translation, testing::ValuesIn(kTranslations),
                         [](const testing::TestParamInfo<std::string>& param) { return param.param; });

// Pages whose texts have their English in the code (TextOr fallbacks: the link check, crash
// reports and support bundle 0x100A34xx, the sessions page and its reports 0x100C00xx) are held
// by the translations through en.txt: every such id the sources use is in en.txt, and a one-line
// English fallback in the code is the text en.txt gives.
TEST(ShippedStrings, TextIdsUsedByTheSupportAndSessionsPagesAreFileTexts) {
  const auto english = englishTexts();
  static const std::regex kId("0x100(A34|C00)[0-9A-F]{2}", std::regex::icase);
  static const std::regex kText("\\{\\s*(0x100(?:A34|C00)[0-9A-F]{2}),\\s*\"((?:[^\"\\\\]|\\\\.)*)\"\\}",
                                std::regex::icase);
  const auto unescape = [](const std::string& c) {
    std::string out;
    for (size_t i = 0; i < c.size(); ++i) out += (c[i] == '\\' && i + 1 < c.size()) ? c[++i] : c[i];
    return out;
  };
  size_t ids = 0;
  size_t texts = 0;
  for (const auto& entry :
       std::filesystem::recursive_directory_iterator(std::filesystem::path(TORQWIN_SOURCE_DIR) / "src")) {
    const auto ext = entry.path().extension();
    if (ext != ".h" && ext != ".cpp") continue;
    std::ifstream in(entry.path());
    std::stringstream buffer;
    buffer << in.rdbuf();
    const std::string code = buffer.str();
    for (std::sregex_iterator it(code.begin(), code.end(), kId), end; it != end; ++it, ++ids) {
      const auto id = static_cast<uint32_t>(std::stoul(it->str(), nullptr, 16));
      EXPECT_EQ(english.count(id), 1u) << it->str() << " (" << entry.path().filename() << ") is not in en.txt";
    }
    for (std::sregex_iterator it(code.begin(), code.end(), kText), end; it != end; ++it, ++texts) {
      const auto found = english.find(static_cast<uint32_t>(std::stoul((*it)[1].str(), nullptr, 16)));
      if (found != english.end()) {
        EXPECT_EQ(found->second, unescape((*it)[2].str())) << (*it)[1].str() << " differs from en.txt";
      }
    }
  }
  EXPECT_GT(ids, 150u) << "the scan found the pages' ids";
  EXPECT_GT(texts, 100u) << "the scan found the pages' English";
}

// The checks themselves: a placeholder lost, reordered or added, and Qt's numbered arguments.
TEST(ShippedStrings, PlaceholderComparisonSeesEveryKind) {
  EXPECT_EQ(placeholders("Update client V%.2f"), std::vector<std::string>{"%.2f"});
  EXPECT_EQ(placeholders("Matches: %1"), std::vector<std::string>{"%1"});
  EXPECT_EQ(placeholders("%s of %d, 100%%"), (std::vector<std::string>{"%s", "%d", "%%"}));
  EXPECT_NE(placeholders("%d %s"), placeholders("%s %d"));
  EXPECT_NE(placeholders("Treffer: 1"), placeholders("Matches: %1"));
  EXPECT_TRUE(placeholders("OK").empty());
}

}  // namespace
