// Paths on Windows: "\" separates folders, names are matched by the file system without regard
// to case, the user's data folder is %LOCALAPPDATA%\Torqwin\ and the temporary folder is the
// user's own %TEMP%. Text is UTF-8 inside and wide at the system calls.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <vector>

#include "platform/paths.h"
#include "platform/paths_internal.h"
#include "platform/win32_util.h"

#ifndef TORQWIN_TEMPLATE_FROM_BIN
#define TORQWIN_TEMPLATE_FROM_BIN "..\\share\\torqwin\\demo"
#endif

namespace torqwin::platform {

const char* const kTemplateFromExecutable = TORQWIN_TEMPLATE_FROM_BIN;

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Empty components are dropped, so doubled, leading and trailing separators leave no trace:
// "\a\\b/" gives "a" and "b". ResolvePath and CreateFolderPath therefore have to put the root back
// themselves.
std::vector<std::string> SplitComponents(std::string_view name) {
  std::vector<std::string> parts;
  std::string cur;
  for (char c : name) {
    if (IsSeparator(c)) {
      if (!cur.empty()) parts.push_back(std::move(cur));
      // A moved-from string has an unspecified value, so it is cleared before the next component
      // is collected.
      cur.clear();
    } else {
      cur.push_back(c);
    }
  }
  if (!cur.empty()) parts.push_back(std::move(cur));
  return parts;
}

// "C:\...", "C:" or "\\server\...": the part of `name` that is no folder of its own.
std::string RootOf(std::string_view name) {
  // The order of the tests matters: the double separator must be seen before the single one. "C:x"
  // gets the root "C:\" just as "C:\x" does, and for "\\server\share" the root is only the two
  // separators, so the server name remains an ordinary component.
  if (name.size() >= 2 && name[1] == ':') return std::string(name.substr(0, 2)) + "\\";
  if (name.size() >= 2 && IsSeparator(name[0]) && IsSeparator(name[1])) return "\\\\";
  if (!name.empty() && IsSeparator(name[0])) return "\\";
  return {};
}

// Gives INVALID_FILE_ATTRIBUTES when the path cannot be queried. For a link the attributes are
// those of the link, not of its target, which the reparse point tests in this file depend on.
DWORD Attributes(const std::string& path) { return ::GetFileAttributesW(win32::Wide(path).c_str()); }

std::string EnvironmentFolder(const wchar_t* variable) {
  // The size query counts the terminating null, while the second call returns the length without
  // it, so the resize to `got` cuts the null off. An unset variable gives 0 here and ends as an
  // empty string.
  const DWORD n = ::GetEnvironmentVariableW(variable, nullptr, 0);
  if (n == 0) return {};
  std::wstring value(n, L'\0');
  const DWORD got = ::GetEnvironmentVariableW(variable, value.data(), n);
  value.resize(got);
  return win32::Narrow(value);
}

}  // namespace

std::string ExecutablePath() {
  std::wstring buf(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = ::GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
    if (n == 0) return {};
    // A buffer that is too small is filled with a cut-off path and its full size is returned, so
    // only a smaller result proves that the path is whole. Otherwise the buffer doubles, from 260
    // to 520 characters and so on.
    if (n < buf.size()) {
      buf.resize(n);
      return win32::Narrow(buf);
    }
    buf.resize(buf.size() * 2);
  }
}

std::string UserDataFolder() {
  const std::string local = EnvironmentFolder(L"LOCALAPPDATA");
  // A value without a root would depend on the current folder, so it counts as no data folder;
  // ChooseProgramFolder then falls back to the executable's folder.
  if (local.empty() || RootOf(local).empty()) return {};
  return detail::WithTrailingSeparator(local) + kUserDataName + kSeparator;
}

namespace {

std::string SystemTempFolder() {
  wchar_t buf[MAX_PATH + 2];
  // The returned length leaves out the terminating null, so it can serve directly as the length of
  // the view; 0 means failure and selects the fixed folder.
  const DWORD n = ::GetTempPathW(MAX_PATH + 1, buf);
  return detail::WithTrailingSeparator(n ? win32::Narrow(std::wstring_view(buf, n)) : std::string("C:\\Windows\\Temp"));
}

// The user's temporary folder (%TEMP%) is private to the user already.

// Why an existing `folder` cannot be the user's private folder; empty when it can.
std::string Refusal(const std::string& folder) {
  // `folder` must end in a separator, as DefaultTempFolder's result does, because the last
  // character is cut off unseen.
  const DWORD a = Attributes(folder.substr(0, folder.size() - 1));
  if (a == INVALID_FILE_ATTRIBUTES) return "it cannot be examined (" + win32::LastErrorText() + ")";
  // This test has to come before the folder test: a junction carries the directory bit as well and
  // would otherwise pass as a plain folder.
  if (a & FILE_ATTRIBUTE_REPARSE_POINT) return "it is a link";
  if (!(a & FILE_ATTRIBUTE_DIRECTORY)) return "it is not a folder";
  return {};
}

}  // namespace

namespace detail {

std::string AbsoluteFolder(const std::string& folder) {
  const std::wstring wide = win32::Wide(folder);
  // Called with no buffer it returns the size including the null, and the second call returns the
  // length without it. The call also resolves "..", so "C:\app\bin\..\share" becomes
  // "C:\app\share". If it fails, the folder is kept as spelled apart from its separators.
  const DWORD n = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (n == 0) return detail::WithTrailingSeparator(folder);
  std::wstring full(n, L'\0');
  const DWORD got = ::GetFullPathNameW(wide.c_str(), n, full.data(), nullptr);
  full.resize(got);
  return detail::WithTrailingSeparator(win32::Narrow(full));
}

std::string DefaultTempFolder() { return SystemTempFolder() + "Torqwin" + kSeparator; }

}  // namespace detail

std::string PrepareTempFolder(std::string* message) {
  std::string folder = detail::DefaultTempFolder();
  const std::string path = folder.substr(0, folder.size() - 1);
  std::string why;
  if (!::CreateDirectoryW(win32::Wide(path).c_str(), nullptr)) {
    // The error code is that of CreateDirectoryW just above; another system call put in between
    // could replace it. Only an existing entry is examined, and if Refusal finds nothing against
    // it, `why` stays empty and the folder is used again.
    why = ::GetLastError() == ERROR_ALREADY_EXISTS ? Refusal(folder)
                                                   : "it cannot be created (" + win32::LastErrorText() + ")";
  }
  if (!why.empty()) {
    std::string fresh;
    // CreateDirectoryW fails on a name that exists, so only a folder made by this very call is
    // accepted. Adding `attempt` changes the name even while the tick count stands still: process
    // 1234 at tick 5000 tries "Torqwin-1234-5000", then "Torqwin-1234-5001".
    for (unsigned attempt = 0; attempt < 100 && fresh.empty(); ++attempt) {
      const std::string candidate = SystemTempFolder() + "Torqwin-" + std::to_string(::GetCurrentProcessId()) + "-" +
                                    std::to_string(::GetTickCount() + attempt);
      if (::CreateDirectoryW(win32::Wide(candidate).c_str(), nullptr)) fresh = candidate;
    }
    if (message) {
      *message = "The temporary folder " + path + " is refused: " + why + ". " +
                 (!fresh.empty() ? "Using " + fresh + " instead." : "No private temporary folder could be made.");
    }
    folder = !fresh.empty() ? fresh + kSeparator : std::string();
  }
  detail::SetChosenTempFolder(folder);
  return folder;
}

// The file system matches names without regard to case already: the name keeps its spelling,
// with "\" between its components.
std::string ResolvePath(std::string_view name, std::string_view base) {
  std::string path = RootOf(name);
  std::string_view rest = name;
  if (!path.empty()) {
    // A drive's two characters are already in `path` and must not come back as a component. Other
    // roots need no cut, since SplitComponents skips leading separators: "\\server\x" becomes "\\"
    // + "server\x".
    rest = name.substr(name.size() >= 2 && name[1] == ':' ? 2 : 0);
  } else {
    path = base.empty() ? GetProgramFolder() : detail::WithTrailingSeparator(std::string(base));
  }
  const auto parts = SplitComponents(rest);
  for (size_t i = 0; i < parts.size(); ++i) {
    path += parts[i];
    if (i + 1 < parts.size()) path.push_back(kSeparator);
  }
  // A name that ends in a separator keeps it, "logs/" giving "logs\" below the base. Without
  // components `path` is just the root or the base, so nothing is added.
  if (!name.empty() && IsSeparator(name.back()) && !parts.empty()) path.push_back(kSeparator);
  return path;
}

std::string JoinPath(std::string_view folder, std::string_view name) {
  std::string out(folder);
  for (auto& c : out)
    if (c == '/') c = kSeparator;
  // An empty folder gets no separator, so the result stays relative instead of starting at the
  // root of the drive.
  if (!out.empty() && out.back() != kSeparator) out.push_back(kSeparator);
  for (char c : name) out.push_back(c == '/' ? kSeparator : c);
  return out;
}

bool FileExists(const std::string& path) {
  const DWORD a = Attributes(path);
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool DirectoryExists(const std::string& path) {
  const DWORD a = Attributes(path);
  // INVALID_FILE_ATTRIBUTES has every bit set, so without the first test a missing path would look
  // like a folder.
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

bool PathExists(const std::string& path) { return Attributes(path) != INVALID_FILE_ATTRIBUTES; }

bool CreateFolderPath(const std::string& path) {
  std::string cur = RootOf(path);
  std::string_view rest = path;
  // For "C:\a\b", `cur` starts as "C:\" and `rest` is "\a\b", so the loop handles "C:\a\" and then
  // "C:\a\b\", each parent before its child.
  if (!cur.empty()) rest = std::string_view(path).substr(path.size() >= 2 && path[1] == ':' ? 2 : 0);
  for (const auto& part : SplitComponents(rest)) {
    cur += part;
    cur.push_back(kSeparator);
    if (part.find(':') != std::string::npos) continue;  // a drive
    if (DirectoryExists(cur)) continue;
    // Another process may create the folder between the check above and this call, so an existing
    // one is no failure.
    if (!::CreateDirectoryW(win32::Wide(cur).c_str(), nullptr) && ::GetLastError() != ERROR_ALREADY_EXISTS)
      return false;
  }
  return true;
}

std::string CreateUniqueFolder(std::string pattern) {
  const size_t n = pattern.size();
  if (n < 6 || pattern.compare(n - 6, 6, "XXXXXX") != 0) return {};
  static const char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  LARGE_INTEGER seed{};
  ::QueryPerformanceCounter(&seed);
  // The process number goes into the upper half, so that two processes reading the same counter
  // value still start from different states.
  uint64_t state = static_cast<uint64_t>(seed.QuadPart) ^ (static_cast<uint64_t>(::GetCurrentProcessId()) << 32);
  for (int attempt = 0; attempt < 100; ++attempt) {
    for (size_t i = n - 6; i < n; ++i) {
      // The multiplication wraps modulo 2^64 by design. `state` runs on across attempts, so a name
      // that is taken is followed by a different sequence.
      state = state * 6364136223846793005ULL + 1442695040888963407ULL;
      // The low bits of such a generator repeat quickly, hence the shift to the upper ones. The
      // array's size includes its null, so 1 is subtracted to pick among the 36 characters only.
      pattern[i] = kChars[(state >> 33) % (sizeof kChars - 1)];
    }
    if (::CreateDirectoryW(win32::Wide(pattern).c_str(), nullptr)) return pattern;
    // Only a taken name is worth another try; an error such as a missing parent folder would meet
    // every name alike.
    if (::GetLastError() != ERROR_ALREADY_EXISTS) return {};
  }
  return {};
}

namespace {

// Empties `folder` (with a trailing separator). A link (a reparse point: junction or symbolic
// link) inside is removed as a link, never entered.
bool EmptyFolder(const std::string& folder) {
  WIN32_FIND_DATAW entry;
  HANDLE find = ::FindFirstFileW(win32::Wide(folder + "*").c_str(), &entry);
  // Finding no entry at all means that the folder is already empty, which counts as success.
  if (find == INVALID_HANDLE_VALUE) return ::GetLastError() == ERROR_FILE_NOT_FOUND;
  bool ok = true;
  do {
    const std::wstring_view name(entry.cFileName);
    if (name == L"." || name == L"..") continue;
    const std::string path = folder + win32::Narrow(name);
    const std::wstring wide = win32::Wide(path);
    const DWORD a = entry.dwFileAttributes;
    // Windows refuses to delete read-only entries, so the mark is cleared first. The result is not
    // checked because the deletion below reports the failure.
    if (a & FILE_ATTRIBUTE_READONLY) ::SetFileAttributesW(wide.c_str(), a & ~FILE_ATTRIBUTE_READONLY);
    if (a & FILE_ATTRIBUTE_DIRECTORY) {
      const bool link = (a & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
      // A real sub-folder is emptied first, since RemoveDirectoryW takes only empty folders; for a
      // link the recursion is skipped and the link itself is removed. The first failure ends the
      // loop, and what was deleted by then stays deleted.
      if ((!link && !EmptyFolder(path + kSeparator)) || !::RemoveDirectoryW(wide.c_str())) ok = false;
    } else if (!::DeleteFileW(wide.c_str())) {
      ok = false;
    }
  } while (ok && ::FindNextFileW(find, &entry));
  ::FindClose(find);
  return ok;
}

}  // namespace

bool DeleteFolderTree(const std::string& path) {
  std::string folder = path;
  while (folder.size() > 1 && IsSeparator(folder.back())) folder.pop_back();
  // Queried after the trailing separators are gone, so that the attributes describe a link itself
  // and the test below can refuse it.
  const DWORD a = Attributes(folder);
  if (a == INVALID_FILE_ATTRIBUTES || !(a & FILE_ATTRIBUTE_DIRECTORY) || (a & FILE_ATTRIBUTE_REPARSE_POINT))
    return false;
  return EmptyFolder(folder + kSeparator) && ::RemoveDirectoryW(win32::Wide(folder).c_str());
}

namespace {

// Writes every byte of `bytes` to `h` and waits until they are on the disk.
bool WriteAllAndFlush(HANDLE h, std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    DWORD wrote = 0;
    // WriteFile takes a 32-bit count, so large data goes out in pieces of at most 1 GiB: 2.5 GiB
    // takes pieces of 1, 1 and 0.5.
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 30));
    // A call that succeeds without writing anything also counts as failure, as the loop would
    // otherwise never end.
    if (!::WriteFile(h, bytes.data() + done, chunk, &wrote, nullptr) || wrote == 0) return false;
    done += wrote;
  }
  return ::FlushFileBuffers(h) != 0;
}

// Puts the file open as `h` in place of `target`: the POSIX way first (Windows 10 and later), by
// which a file that readers hold open (they share delete) is replaced as on Linux; else the
// classic move, which fails while the target is open.
bool RenameOver(HANDLE h, const std::wstring& from, const std::wstring& target) {
  // The structure already holds one character of the name, which leaves room for a null after
  // `target`; the zeroed buffer supplies it.
  const size_t size = sizeof(FILE_RENAME_INFO) + target.size() * sizeof(wchar_t);
  std::vector<unsigned char> buffer(size, 0);
  auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  info->Flags = FILE_RENAME_FLAG_REPLACE_IF_EXISTS | FILE_RENAME_FLAG_POSIX_SEMANTICS;
  // The length is in bytes without the null: a name of 10 characters gives 20.
  info->FileNameLength = static_cast<DWORD>(target.size() * sizeof(wchar_t));
  std::memcpy(info->FileName, target.c_str(), target.size() * sizeof(wchar_t));
  // FileRenameInfoEx (22): the compiler's headers declare it only for a version number they mistype.
  constexpr auto kRenameInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(22);
  if (::SetFileInformationByHandle(h, kRenameInfoEx, info, static_cast<DWORD>(size))) {
    ::CloseHandle(h);
    return true;
  }
  ::CloseHandle(h);
  // `h` has to be closed by now: WriteFileAtomically opens the temporary file without sharing, so
  // a move by name would fail while it is open.
  return ::MoveFileExW(from.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

}  // namespace

bool WriteFileAtomically(const std::string& path, std::string_view bytes) {
  const DWORD old = Attributes(path);
  if (old != INVALID_FILE_ATTRIBUTES && (old & FILE_ATTRIBUTE_READONLY)) {
    ::SetLastError(ERROR_ACCESS_DENIED);
    return false;
  }
  // Lying beside the target, the file is on the same volume, so it can be renamed rather than
  // copied. The process number keeps two processes that write the same target from using one
  // temporary file.
  const std::string tmp = path + ".tmp" + std::to_string(::GetCurrentProcessId());
  const std::wstring wideTmp = win32::Wide(tmp);
  // DELETE access is what allows RenameOver to rename the file through this handle.
  HANDLE h =
      ::CreateFileW(wideTmp.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  // The data is flushed before the rename, so the target's name is not given to a file whose
  // contents are still unwritten.
  bool ok = WriteAllAndFlush(h, bytes);
  // The replaced file's attributes (hidden, system, ...) stay with the name.
  if (ok && old != INVALID_FILE_ATTRIBUTES) {
    FILE_BASIC_INFO basic{};
    // The time fields stay zero, which tells Windows to leave the file's times unchanged.
    basic.FileAttributes = old;
    ::SetFileInformationByHandle(h, FileBasicInfo, &basic, sizeof basic);
  }
  if (ok) {
    ok = RenameOver(h, wideTmp, win32::Wide(path));
  } else {
    ::CloseHandle(h);
  }
  // Both branches above have closed the handle, without which the unshared temporary file could
  // not be deleted.
  if (!ok) ::DeleteFileW(wideTmp.c_str());
  return ok;
}

bool AppendAndSync(const std::string& path, std::string_view bytes) {
  // FILE_APPEND_DATA alone: every write goes to the end, as with O_APPEND.
  HANDLE h = ::CreateFileW(win32::Wide(path).c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  // Nothing is rolled back: after a failure midway the bytes already written stay at the end of
  // the file.
  bool ok = WriteAllAndFlush(h, bytes);
  if (!::CloseHandle(h)) ok = false;
  return ok;
}

bool ReadWholeFile(const std::string& path, std::string& out) {
  // Sharing delete access lets WriteFileAtomically replace the file while it is being read here;
  // this handle goes on reading the old contents.
  HANDLE h =
      ::CreateFileW(win32::Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER size{};
  // When the size cannot be read, `out` keeps its former contents.
  bool ok = ::GetFileSizeEx(h, &size) && size.QuadPart >= 0;
  if (ok) {
    out.resize(static_cast<size_t>(size.QuadPart));
    size_t done = 0;
    while (ok && done < out.size()) {
      DWORD got = 0;
      const DWORD chunk = static_cast<DWORD>(std::min<size_t>(out.size() - done, 1u << 30));
      ok = ::ReadFile(h, out.data() + done, chunk, &got, nullptr);
      // Nothing read means an error, or an end reached early because the file was shortened after
      // its size was taken. In the second case `ok` stays true and the shorter contents are
      // returned.
      if (got == 0) break;
      done += got;
    }
    // Cuts off the part that was never filled, so `out` holds only bytes that were read, even when
    // the result is false.
    out.resize(done);
  }
  ::CloseHandle(h);
  return ok;
}

}  // namespace torqwin::platform
