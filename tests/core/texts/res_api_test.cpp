/*
 * Checks how a text id becomes a text, and how the start-up language is chosen. A lookup goes to
 * the loaded language file first, then to the built-in table, and ends with an empty text. The
 * start-up tests take the other path: a settings file is loaded, the language is resolved from it
 * and the product number, and the result is written back together with code page and font.
 * Language, folder, code page and database encoding are process-wide, so tests set what they need,
 * and those that change the code page or encoding put it back at the end.
 */
#include "core/texts/res_api.h"

#include <array>
#include <gtest/gtest.h>
#include <set>

#include "core/settings/settings_store.h"
#include "core/settings/text_encoding.h"
#include "platform/text_codec.h"
#include "text_test_util.h"

namespace {

using texttest::ProgramFolder;
using torqwin::core::CResAPI;

// Only chooses folder and language; nothing is read until the test calls LoadStringResource, so
// that it can check the result itself.
void loadFrom(const ProgramFolder& folder, const std::string& code) {
  CResAPI::SetAppPath(folder.path());
  CResAPI::SetLanguage(code);
}

TEST(ResApi, LanguageFileOverridesBuiltInTextsAndFirstDuplicateWins) {
  ProgramFolder folder("override");
  folder.writeTexts("STRRES.DE",
                    {{0x10000001, "Abbrechen"}, {0x00000042, "erste"}, {0x00000042, "zweite"}, {0x00000007, ""}});
  loadFrom(folder, "DE");
  ASSERT_TRUE(CResAPI::LoadStringResource());
  EXPECT_EQ(CResAPI::GetLanguage(), "DE");
  EXPECT_EQ(CResAPI::GetString(0x10000001), "Abbrechen");
  EXPECT_EQ(CResAPI::GetString(0x10000000), "OK");  // not in the file: built-in
  EXPECT_EQ(CResAPI::GetString(0x42), "erste");
  // An id that neither the file nor the built-in table knows gives an empty text and no error.
  EXPECT_EQ(CResAPI::GetString(0x12345678), "");
  EXPECT_EQ(torqwin::core::TextOr(0x12345678, "Fallback"), "Fallback");
  EXPECT_EQ(torqwin::core::TextOr(0x7, "Fallback"), "Fallback");  // an empty text counts as none
  EXPECT_EQ(torqwin::core::TextOr(0x10000001, "Cancel"), "Abbrechen");

  // A second load rebuilds the list from scratch.
  folder.writeTexts("STRRES.DE", {{0x10000002, "Ja"}});
  ASSERT_TRUE(CResAPI::LoadStringResource());
  // The id is missing from the new file, so the built-in text shows again. A load that merely
  // added to the old list would still answer "Abbrechen".
  EXPECT_EQ(CResAPI::GetString(0x10000001), "Cancel");
  EXPECT_EQ(CResAPI::GetString(0x42), "");
}

TEST(ResApi, MissingLanguageFileFallsBackToEnglishFileWithAnyCase) {
  ProgramFolder folder("fallback");
  folder.writeTexts("STRRES.EN", {{0x10000001, "Cancel (file)"}});
  // A language without a file, a code that looks like a path, and no code at all must all end at
  // the English file.
  for (const char* code : {"RU", "../SysString/STRRES", ""}) {
    SCOPED_TRACE(code);
    loadFrom(folder, code);
    ASSERT_TRUE(CResAPI::LoadStringResource());
    // The current language is changed to the one really loaded, so later callers do not act on a
    // code that has no texts.
    EXPECT_EQ(CResAPI::GetLanguage(), "EN");
    EXPECT_EQ(CResAPI::GetString(0x10000001), "Cancel (file)");
  }
}

TEST(ResApi, NoSysStringFolderFailsAndBuiltInTableAnswers) {
  ProgramFolder folder("nofolder");
  loadFrom(folder, "DE");
  // The load reports failure, yet texts remain available: the language becomes EN and the built-in
  // table answers, including the very message about the failed load.
  EXPECT_FALSE(CResAPI::LoadStringResource());
  EXPECT_EQ(CResAPI::GetLanguage(), "EN");
  EXPECT_EQ(CResAPI::GetString(0x10000402), "Loading system resource failed!\nDefault resource will be used.");
  // The two blanks belong to the text and are compared exactly.
  EXPECT_EQ(CResAPI::GetString(0x1000000B), "Page  Down");
}

TEST(ResApi, BuiltInTableIsCompleteAndUnique) {
  const auto rows = torqwin::core::DefaultStrings();
  // A fixed count, so a text that is added to or lost from the table shows up here and the number
  // has to be changed on purpose.
  EXPECT_EQ(rows.size(), 284u);  // with the live-data, recording and actuator button texts
  std::set<uint32_t> ids;
  // insert() returns false in its second part when the id is already in the set.
  for (const auto& r : rows) EXPECT_TRUE(ids.insert(r.id).second) << std::hex << r.id;
  EXPECT_EQ(rows.front().id, 0x10000000u);
  EXPECT_STREQ(rows.back().text, "Software Management");
}

TEST(ResApi, TitlesAndCodePages) {
  ProgramFolder folder("titles");
  loadFrom(folder, "EN");
  // The result is ignored: this folder has no language file, and titles and code pages do not
  // depend on one.
  CResAPI::LoadStringResource();
  // Titles are found in either letter case, unlike the code pages further down, where "en" gives
  // 0. A code without a title gives "X", a code without a code page gives 0.
  EXPECT_EQ(CResAPI::GetLanguageTitle("de"), "04 German");
  EXPECT_EQ(CResAPI::GetLanguageTitle("RO"), "24 Romanian");
  EXPECT_EQ(CResAPI::GetLanguageTitle("XX"), "X");
  EXPECT_EQ(CResAPI::GetLanguageTitle("PE"), "X");  // has a code page but no title
  EXPECT_EQ(CResAPI::GetCodePage("EN"), 936);
  EXPECT_EQ(CResAPI::GetCodePage("FR"), 1252);
  EXPECT_EQ(CResAPI::GetCodePage("FI"), 852);
  EXPECT_EQ(CResAPI::GetCodePage("en"), 0);  // codes compare exactly
  EXPECT_EQ(CResAPI::GetCodePage("SS"), 0);
}

TEST(ResApi, DiscoveryOrderAndChineseFilter) {
  ProgramFolder folder("discover");
  // Only STRRES followed by exactly two letters counts, in any letter case. So "e1", "xyz", the
  // empty ending and other.de are passed over, while strres.fr is found.
  for (const char* name : {"STRRES.ru", "STRRES.EN", "STRRES.De", "STRRES.cn", "STRRES.TW", "STRRES.e1", "STRRES.xyz",
                           "STRRES.", "strres.fr", "other.de"})
    folder.writeRaw(name, "");
  // A folder with a fitting name is not a language file, so IT must not appear below.
  texttest::fs::create_directories(folder.root() / "SysString" / "STRRES.it");  // a folder
  // The codes come back in upper case and sorted. Products 1 and 4 hide the Chinese files CN and
  // TW, and product 3 shows them.
  EXPECT_EQ(torqwin::core::DiscoverLanguages(folder.path(), 1), (std::vector<std::string>{"DE", "EN", "FR", "RU"}));
  EXPECT_EQ(torqwin::core::DiscoverLanguages(folder.path(), 4), (std::vector<std::string>{"DE", "EN", "FR", "RU"}));
  EXPECT_EQ(torqwin::core::DiscoverLanguages(folder.path(), 3),
            (std::vector<std::string>{"CN", "DE", "EN", "FR", "RU", "TW"}));
  ProgramFolder empty("discover-empty");
  EXPECT_TRUE(torqwin::core::DiscoverLanguages(empty.path(), 1).empty());

  // Returns the number of files removed. The next line asks with product 3, which does not hide
  // Chinese, so it shows that the files are really gone; a second call finds nothing more.
  EXPECT_EQ(torqwin::core::DeleteChineseLanguageFiles(folder.path()), 2);
  EXPECT_EQ(torqwin::core::DiscoverLanguages(folder.path(), 3), (std::vector<std::string>{"DE", "EN", "FR", "RU"}));
  EXPECT_EQ(torqwin::core::DeleteChineseLanguageFiles(folder.path()), 0);
}

TEST(ResApi, StartupLanguageResolution) {
  ProgramFolder folder("startup");
  const std::string config = folder.path() + "Config.xml";
  // A stored language and a product, with the language, code page and font values that must come
  // out of them.
  struct Case {
    const char* stored;  // nullptr: no CURMODE attribute
    int product;
    const char* code;
    int codePage;
    int charset;
    const char* face;
  };
  // For products 1 and 4 a Chinese, empty or missing language becomes EN. For product 2 it is the
  // other way round: DE becomes CN, while TW is kept.
  const Case cases[] = {
      {"CN", 1, "EN", 936, 1, "Arial"},   {"TW", 4, "EN", 936, 1, "Arial"},    {nullptr, 1, "EN", 936, 1, "Arial"},
      {"", 1, "EN", 936, 1, "Arial"},     {"RU", 1, "RU", 1251, 204, "Arial"}, {"KR", 1, "KR", 949, 1, "\u5B8B\u4F53"},
      {"TH", 1, "TH", 874, 222, "Arial"}, {"AR", 1, "AR", 1256, 178, "Arial"}, {"DE", 2, "CN", 936, 134, "Arial"},
      {"TW", 2, "TW", 936, 136, "Arial"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.stored ? c.stored : "(none)") + " product " + std::to_string(c.product));
    std::string xml = "<Config><COMMON><LANGUAGE";
    // A missing attribute and an empty one are different files, and both must lead to the default.
    if (c.stored) xml += std::string(" CURMODE=\"") + c.stored + "\"";
    xml += "/></COMMON></Config>";
    ASSERT_TRUE(torqwin::platform::WriteFileAtomically(config, xml));
    // Must come before the resolving call, which takes the stored language from the settings
    // loaded here.
    ASSERT_TRUE(torqwin::core::LoadSettings(config));

    const auto result = torqwin::core::ResolveStartupLanguage(c.product);
    EXPECT_EQ(result.code, c.code);
    EXPECT_EQ(result.codePage, c.codePage);
    EXPECT_EQ(result.charset, c.charset);
    EXPECT_EQ(result.faceName, c.face);
    // Resolving does more than return a value: it also switches the current language and code page
    // of the process.
    EXPECT_EQ(CResAPI::GetLanguage(), c.code);
    EXPECT_EQ(torqwin::core::CurrentCodePage(), c.codePage);

    // A separate store reads the file again, which shows that the choice was saved to disk and not
    // only kept in memory.
    torqwin::core::SettingsStore onDisk;
    ASSERT_TRUE(onDisk.Load(config));
    EXPECT_EQ(onDisk.ReadString("COMMON\\LANGUAGE", "CURMODE", ""), c.code);
    // The default of -1 is none of the expected values, so a missing attribute cannot pass for a
    // stored one.
    EXPECT_EQ(onDisk.ReadInt("COMMON\\FONT", "CHARSET", -1), c.charset);
    EXPECT_EQ(onDisk.ReadString("COMMON\\FONT", "FACENAME", ""), c.face);
  }
  // Puts the shared code page back, so tests that run later do not inherit the last case.
  torqwin::core::SetCurrentCodePage(0);
}

// The code page of every shipped language follows it at start-up, and narrow database and
// program texts in that code page (database text encoding 1) decode to the language's letters.
TEST(ResApi, CodePageFollowsEveryShippedLanguage) {
  ProgramFolder folder("codepages");
  const std::string config = folder.path() + "Config.xml";
  struct Case {
    const char* code;
    int codePage;
    const char* sample;  // UTF-8
  };
  // Every sample has characters outside ASCII, because plain ASCII would look the same in all
  // these code pages and prove nothing.
  const Case cases[] = {
      {"DE", 1252, "Z\u00FCndaussetzer"},
      {"FR", 1252, "D\u00E9faillance d\u00E9tect\u00E9e"},
      {"SP", 1252, "Aver\u00EDa se\u00F1al"},
      {"IT", 1252, "Unit\u00E0"},
      {"PT", 1252, "Igni\u00E7\u00E3o"},
      {"PL", 1250, "B\u0142\u0105d zap\u0142onu"},
      {"CZ", 1250, "Z\u00E1vada \u0159\u00EDzen\u00ED"},
      {"TR", 1254, "Ar\u0131za \u015Fanz\u0131man \u011E\u00DC\u0130"},
      {"RU", 1251, "\u041E\u0448\u0438\u0431\u043A\u0430 \u0434\u0430\u0442\u0447\u0438\u043A\u0430"},
      {"JP", 932, "\u6545\u969C\u30B3\u30FC\u30C9"},  // 故障コード
      {"CN", 936, "\u6545\u969C\u7801"},              // 故障码 (product 2)
  };
  // Set for the whole process and put back to UTF-8 at the end of the test.
  torqwin::core::SetDatabaseTextEncoding(torqwin::core::kDbTextCodePage);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    ASSERT_TRUE(torqwin::platform::WriteFileAtomically(
        config, std::string("<Config><COMMON><LANGUAGE CURMODE=\"") + c.code + "\"/></COMMON></Config>"));
    ASSERT_TRUE(torqwin::core::LoadSettings(config));
    // Product 1 would turn CN into EN, so Chinese can only be tried with product 2.
    const int product = std::string(c.code) == "CN" ? 2 : 1;
    EXPECT_EQ(torqwin::core::ResolveStartupLanguage(product).codePage, c.codePage);
    ASSERT_EQ(torqwin::core::CurrentCodePage(), c.codePage);
    const auto narrow = torqwin::platform::FromUtf8(c.sample, torqwin::platform::CodePageCharset(c.codePage));
    // No value would mean that the code page cannot express the sample; the test has to stop
    // before it is dereferenced.
    ASSERT_TRUE(narrow.has_value());
    // If the bytes equalled the UTF-8 sample, the decoding below could pass without converting
    // anything.
    EXPECT_NE(*narrow, c.sample);  // really another encoding
    EXPECT_EQ(torqwin::core::DecodeDatabaseText(*narrow), std::optional<std::string>(c.sample));
  }
  // The same Cyrillic bytes read with a Latin language's code page are not Cyrillic.
  const auto cyrillic = torqwin::platform::FromUtf8("\u041E\u0448\u0438\u0431\u043A\u0430", "CP1251");
  ASSERT_TRUE(cyrillic.has_value());
  // Code page 1252 gives letters for these bytes too, just the wrong ones: CE F8 E8 E1 EA E0 reads
  // as six accented Latin letters. A wrong code page therefore shows as odd text and not as an
  // error.
  torqwin::core::SetCurrentCodePage(1252);
  EXPECT_NE(torqwin::core::DecodeDatabaseText(*cyrillic),
            std::optional<std::string>("\u041E\u0448\u0438\u0431\u043A\u0430"));
  torqwin::core::SetDatabaseTextEncoding(torqwin::core::kDbTextUtf8);
  torqwin::core::SetCurrentCodePage(0);
}

TEST(ResApi, TextRequestAnswer) {
  ProgramFolder folder("answer");
  folder.writeTexts("STRRES.EN", {{62, "H\u00E9"}, {63, "\U0001F600"}, {0x10000001, "x"}});
  loadFrom(folder, "EN");
  ASSERT_TRUE(CResAPI::LoadStringResource());

  std::array<uint8_t, 16> buf;
  // Fills the buffer with a marker byte so that any byte written outside the answer is noticed,
  // then places the requested id in bytes 4 and 5, high byte first.
  auto fresh = [&buf](uint8_t hi, uint8_t lo) {
    buf.fill(0xAA);
    buf[4] = hi;
    buf[5] = lo;
  };
  // 0x003E is id 62. Its text has two characters, so the answer takes 4 bytes plus 2 for the NUL,
  // written from offset 4 over the id itself. Bytes 0 to 3 and byte 10 must keep the marker.
  fresh(0x00, 0x3E);
  ASSERT_TRUE(torqwin::core::WriteTextAnswer(buf));
  EXPECT_EQ((std::vector<uint8_t>(buf.begin(), buf.begin() + 11)),
            (std::vector<uint8_t>{0xAA, 0xAA, 0xAA, 0xAA, 'H', 0, 0xE9, 0, 0, 0, 0xAA}));

  fresh(0x12, 0x34);  // unknown id: one NUL character
  ASSERT_TRUE(torqwin::core::WriteTextAnswer(buf));
  EXPECT_EQ(buf[4], 0);
  EXPECT_EQ(buf[5], 0);
  EXPECT_EQ(buf[6], 0xAA);
  EXPECT_EQ(buf[3], 0xAA);

  // Only 16-bit ids: 0x10000001 cannot be asked for; byte 4-5 = 00 01 is id 1.
  fresh(0x00, 0x01);
  // The buffer is large enough, so the call succeeds even though id 1 has no text; success says
  // that the answer fits, not that a text was found.
  ASSERT_TRUE(torqwin::core::WriteTextAnswer(buf));
  EXPECT_EQ(buf[4], 0);

  // Too small: the text is cut at a character, a surrogate pair is not split, NUL always fits.
  std::array<uint8_t, 9> small;
  small.fill(0xAA);
  small[4] = 0;
  small[5] = 0x3F;  // emoji: 4 bytes + NUL needs 10 bytes from offset 4
  // From offset 4 there are 5 bytes, and 2 are kept for the NUL. The remaining 3 cannot hold the 4
  // bytes of the surrogate pair, so only the NUL is written and the call reports the cut.
  EXPECT_FALSE(torqwin::core::WriteTextAnswer(small));
  EXPECT_EQ((std::vector<uint8_t>(small.begin(), small.end())),
            (std::vector<uint8_t>{0xAA, 0xAA, 0xAA, 0xAA, 0, 0, 0xAA, 0xAA, 0xAA}));
  // Ends after byte 4, so it cannot even hold a whole id. The call must fail and leave the buffer
  // as it was.
  std::array<uint8_t, 5> tiny{1, 2, 3, 4, 5};
  EXPECT_FALSE(torqwin::core::WriteTextAnswer(tiny));
  EXPECT_EQ(tiny[4], 5);
}

// The buttons' texts (message slots, message box, bars) come from these ids: a text on the
// wrong id puts a label on a button that answers something else.
TEST(ResApi, BuiltInButtonTextsByTheirIds) {
  ProgramFolder folder("buttons");  // no language file: the built-in table answers
  loadFrom(folder, "EN");
  // A failed load is what this test needs: a language file that was found could override the
  // built-in texts compared below.
  EXPECT_FALSE(CResAPI::LoadStringResource());
  const struct {
    uint32_t id;
    const char* text;
  } rows[] = {
      {0x10000000, "OK"},    {0x10000001, "Cancel"},         {0x10000002, "Yes"},
      {0x10000003, "No"},    {0x10000004, "Help"},           {0x10000005, "Retry"},
      {0x10000006, "Abort"}, {0x10000007, "Ignore"},         {0x10000008, "Previous"},
      {0x10000009, "Next"},  {0x1000000A, "Page Up"},        {0x1000000B, "Page  Down"},
      {0x1000000C, "Print"}, {0x1000000D, "Back"},           {0x1000000E, "Completed"},
      {0x1000000F, "Exit"},  {0x10000D13, "Prompt message"},
  };
  for (const auto& r : rows)
    EXPECT_EQ(CResAPI::GetString(r.id), r.text) << "built-in text of id 0x" << std::hex << r.id;
}

}  // namespace
