// Program folder, temporary folder and the one helper that turns a file name of the system
// ("SysString\STRRES.en", "commlog.dat") into a path on this machine.
#pragma once

#include <string>
#include <string_view>

namespace torqwin::platform {

// Folder separator of this platform.
#ifdef _WIN32
inline constexpr char kSeparator = '\\';
#else
inline constexpr char kSeparator = '/';
#endif

// The name of the program folder below the user's data folder.
inline constexpr const char* kUserDataName = "Torqwin";
// Where an installed shell finds the template of the program folder, relative to the folder of
// its executable ("../share/torqwin/demo" for /usr/bin/torqwin); set by the build from the
// install folders.
extern const char* const kTemplateFromExecutable;

// Where the program folder came from.
enum class ProgramFolderSource {
  CommandLine,  // "--home DIR"
  Environment,  // TORQWIN_HOME
  UserData,     // an installed shell: the user's data folder, filled from the installed template
  Executable,   // the folder of the executable (a build tree, a folder copied as a whole)
};

struct ProgramFolderChoice {
  std::string folder;  // absolute, with a trailing separator
  ProgramFolderSource source = ProgramFolderSource::Executable;
  std::string templateFolder;  // the installed template (with a trailing separator); empty when none
};

// The template of the program folder that an installed shell carries: the folder
// `kTemplateFromExecutable` relative to the executable's folder, when it exists; else empty.
std::string InstalledTemplateFolder(const std::string& executablePath);

// The user's data folder for the program: $XDG_DATA_HOME/Torqwin/ when that variable holds an
// absolute path, else $HOME/.local/share/Torqwin/ (the home folder from the user database when
// HOME is unset). Empty when no home folder is known.
std::string UserDataFolder();

// Chooses the program folder, in order: "--home DIR" on the command line, the environment variable
// TORQWIN_HOME, the user's data folder when the executable is installed (its template exists),
// the folder of the executable. Nothing is created.
ProgramFolderChoice ChooseProgramFolder(int argc, const char* const* argv, const std::string& executablePath);

// ChooseProgramFolder for the running executable; sets the program folder and returns the choice.
ProgramFolderChoice InitProgramFolderChoice(int argc, const char* const* argv);
// The same, returning only the folder (with a trailing separator).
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
// Creates a new folder named `pattern` with its trailing "XXXXXX" replaced by characters that make
// it unique (POSIX: mkdtemp, mode 0700). Returns its name, or empty when none could be made.
std::string CreateUniqueFolder(std::string pattern);
// Deletes every file and sub-folder below `path`, then `path`. False at the first failure.
// Links are never followed, at the top or inside: a link inside is removed as a link, and a
// `path` that is itself a link is refused (false, nothing deleted).
bool DeleteFolderTree(const std::string& path);

// Writes `bytes` to `path` atomically: a temporary file beside it is written, flushed and renamed
// over the target; an existing target's permission bits are kept (a new file gets 0644 less the
// umask). On failure the old file is untouched and false is returned.
// A target marked read-only (no write permission bit) is never replaced.
bool WriteFileAtomically(const std::string& path, std::string_view bytes);

// Appends `bytes` at the end of `path` (created when missing) and waits until they are on the
// disk, so a crash or a power cut right after loses nothing of them. False when not all of
// them could be written.
bool AppendAndSync(const std::string& path, std::string_view bytes);

// Reads a whole file. False when it cannot be opened or read.
bool ReadWholeFile(const std::string& path, std::string& out);

}  // namespace torqwin::platform
