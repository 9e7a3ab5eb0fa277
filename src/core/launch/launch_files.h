// The files the launch screen reads before a start: the version list of a make (one "<LANG>.txt"
// per sub-folder of the make folder), the description file of the make's software folder and its
// PDF manual. No state; the launch model calls these on the user-interface thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace torqwin::core {

// How a text file of the vehicle software is told to be UTF-16LE.
enum class Utf16Mark {
  Invalid = 0,
  BothBytes,   // the description reader: the file starts with FF FE
  EitherByte,  // the version-list reader: the first byte is FF or the second is FE
};

// Decodes a whole text file: UTF-16LE after its first two bytes when `mark` says so, otherwise
// 8-bit text in the database text encoding. Bytes that are not valid in that encoding become
// U+FFFD instead of blanking the whole text.
std::string DecodeLaunchText(std::string_view bytes, Utf16Mark mark);

// Reads a whole file. A file that is there but cannot be read is tried once more 20 ms later; a
// missing file is not waited for. Nothing when it cannot be read.
std::optional<std::string> ReadLaunchFile(const std::string& path);

// The version number of a text: at its first "." the run of decimal digits before it, the ".",
// and the run after it, read as a single-precision number ("V10.20" -> 10.2). No "." -> 0.
float VersionNumberOf(std::string_view text);

// One entry of the version list: the version line and the sub-folder it was found in. The
// screen shows "  " + line and keeps "  " + folder in a parallel list.
struct VersionEntry {
  std::string line;
  std::string folder;
  float version = 0;
};

// Inserts before the first entry whose version is strictly lower, else at the end (equal
// versions keep their listing order). Returns the index it went to.
size_t InsertVersionEntry(std::vector<VersionEntry>& list, VersionEntry entry);

struct VersionListResult {
  std::vector<VersionEntry> entries;
  // Files whose version line is empty: the screen shows "<path>: bad format" for each.
  std::vector<std::string> badFormatPaths;
};

// For every sub-folder of `makeFolder` (ascending by name without regard to case): the first
// line (up to the first carriage return) of "<sub-folder>/<language>.txt". Sub-folders without
// that file are skipped silently.
VersionListResult ReadVersionList(const std::string& makeFolder, const std::string& language);

// The description file of the make's software: the title is the text before the first line
// feed (a carriage return before it is kept), the body the text after it. A text without a line
// feed gives an empty title and body. Nothing when the file is missing, unreadable or empty.
struct Description {
  std::string title;
  std::string body;
};
std::optional<Description> ParseDescription(std::string_view text);
std::optional<Description> ReadDescription(const std::string& path);

// The marker of a make whose diagnostic program brings its own link to the vehicle (an OBD-II
// adapter of its own, say): a file of this name in the make folder, matched without regard to
// case. Its content is not read. The launch then starts the program without the VCI steps.
inline constexpr const char* kOwnLinkMarker = "OWNLINK.txt";
bool HasOwnLink(const std::string& makeFolder);

// The last name of a folder path ("/x/SCAN/EUROPE/BENZ/" -> "BENZ").
std::string LastFolderName(std::string_view folder);

// Manual candidates in the software folder: "<MAKE>_<LANG>.pdf", and for the make "DPF" with
// "EN" also "<MAKE> RESET_EN.pdf". Resolved without regard to case; empty when neither exists.
std::string FindManual(const std::string& softwareFolder, const std::string& make, const std::string& language);

}  // namespace torqwin::core
