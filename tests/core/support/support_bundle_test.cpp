// The support bundle read back with libarchive: what it holds, the manifest, the tail of a long
// log, and that no secret planted in the settings survives anywhere in it.
#include "core/support/support_bundle.h"

#include <archive.h>
#include <archive_entry.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>

#include "core/support/redaction.h"
#include "platform/crash_handler.h"

namespace torqwin::core {
namespace {

namespace fs = std::filesystem;

// Reads the whole bundle into a map from entry path to content. A file that cannot be opened as an
// archive gives an empty map, so the callers' counts and lookups fail instead. Two entries of the
// same path would fall together here, which is why the first test also compares the list of
// entries the writer returns.
std::map<std::string, std::string> readBundle(const std::string& path) {
  std::map<std::string, std::string> out;
  archive* a = archive_read_new();
  // Only gzip and tar are enabled, so a bundle in another format does not open.
  archive_read_support_filter_gzip(a);
  archive_read_support_format_tar(a);
  if (archive_read_open_filename(a, path.c_str(), 10240) != ARCHIVE_OK) {
    archive_read_free(a);
    return out;
  }
  archive_entry* e = nullptr;
  // Ends at the end of the archive, and also at the first header that does not read cleanly.
  while (archive_read_next_header(a, &e) == ARCHIVE_OK) {
    std::string data;
    char buffer[8192];
    // Signed, because archive_read_data returns 0 at the end of an entry and a negative value on
    // an error; both end the loop.
    la_ssize_t n;
    while ((n = archive_read_data(a, buffer, sizeof buffer)) > 0) data.append(buffer, static_cast<size_t>(n));
    // The path is copied into the map key, since the entry belongs to the reader and is reused for
    // the next header.
    out[archive_entry_pathname(e)] = data;
  }
  archive_read_free(a);
  return out;
}

// Gives each test its own temporary folder, which plays the program folder that the bundle is
// collected from and also receives the bundle.
class SupportBundleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X characters, so this has to be a writable array. The
    // slash is added because file names are appended directly.
    char pattern[] = "/tmp/torqwin-bundle-XXXXXX";
    folder_ = std::string(::mkdtemp(pattern)) + "/";
  }
  void TearDown() override { fs::remove_all(folder_); }
  // Creates missing parent folders, so "Update/Update.log" works in a fresh folder. Binary mode
  // keeps the line ends as given, and the temporary stream is closed at the end of the statement,
  // so the data is in the file before the writer looks for it.
  void write(const std::string& name, const std::string& data) {
    fs::create_directories(fs::path(folder_ + name).parent_path());
    std::ofstream(folder_ + name, std::ios::binary) << data;
  }
  std::string folder_;
};

// Every kind of secret the settings can hold, each with a value found nowhere else.
const std::vector<std::string> kSecrets{"ftp-Secr3t!", "13572468",    "wpa-pass-Xy9", "tok_abcdef123",
                                        "k3y-in-text", "nested-Z9z9", "authcode77"};

// Puts the secrets in each place the redaction has to reach: a comment, attributes, the text of an
// element, and a VALUE attribute whose own name is harmless but which lies below CREDENTIALS.
const char* kConfig = R"(<?xml version="1.0"?>
<!-- an old password: ftp-Secr3t! -->
<CONFIG>
  <COMMON>
    <FEEDBACK HOST="127.0.0.1" USER="shop" PASSWORD="ftp-Secr3t!"/>
    <WIFI SSID="TQ12345678" DEFAULTKEY="13572468" FACTORYSSID="HF-LPT120" Passphrase="wpa-pass-Xy9"/>
    <SERVER HOST="127.0.0.1" ApiToken="tok_abcdef123"/>
    <SIGNKEY>k3y-in-text</SIGNKEY>
    <CREDENTIALS><STORE NAME="main"><ITEM VALUE="nested-Z9z9"/></STORE></CREDENTIALS>
    <LOGIN SERIALNO="TQ12345678" AUTH="authcode77"/>
    <LANGUAGE CURMODE="EN"/>
  </COMMON>
</CONFIG>
)";

TEST_F(SupportBundleTest, HoldsWhatSupportNeedsAndNoSecret) {
  write("Config.xml", kConfig);
  // The password stands here without any telling name beside it. It can only be removed because
  // the same value is known from the settings; the token in Update.log and the key in the link
  // check text work the same way.
  write("Commlog.dat", "\r\n20270103-10:00:00\tTryConnect() start\r\n20270103-10:00:01\tlogin with ftp-Secr3t!");
  write("link.log", "link opened\n");
  write("Update/Update.log", "updater: token tok_abcdef123 refused\n");
  write("Crash/crash-20270103-100000-42.txt", "Torqwin crash report\nSignal: 11 (SIGSEGV)\nEnd of report\n");
  // Lies in the crash folder but is not a crash report, and so must not turn up in the bundle.
  write("Crash/notes.txt", "not a report");
  write("SCAN/EUROPE/DEMO/EN/EN.txt", "Demo car V1.20\nmore\n");
  SupportBundleInputs in{folder_, "0.1.0", "Build Jan  3 2027 10:00:00", "Qt 6.4.2",
                         "Link check\nPASS  Device: key k3y-in-text\n"};
  const std::string bundle = folder_ + "out.tar.gz";
  const SupportBundleResult result = WriteSupportBundle(bundle, in);
  ASSERT_TRUE(result.ok) << result.error;
  // The .part file beside the target must be gone once the bundle is complete.
  EXPECT_FALSE(fs::exists(bundle + ".part"));

  const auto files = readBundle(bundle);
  // In the order the writer reports its entries, manifest first. Update.log moves from its own
  // folder to logs/, next to the other logs.
  const std::vector<std::string> expected{"MANIFEST.txt",     "versions.txt",  "Config.xml",
                                          "logs/Commlog.dat", "logs/link.log", "logs/Update.log",
                                          "linkcheck.txt",    "makes.txt",     "Crash/crash-20270103-100000-42.txt"};
  // Together with the names checked below, the equal count rules out extra entries such as
  // Crash/notes.txt.
  ASSERT_EQ(files.size(), expected.size());
  for (const auto& name : expected) EXPECT_EQ(files.count(kBundleRoot + name), 1u) << name;
  EXPECT_EQ(result.entries, expected);

  // The manifest lists every other file with its size.
  const std::string& manifest = files.at(std::string(kBundleRoot) + "MANIFEST.txt");
  // Starts at 1 because the manifest does not list itself. The sizes are those of the entries as
  // read back, after redaction: a link.log of 12 bytes gives "logs/link.log", a tab, "12" and
  // another tab.
  for (size_t i = 1; i < expected.size(); ++i) {
    const std::string line = expected[i] + "\t" + std::to_string(files.at(kBundleRoot + expected[i]).size()) + "\t";
    EXPECT_NE(manifest.find(line), std::string::npos) << line;
  }
  const std::string& versions = files.at(std::string(kBundleRoot) + "versions.txt");
  EXPECT_NE(versions.find("Shell: Torqwin 0.1.0"), std::string::npos);
  EXPECT_NE(versions.find("Toolkit: Qt 6.4.2"), std::string::npos);
  EXPECT_NE(versions.find("Operating system: "), std::string::npos);
  EXPECT_NE(files.at(std::string(kBundleRoot) + "makes.txt").find("EUROPE/DEMO/EN/EN.txt: Demo car V1.20"),
            std::string::npos);

  const std::string& config = files.at(std::string(kBundleRoot) + "Config.xml");
  // The opposite risk: a redaction that removes too much would leave support without the user name
  // and serial number.
  EXPECT_NE(config.find("USER=\"shop\""), std::string::npos) << "what is no secret stays: " << config;
  EXPECT_NE(config.find("SERIALNO=\"TQ12345678\""), std::string::npos);
  EXPECT_NE(config.find("PASSWORD=\"***\""), std::string::npos);
  EXPECT_NE(config.find("<SIGNKEY>***</SIGNKEY>"), std::string::npos);
  // Searches every entry and not just the settings, because the secrets were also planted in the
  // logs and in the link check text.
  for (const auto& [name, data] : files)
    for (const auto& secret : kSecrets) EXPECT_EQ(data.find(secret), std::string::npos) << secret << " in " << name;
}

TEST_F(SupportBundleTest, LongLogIsCutAtALineAndMissingFilesAreSaidNotInvented) {
  std::string log;
  // Grows just past the limit by more than 100 bytes. The lines are numbered, so the end of the
  // log cannot be mistaken for another part of it.
  for (int i = 0; log.size() <= kBundleLogBytes + 100; ++i) log += "\r\nline " + std::to_string(i);
  write("Commlog.dat", log);
  const std::string bundle = folder_ + "b.tar.gz";
  ASSERT_TRUE(WriteSupportBundle(bundle, {folder_, "0.1.0", "Build", "Qt", ""}).ok);
  const auto files = readBundle(bundle);
  const std::string& tail = files.at(std::string(kBundleRoot) + "logs/Commlog.dat");
  // At most the limit and usually less, since the cut moves on to the start of the next line. The
  // text must then begin with "line " and not with half a line or a left-over line end.
  EXPECT_LE(tail.size(), kBundleLogBytes);
  EXPECT_TRUE(tail.starts_with("line ")) << tail.substr(0, 20);
  // The tail must be the unchanged end of the log, in one piece.
  EXPECT_TRUE(log.ends_with(tail));
  EXPECT_EQ(files.count(std::string(kBundleRoot) + "Config.xml"), 0u);
  // Missing settings leave a note under another name, so nobody takes it for a real Config.xml. A
  // missing link.log simply has no entry.
  EXPECT_EQ(files.at(std::string(kBundleRoot) + "Config.xml.txt"), "There is no Config.xml.\n");
  EXPECT_EQ(files.at(std::string(kBundleRoot) + "linkcheck.txt"), "The link check was not run.\n");
  EXPECT_EQ(files.count(std::string(kBundleRoot) + "logs/link.log"), 0u);
}

TEST_F(SupportBundleTest, UnreadableSettingsAreLeftOutAndAnUnwritableTargetFails) {
  // Ends in the middle of an attribute. Settings that cannot be parsed cannot be redacted by name
  // either, so their raw text must not be copied into the bundle.
  write("Config.xml", "<CONFIG><COMMON PASSWORD=\"cut-off-secret");
  ASSERT_TRUE(WriteSupportBundle(folder_ + "c.tar.gz", {folder_, "", "", "", ""}).ok);
  const auto files = readBundle(folder_ + "c.tar.gz");
  for (const auto& [name, data] : files) EXPECT_EQ(data.find("cut-off-secret"), std::string::npos) << name;
  // The writer does not create the target's folders; it reports the failure with a text.
  const SupportBundleResult bad = WriteSupportBundle(folder_ + "no/such/folder/d.tar.gz", {folder_, "", "", "", ""});
  EXPECT_FALSE(bad.ok);
  EXPECT_FALSE(bad.error.empty());
}

TEST(RedactionTest, SecretNames) {
  // Letter case does not matter, and the telling word may be part of a longer name, as in
  // FtpPasswd or ApiKey.
  for (const char* name : {"PASSWORD", "password", "FtpPasswd", "PWD", "PASSPHRASE", "DEFAULTKEY", "ApiKey", "PSK",
                           "SECRET", "TOKEN", "CREDENTIALS", "AUTH"})
    EXPECT_TRUE(IsSecretName(name)) << name;
  for (const char* name : {"SSID", "SERIALNO", "HOST", "USER", "CURMODE", "FACTORYSSID", "MODE", ""})
    EXPECT_FALSE(IsSecretName(name)) << name;
}

TEST(RedactionTest, OnlyTheRootElementTreeIsKept) {
  // A second top-level element, a declaration and unknown constructs can carry values too.
  std::vector<std::string> secrets;
  // Puts one value each into the XML declaration, a secret attribute, an entity declaration inside
  // the root and a second top-level element.
  const auto out = RedactSettingsXml(
      "<?xml version=\"1.0\" note=\"decl-Secret1\"?><CONFIG><A PASSWORD=\"p4ssword\"/><!ENTITY x \"ent-Secret2\">"
      "</CONFIG><OTHER PASSWORD=\"second-Root3\"/>",
      &secrets);
  ASSERT_TRUE(out.has_value());
  for (const char* s : {"decl-Secret1", "p4ssword", "ent-Secret2", "second-Root3"})
    EXPECT_EQ(out->find(s), std::string::npos) << s << " in " << *out;
  // The attribute itself stays with its value masked, so a reader can still see that it was set.
  EXPECT_NE(out->find("<A PASSWORD=\"***\"/>"), std::string::npos) << *out;
  EXPECT_FALSE(RedactSettingsXml("<CONFIG><A>", nullptr).has_value()) << "not well-formed";
}

TEST(RedactionTest, ScrubReplacesSecretsOfFourCharactersAndMore) {
  // Replacing very short values would also hit ordinary text, so the limit is four characters.
  EXPECT_EQ(ScrubSecrets("a abc b", {"abc"}), "a abc b") << "three characters stay";
  EXPECT_EQ(ScrubSecrets("a abcd b abcd", {"abcd"}), "a *** b ***");
  // With "abcd" replaced first, "abcdef" would become "***ef" and its end would remain readable.
  EXPECT_EQ(ScrubSecrets("x abcdef x", {"abcd", "abcdef"}), "x *** x") << "the longest first";
  EXPECT_EQ(ScrubSecrets("none here", {}), "none here");
}

}  // namespace
}  // namespace torqwin::core
