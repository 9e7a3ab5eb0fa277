// Program folder, temporary folder and the one helper that turns a file name of the system
// ("SysString\STRRES.en", "commlog.dat") into a path on this machine.
#pragma once

#include <string>
#include <string_view>

namespace torqwin::platform {

// Folder separator of this platform.
inline constexpr char kSeparator = '/';

// Sets the program folder from, in order: "--home DIR" on the command line, the environment
// variable TORQWIN_HOME, the folder of the executable. Returns it (with a trailing separator).
std::string InitProgramFolder(int argc, const char* const* argv);

// The program folder with a trailing separator.
std::string GetProgramFolder();
void SetProgramFolder(std::string_view folder);

// The user's private temporary folder: the one PrepareTempFolder chose, else the system
// temporary folder ($TMPDIR, else /tmp) + "Torqwin-" + user id + "/".
std::string GetTempFolder();
// Creates the private temporary folder with mode 0700 and makes GetTempFolder return it. An
// existing one that is a link, not a folder, or not the user's own is refused: `message` then
// says so and a fresh private folder from mkdtemp is used instead. Returns the folder used
// (empty when not even that could be made).
std::string PrepareTempFolder(std::string* message = nullptr);

// Absolute path of the running executable.
std::string ExecutablePath();

// Resolves a file name as the system writes it: "\" and "/" both separate folders, and each
// component is matched against what exists (exact spelling first, then without regard to case).
// Components that do not exist keep the given spelling, so the result also names new files.
// A relative name is taken below `base` (the program folder when `base` is empty).
std::string ResolvePath(std::string_view name, std::string_view base = {});

// Joins with the platform separator, converting "\" in `name`; no case matching.
std::string JoinPath(std::string_view folder, std::string_view name);

bool FileExists(const std::string& path);       // a regular file
bool DirectoryExists(const std::string& path);  // a folder
bool PathExists(const std::string& path);

// Creates every missing folder of `path`. False at the first failure.
bool CreateFolderPath(const std::string& path);
// Deletes every file and sub-folder below `path`, then `path`. False at the first failure.
// Links are never followed, at the top or inside: a link inside is removed as a link, and a
// `path` that is itself a link is refused (false, nothing deleted).
bool DeleteFolderTree(const std::string& path);

// Writes `bytes` to `path` atomically: a temporary file beside it is written, flushed and renamed
// over the target; an existing target's permission bits are kept (a new file gets 0644 less the
// umask). On failure the old file is untouched and false is returned.
// A target marked read-only (no write permission bit) is never replaced.
bool WriteFileAtomically(const std::string& path, std::string_view bytes);

// Reads a whole file. False when it cannot be opened or read.
bool ReadWholeFile(const std::string& path, std::string& out);

}  // namespace torqwin::platform
