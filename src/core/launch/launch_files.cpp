/*
 * Finds, reads and decodes the text files and the manual of a make before its program is started.
 * ReadVersionList and ReadDescription share one path: ReadLaunchFile fetches the bytes, then
 * DecodeLaunchText turns them into UTF-8, each caller with its own UTF-16 test. Decoding falls
 * back step by step and ends in a repair that accepts any bytes, so a badly encoded file still
 * gives text.
 */
#include "core/launch/launch_files.h"

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "core/catalogue/vehicle_catalogue.h"
#include "core/common/number_text.h"
#include "core/settings/text_encoding.h"
#include "platform/paths.h"
#include "platform/text_codec.h"

namespace torqwin::core {
namespace {

constexpr int kRetryWaitMs = 20;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// UTF-8 with every byte that starts no valid sequence replaced by U+FFFD.
std::string RepairUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  size_t i = 0;
  while (i < bytes.size()) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    // The lead byte gives the sequence length: 0xE2 means 3, while a stray continuation byte such
    // as 0x82 gives 0. A sequence cut off by the end of the text is replaced byte by byte, so a
    // final E2 82 becomes two U+FFFD.
    size_t n = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
    if (n > 0 && i + n <= bytes.size() && platform::IsValidUtf8(bytes.substr(i, n))) {
      out.append(bytes.substr(i, n));
      i += n;
    } else {
      out.append("\xEF\xBF\xBD");
      ++i;
    }
  }
  return out;
}

std::string Upper(std::string_view text) {
  std::string out(text);
  // The cast to unsigned char is needed: std::toupper is undefined for negative values other than
  // EOF.
  for (auto& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

std::string DecodeLaunchText(std::string_view bytes, Utf16Mark mark) {
  const bool first = !bytes.empty() && static_cast<unsigned char>(bytes[0]) == 0xFF;
  const bool second = bytes.size() >= 2 && static_cast<unsigned char>(bytes[1]) == 0xFE;
  const bool utf16 = mark == Utf16Mark::EitherByte ? (first || second) : (first && second);
  // With EitherByte a file of the single byte FF gets here, and substr(2) would throw on it; it
  // decodes as empty text instead.
  if (utf16) return platform::Utf16LeToUtf8(bytes.size() >= 2 ? bytes.substr(2) : std::string_view{});
  if (auto text = DecodeDatabaseText(bytes)) return *text;
  // Not valid in the database text encoding (or an unknown encoding): what can be read is shown.
  if (DatabaseTextEncoding() == kDbTextCodePage) {
    if (auto text = platform::ToUtf8(bytes, platform::CodePageCharset(CurrentCodePage()))) return *text;
  }
  return RepairUtf8(bytes);
}

std::optional<std::string> ReadLaunchFile(const std::string& path) {
  std::string bytes;
  if (platform::ReadWholeFile(path, bytes)) return bytes;
  // Another program may hold the file for a moment (an installer writing it); a missing file
  // is not worth the wait.
  if (!platform::PathExists(path)) return std::nullopt;
  // Blocks the calling thread, once per unreadable file: ten locked version files add about 200 ms
  // to one listing.
  std::this_thread::sleep_for(std::chrono::milliseconds(kRetryWaitMs));
  if (platform::ReadWholeFile(path, bytes)) return bytes;
  return std::nullopt;
}

float VersionNumberOf(std::string_view text) {
  const size_t dot = text.find('.');
  if (dot == std::string_view::npos) return 0;
  // Only the digits touching the first "." count: "V8.10.3" gives "8.10", read as 8.1. A "."
  // without digits on either side reads as 0.
  size_t begin = dot;
  while (begin > 0 && IsDigit(text[begin - 1])) --begin;
  size_t end = dot + 1;
  while (end < text.size() && IsDigit(text[end])) ++end;
  const std::string number(text.substr(begin, end - begin));
  return static_cast<float>(LeadingDouble(number));
}

size_t InsertVersionEntry(std::vector<VersionEntry>& list, VersionEntry entry) {
  // Relies on the list already being in descending order. Inserting 8.5 into 9.1, 8.5, 7.0 passes
  // the equal entry and returns 2.
  size_t at = 0;
  while (at < list.size() && !(list[at].version < entry.version)) ++at;
  list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), std::move(entry));
  return at;
}

VersionListResult ReadVersionList(const std::string& makeFolder, const std::string& language) {
  VersionListResult result;
  CFileFindPro folders;
  // makeFolder must end with a separator, since the pattern and the folder names are appended to
  // it directly.
  const int count = folders.Find(makeFolder + "*.*");
  for (int i = 0; i < count; ++i) {
    const std::string folder = folders.GetAt(i);
    const std::string path = platform::ResolvePath(language + ".txt", makeFolder + folder + platform::kSeparator);
    const auto bytes = ReadLaunchFile(path);
    if (!bytes) continue;
    const std::string text = DecodeLaunchText(*bytes, Utf16Mark::EitherByte);
    VersionEntry entry;
    // Without a carriage return find gives npos, and the whole text becomes the line. An empty
    // text, or one that starts with a carriage return, counts as bad format.
    entry.line = text.substr(0, text.find('\r'));
    if (entry.line.empty()) {
      result.badFormatPaths.push_back(path);
      continue;
    }
    entry.folder = folder;
    entry.version = VersionNumberOf(entry.line);
    InsertVersionEntry(result.entries, std::move(entry));
  }
  return result;
}

std::optional<Description> ParseDescription(std::string_view text) {
  if (text.empty()) return std::nullopt;
  Description d;
  const size_t lf = text.find('\n');
  if (lf == std::string_view::npos) return d;
  d.title = std::string(text.substr(0, lf));
  d.body = std::string(text.substr(lf + 1));
  return d;
}

std::optional<Description> ReadDescription(const std::string& path) {
  const auto bytes = ReadLaunchFile(path);
  if (!bytes || bytes->empty()) return std::nullopt;
  // Text that decodes to nothing, such as a file holding only FF FE, also ends as no description.
  return ParseDescription(DecodeLaunchText(*bytes, Utf16Mark::BothBytes));
}

bool HasOwnLink(const std::string& makeFolder) {
  if (makeFolder.empty()) return false;
  std::string folder = makeFolder;
  if (folder.back() != '/' && folder.back() != '\\') folder.push_back(platform::kSeparator);
  return platform::FileExists(platform::ResolvePath(kOwnLinkMarker, folder));
}

std::string LastFolderName(std::string_view folder) {
  while (!folder.empty() && (folder.back() == '/' || folder.back() == '\\')) folder.remove_suffix(1);
  // Trailing separators are already gone, so a path made only of separators gives an empty name,
  // and one without any separator is returned whole.
  const size_t slash = folder.find_last_of("/\\");
  return std::string(slash == std::string_view::npos ? folder : folder.substr(slash + 1));
}

std::string FindManual(const std::string& softwareFolder, const std::string& make, const std::string& language) {
  const std::string candidateA = platform::ResolvePath(make + "_" + language + ".pdf", softwareFolder);
  if (platform::FileExists(candidateA)) return candidateA;
  // The comparison ignores case, but the file name is built from make as it was passed in. The
  // general name is tried first, so "DPF_EN.pdf" wins over "DPF RESET_EN.pdf" when both exist.
  if (Upper(make) == "DPF" && Upper(language) == "EN") {
    const std::string candidateB = platform::ResolvePath(make + " RESET_EN.pdf", softwareFolder);
    if (platform::FileExists(candidateB)) return candidateB;
  }
  return {};
}

}  // namespace torqwin::core
