/*
 * Gathers diagnostic material in memory as named entries and packs it into one gzip-compressed tar
 * file. WriteSupportBundle drives everything: it collects versions, settings, logs, the link
 * report, installed makes and crash reports, then scrubs them, puts a manifest in front and hands
 * the list to WriteArchive. Order matters: the settings come first because redacting them fills
 * the list of secrets, scrubbing must follow the last collected entry, and the manifest must hash
 * the data after scrubbing. Missing sources don't stop the bundle; a failure to write or rename
 * the archive does.
 */
#include "core/support/support_bundle.h"

#include <archive.h>
#include <archive_entry.h>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <openssl/evp.h>
#include <sstream>
#include <sys/utsname.h>
#include <unistd.h>

#include "core/support/crash_reports.h"
#include "core/support/redaction.h"
#include "platform/paths.h"

namespace torqwin::core {
namespace {

namespace fs = std::filesystem;

// Applies to each crash report on its own: of a 300 KiB report, the last 256 KiB are read.
constexpr size_t kCrashReportBytes = 256 * 1024;
constexpr size_t kMaxMakeLines = 2000;

struct Entry {
  // Path inside the archive, relative to kBundleRoot, with forward slashes: "logs/link.log" is
  // stored as "torqwin-support/logs/link.log".
  std::string name;
  std::string data;
};

// The whole file, or its last `limit` bytes starting at a line (a cut line is dropped).
std::optional<std::string> ReadTail(const std::string& path, size_t limit) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  if (size < 0) return std::nullopt;
  // With a limit of 1048576, a file of 1500000 bytes is read from offset 451424; a file of exactly
  // 1048576 bytes is not cut.
  const bool cut = static_cast<size_t>(size) > limit;
  in.seekg(cut ? size - static_cast<std::streamoff>(limit) : 0);
  std::string data(cut ? limit : static_cast<size_t>(size), '\0');
  in.read(data.data(), static_cast<std::streamsize>(data.size()));
  // The file may have shrunk since its size was taken, so only the bytes really read are kept.
  // Bytes appended meanwhile are not read.
  data.resize(static_cast<size_t>(in.gcount()));
  if (cut) {
    const auto nl = data.find('\n');
    // A tail without any newline is kept as it is; dropping the cut line would leave nothing.
    data.erase(0, nl == std::string::npos ? 0 : nl + 1);
  }
  return data;
}

// Returns 64 lower-case hex digits, or an empty string if OpenSSL reports a failure; the manifest
// then has an empty last column for that file.
std::string Sha256(const std::string& data) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(data.data(), data.size(), digest, &length, EVP_sha256(), nullptr) != 1) return {};
  static const char* hex = "0123456789abcdef";
  std::string out;
  for (unsigned i = 0; i < length; ++i) {
    // High half first, so the byte 0x3A becomes "3a".
    out += hex[digest[i] >> 4];
    out += hex[digest[i] & 0xF];
  }
  return out;
}

std::string OsRelease() {
  std::ifstream in("/etc/os-release");
  std::string line;
  while (std::getline(in, line)) {
    if (!line.starts_with("PRETTY_NAME=")) continue;
    // 12 is the length of "PRETTY_NAME="; the value may stand in double quotes, which are removed
    // only as a pair.
    std::string value = line.substr(12);
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    return value;
  }
  return "unknown";
}

std::string VersionsText(const SupportBundleInputs& in) {
  std::string out = "Shell: Torqwin " + in.shellVersion + "\n";
  out += in.buildText + "\n";
  out += "Toolkit: " + (in.toolkitVersion.empty() ? std::string("unknown") : in.toolkitVersion) + "\n";
  out += "Operating system: " + OsRelease() + "\n";
  utsname u{};
  // If uname fails, the kernel line is left out and the other versions still go into the bundle.
  if (::uname(&u) == 0) out += std::string("Kernel: ") + u.sysname + " " + u.release + " " + u.machine + "\n";
  return out;
}

// A file that cannot be opened gives an empty string, so MakesText still lists its name, with
// nothing after the colon.
std::string FirstLine(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::string line;
  std::getline(in, line);
  if (line.size() >= 3 && static_cast<unsigned char>(line[0]) == 0xEF) line.erase(0, 3);  // UTF-8 mark
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
  if (line.size() > 200) line.resize(200);
  return line;
}

// Every installed make: "SCAN/<region>/<make>/<language folder>/" and the first line (the
// description with its version) of each text file there.
std::string MakesText(const std::string& programFolder) {
  std::string out;
  size_t lines = 0;
  std::error_code ec;
  const fs::path scan = fs::path(programFolder) / "SCAN";
  if (!fs::is_directory(scan, ec)) return "No vehicle software is installed.\n";
  // Links are skipped, so the walk stays inside the real folder tree. The result is sorted because
  // a directory iterator gives no fixed order.
  auto dirs = [&](const fs::path& p) {
    std::vector<fs::path> v;
    for (fs::directory_iterator it(p, ec), end; !ec && it != end; it.increment(ec))
      if (!it->is_symlink(ec) && it->is_directory(ec)) v.push_back(it->path());
    std::sort(v.begin(), v.end());
    return v;
  };
  for (const auto& region : dirs(scan)) {
    for (const auto& make : dirs(region)) {
      for (const auto& folder : dirs(make)) {
        std::vector<fs::path> texts;
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
          const std::string ext = it->path().extension().string();
          if ((ext == ".txt" || ext == ".TXT") && it->is_regular_file(ec)) texts.push_back(it->path());
        }
        std::sort(texts.begin(), texts.end());
        const std::string where =
            region.filename().string() + "/" + make.filename().string() + "/" + folder.filename().string() + "/";
        // A language folder without text files still gets a line, so the make shows up as
        // installed.
        if (texts.empty()) out += where + "\n";
        for (const auto& t : texts) out += where + t.filename().string() + ": " + FirstLine(t) + "\n";
        if (++lines >= kMaxMakeLines) return out + "...\n";
      }
    }
  }
  return out.empty() ? "No vehicle software is installed.\n" : out;
}

// Sizes and hashes are taken from the data as passed in, so no entry may change afterwards. The
// manifest does not list itself, as it is added to the entries only after this text is built.
std::string ManifestText(const std::vector<Entry>& entries) {
  std::string out = "Torqwin support bundle\nFile\tBytes\tSHA-256\n";
  for (const auto& e : entries) out += e.name + "\t" + std::to_string(e.data.size()) + "\t" + Sha256(e.data) + "\n";
  return out;
}

// Returns false without touching `error` when libarchive cannot create a writer; the caller then
// supplies its own message. Removing a half-written file is also left to the caller.
bool WriteArchive(const std::string& path, const std::vector<Entry>& entries, std::string* error) {
  archive* a = archive_write_new();
  if (!a) return false;
  bool ok = archive_write_add_filter_gzip(a) == ARCHIVE_OK &&
            archive_write_set_format_pax_restricted(a) == ARCHIVE_OK &&
            archive_write_open_filename(a, path.c_str()) == ARCHIVE_OK;
  const time_t now = std::time(nullptr);
  for (size_t i = 0; ok && i < entries.size(); ++i) {
    archive_entry* e = archive_entry_new();
    archive_entry_set_pathname(e, (std::string(kBundleRoot) + entries[i].name).c_str());
    // A tar header precedes its data and carries the size, so the size must be set before
    // archive_write_header.
    archive_entry_set_size(e, static_cast<la_int64_t>(entries[i].data.size()));
    archive_entry_set_filetype(e, AE_IFREG);
    archive_entry_set_perm(e, 0600);
    archive_entry_set_mtime(e, now, 0);
    ok = archive_write_header(a, e) == ARCHIVE_OK &&
         (entries[i].data.empty() || archive_write_data(a, entries[i].data.data(), entries[i].data.size()) ==
                                         static_cast<la_ssize_t>(entries[i].data.size()));
    archive_entry_free(e);
  }
  // The message belongs to the archive object, so it is copied before archive_write_free.
  if (!ok && error) *error = archive_error_string(a) ? archive_error_string(a) : "the archive cannot be written";
  // Closing writes out what the compressor still holds, so it can fail, on a full disk for
  // example, after every entry went well. An earlier error message is kept.
  if (archive_write_close(a) != ARCHIVE_OK) {
    if (ok && error) *error = archive_error_string(a) ? archive_error_string(a) : "the archive cannot be written";
    ok = false;
  }
  archive_write_free(a);
  return ok;
}

}  // namespace

std::string DefaultBundleName() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  // The finished name has 38 characters, so it fits with its terminator. strftime would leave the
  // buffer's contents undefined if it did not.
  char buffer[64];
  std::strftime(buffer, sizeof buffer, "torqwin-support-%Y%m%d-%H%M%S.tar.gz", &tm);
  return buffer;
}

SupportBundleResult WriteSupportBundle(const std::string& path, const SupportBundleInputs& inputs,
                                       const std::function<void(int)>& progress) {
  SupportBundleResult result;
  auto step = [&](int percent) {
    // Calling an empty std::function throws, and the parameter is empty by default. The callback
    // runs on the thread that writes the bundle.
    if (progress) progress(percent);
  };
  std::vector<Entry> entries;
  std::vector<std::string> secrets;
  const std::string& folder = inputs.programFolder;

  step(5);
  entries.push_back({"versions.txt", VersionsText(inputs)});
  // Settings of up to 16 MiB are read whole. The redaction below also collects the secrets that
  // are later removed from the other entries.
  const auto settings = ReadTail(platform::ResolvePath("Config.xml", folder), 16 * 1024 * 1024);
  if (settings) {
    if (auto redacted = RedactSettingsXml(*settings, &secrets))
      entries.push_back({"Config.xml", std::move(*redacted)});
    else
      entries.push_back({"Config.xml.txt", "Config.xml cannot be read as XML; it is left out.\n"});
  } else {
    entries.push_back({"Config.xml.txt", "There is no Config.xml.\n"});
  }

  step(20);
  const struct {
    const char* file;
    const char* name;
  } logs[] = {
      {"Commlog.dat", "logs/Commlog.dat"}, {"link.log", "logs/link.log"}, {"Update\\Update.log", "logs/Update.log"}};
  // A log that cannot be opened is left out without a placeholder, so its absence from the
  // manifest is the only sign.
  for (const auto& log : logs)
    if (auto data = ReadTail(platform::ResolvePath(log.file, folder), kBundleLogBytes))
      entries.push_back({log.name, std::move(*data)});

  step(40);
  entries.push_back(
      {"linkcheck.txt", inputs.linkReport.empty() ? std::string("The link check was not run.\n") : inputs.linkReport});
  entries.push_back({"makes.txt", MakesText(folder)});

  step(60);
  for (const auto& report : ListCrashReports(folder))
    if (auto data = ReadTail(report, kCrashReportBytes))
      entries.push_back({std::string("Crash/") + fs::path(report).filename().string(), std::move(*data)});

  // Whatever the settings hold as a secret is taken out of every other file as well.
  for (auto& e : entries)
    if (e.name != "Config.xml") e.data = ScrubSecrets(std::move(e.data), secrets);
  // ManifestText runs before the insertion, so it sees only the scrubbed entries.
  entries.insert(entries.begin(), Entry{kBundleManifest, ManifestText(entries)});

  step(80);
  // The partial file lies in the target's folder, because rename works only within one file
  // system. An existing bundle of the same name stays intact until the new one is complete.
  const std::string partial = path + ".part";
  std::string error;
  if (!WriteArchive(partial, entries, &error)) {
    ::unlink(partial.c_str());
    result.error = error.empty() ? "the archive cannot be written" : error;
    return result;
  }
  if (std::rename(partial.c_str(), path.c_str()) != 0) {
    ::unlink(partial.c_str());
    result.error = "the archive cannot be saved as " + path;
    return result;
  }
  // Names are reported only on success; after a failure the list stays empty. The 100 percent step
  // is likewise reached only on success.
  for (const auto& e : entries) result.entries.push_back(e.name);
  result.ok = true;
  step(100);
  return result;
}

}  // namespace torqwin::core
