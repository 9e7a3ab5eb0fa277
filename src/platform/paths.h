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

// The system temporary folder ($TMPDIR, else /tmp) + "Torqwin/".
std::string GetTempFolder();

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
bool DeleteFolderTree(const std::string& path);

// Writes `bytes` to `path` atomically: a temporary file beside it is written, flushed and renamed
// over the target. On failure the old file is untouched and false is returned.
bool WriteFileAtomically(const std::string& path, std::string_view bytes);

// Reads a whole file. False when it cannot be opened or read.
bool ReadWholeFile(const std::string& path, std::string& out);

}  // namespace torqwin::platform
