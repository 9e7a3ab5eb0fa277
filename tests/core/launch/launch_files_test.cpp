/*
 * Checks how version lines, descriptions and manuals are found and read from a make's folder. Most
 * tests write small files into a temporary folder, call one reader on it and compare the result;
 * the parsing and decoding rules are also checked on plain strings. The version list takes one
 * line per subfolder and orders the entries by the number in it, so the order in which folders are
 * listed matters only between equal versions. The temporary folder is removed when the test's
 * scope ends.
 */
#include "core/launch/launch_files.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string>

#include "core/settings/text_encoding.h"
#include "platform/paths.h"

namespace torqwin::core {
namespace {

class TempFolder {
 public:
  TempFolder() {
    // mkdtemp overwrites the X characters in place, so the pattern has to be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/torqwin-launch-XXXXXX";
    const char* made = ::mkdtemp(pattern);
    // The path ends in "/" so that file names can be appended to it directly.
    path_ = std::string(made ? made : "/tmp/torqwin-launch-failed") + "/";
  }
  ~TempFolder() {
    std::error_code ec;
    // The overload with an error code reports a failure there and does not throw it out of the
    // destructor.
    std::filesystem::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }
  void write(const std::string& name, const std::string& bytes) const {
    // Names such as "a/EN.txt" carry a subfolder, which has to exist before the file can be
    // written.
    platform::CreateFolderPath(std::filesystem::path(path_ + name).parent_path().string());
    platform::WriteFileAtomically(path_ + name, bytes);
  }

 private:
  std::string path_;
};

// Writes the little-endian mark FF FE and then each character followed by a zero byte, which is
// right for ASCII only. "Ok" becomes FF FE 4F 00 6B 00.
std::string utf16(const std::string& ascii) {
  std::string out = "\xFF\xFE";
  for (char c : ascii) {
    out.push_back(c);
    out.push_back('\0');
  }
  return out;
}

// The number is taken around the first dot, so "V1.00 (V2.5)" gives 1.0 and "Version 3", having no
// dot, gives 0. "V10.20" and "V10.2" are the same version, because the part after the dot is a
// decimal fraction.
TEST(VersionNumber, ReadAtTheFirstDot) {
  const struct {
    const char* text;
    float version;
  } cases[] = {{"V10.20", 10.2f},
               {"V10.2", 10.2f},
               {"V9.50", 9.5f},
               {"Version 3", 0},
               {"V1.00 (V2.5)", 1.0f},
               {"V.5", 0.5f},
               {"abc.", 0},
               {"", 0},
               // No letters before the number: the digits from the start of the line count.
               {"10.20", 10.2f},
               {"9.50", 9.5f},
               {"1.5", 1.5f}};
  for (const auto& c : cases) EXPECT_FLOAT_EQ(VersionNumberOf(c.text), c.version) << c.text;
}

TEST(VersionList, OrderedByVersionWithEqualsInListingOrder) {
  TempFolder make;
  // Listing order a, b, c, d, e: V10.20, V9.50, V10.2, a line without ".", then V9.50 again.
  make.write("a/EN.txt", "V10.20\r\nfirst");
  make.write("b/EN.txt", "V9.50\r\n");
  make.write("c/EN.txt", utf16("V10.2\r\nsecond"));
  make.write("d/EN.txt", "Latest build");
  make.write("e/EN.txt", "V9.5");
  const VersionListResult r = ReadVersionList(make.path(), "EN");
  ASSERT_EQ(r.entries.size(), 5u);
  // Both 10.2 lines keep their listing order, a before c, and so do the two 9.5 lines, b before e.
  // The line without a dot counts as 0 and comes last.
  const char* lines[] = {"V10.20", "V10.2", "V9.50", "V9.5", "Latest build"};
  const char* folders[] = {"a", "c", "b", "e", "d"};
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(r.entries[i].line, lines[i]) << i;
    EXPECT_EQ(r.entries[i].folder, folders[i]) << i;
  }
  EXPECT_TRUE(r.badFormatPaths.empty());
}

// XX/en.txt is found in spite of its small letters, but its first line is empty and it is reported
// as badly formed. A first line with text and no version, like "Latest build" in the test before,
// is still listed.
TEST(VersionList, LanguageFolderOnlyAndBadFormat) {
  TempFolder make;
  make.write("EN/EN.txt", "V1.00\r\nDemo");
  make.write("DE/DE.txt", "V1.00\r\nDemo");  // no EN.txt in DE: skipped without a message
  make.write("XX/en.txt", "\r\nno version line");
  const VersionListResult r = ReadVersionList(make.path(), "EN");
  ASSERT_EQ(r.entries.size(), 1u);
  EXPECT_EQ(r.entries[0].folder, "EN");
  ASSERT_EQ(r.badFormatPaths.size(), 1u);
  EXPECT_EQ(r.badFormatPaths[0], make.path() + "XX/en.txt");
}

TEST(LaunchText, Utf16MarkRules) {
  // The version reader takes FF or FE alone as the mark; the description reader needs both.
  const std::string half = std::string("\xFFX", 2) + std::string("A\0", 2);
  // The bytes are FF, X, A, 00. With FF alone accepted as the mark, the first two bytes are
  // skipped and the rest reads as "A".
  EXPECT_EQ(DecodeLaunchText(half, Utf16Mark::EitherByte), "A");
  EXPECT_EQ(DecodeLaunchText(utf16("Ok"), Utf16Mark::BothBytes), "Ok");
  // Has to come before the two texts without a mark, whose expected results are those of UTF-8.
  SetDatabaseTextEncoding(kDbTextUtf8);
  EXPECT_EQ(DecodeLaunchText("Gr\xC3\xB6\xC3\x9F"
                             "e",
                             Utf16Mark::BothBytes),
            "Größe");
  // Not valid UTF-8: the readable part stays.
  EXPECT_EQ(DecodeLaunchText("f\xFCr", Utf16Mark::BothBytes), "f\xEF\xBF\xBDr");
}

// The title runs up to the first line feed and keeps the carriage return before it; the body is
// everything after. Text without a line break gives an empty title and body, while empty text or a
// missing file gives no description.
TEST(Description, TitleAndBody) {
  const auto three = ParseDescription("Demo V1.00\r\nEngine\r\nABS");
  ASSERT_TRUE(three);
  EXPECT_EQ(three->title, "Demo V1.00\r");
  EXPECT_EQ(three->body, "Engine\r\nABS");
  const auto one = ParseDescription("Demo V1.00");
  ASSERT_TRUE(one);
  EXPECT_EQ(one->title, "");
  EXPECT_EQ(one->body, "");
  EXPECT_FALSE(ParseDescription(""));

  TempFolder folder;
  folder.write("EN.txt", utf16("Title\r\nBody"));
  const auto read = ReadDescription(folder.path() + "EN.txt");
  ASSERT_TRUE(read);
  EXPECT_EQ(read->title, "Title\r");
  EXPECT_EQ(read->body, "Body");
  EXPECT_FALSE(ReadDescription(folder.path() + "DE.txt"));
}

TEST(Manual, DpfResetManualAndCaseInsensitiveNames) {
  TempFolder dpf;
  dpf.write("DPF RESET_EN.pdf", "%PDF");
  // The reset name is accepted for the make DPF only: BENZ finds nothing in the same folder. Once
  // the plain dpf_en.pdf exists, it is preferred.
  EXPECT_EQ(FindManual(dpf.path(), "DPF", "EN"), dpf.path() + "DPF RESET_EN.pdf");
  EXPECT_EQ(FindManual(dpf.path(), "DPF", "DE"), "");
  EXPECT_EQ(FindManual(dpf.path(), "BENZ", "EN"), "");
  dpf.write("dpf_en.pdf", "%PDF");
  EXPECT_EQ(FindManual(dpf.path(), "DPF", "EN"), dpf.path() + "dpf_en.pdf");
  EXPECT_EQ(LastFolderName("/x/SCAN/EUROPE/BENZ/"), "BENZ");
}

// Version lines without a letter before the number order by their value, not as text.
TEST(VersionList, LinesWithoutALetterPrefixOrderAsNumbers) {
  TempFolder make;
  make.write("a/EN.txt", "9.50\r\n");
  make.write("b/EN.txt", "10.20\r\n");
  make.write("c/EN.txt", "10.3\r\n");
  const VersionListResult r = ReadVersionList(make.path(), "EN");
  ASSERT_EQ(r.entries.size(), 3u);
  std::vector<std::string> lines;
  for (const auto& e : r.entries) lines.push_back(e.line);
  // As values 10.3 is above 10.20, which equals 10.2. Compared as text, "9.50" would come out
  // highest.
  EXPECT_EQ(lines, (std::vector<std::string>{"10.3", "10.20", "9.50"})) << "highest version first";
}

}  // namespace
}  // namespace torqwin::core
