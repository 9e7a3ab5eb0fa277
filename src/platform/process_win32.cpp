#include <vector>

#include "platform/process.h"
#include "platform/win32_util.h"
// clang-format off
#include <tlhelp32.h>  // after windows.h, which it needs
// clang-format on

namespace torqwin::platform {

namespace {

// One argument quoted as the C runtime's command-line parser reads it back: inside quotes,
// backslashes are literal except before a quote, where they are doubled and the quote escaped.
void AppendQuoted(std::wstring& line, const std::wstring& arg) {
  if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
    line += arg;
    return;
  }
  line.push_back(L'"');
  for (size_t i = 0;; ++i) {
    size_t backslashes = 0;
    while (i < arg.size() && arg[i] == L'\\') {
      ++i;
      ++backslashes;
    }
    if (i == arg.size()) {
      line.append(backslashes * 2, L'\\');
      break;
    }
    if (arg[i] == L'"') {
      line.append(backslashes * 2 + 1, L'\\');
    } else {
      line.append(backslashes, L'\\');
    }
    line.push_back(arg[i]);
  }
  line.push_back(L'"');
}

// The logon session's user of a process, to keep "this user's processes" as on POSIX.
bool SameUser(HANDLE process) {
  auto userOf = [](HANDLE p, std::vector<unsigned char>& buf) -> PSID {
    HANDLE token = nullptr;
    if (!::OpenProcessToken(p, TOKEN_QUERY, &token)) return nullptr;
    DWORD size = 0;
    ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    buf.resize(size);
    const bool ok = size > 0 && ::GetTokenInformation(token, TokenUser, buf.data(), size, &size);
    ::CloseHandle(token);
    return ok ? reinterpret_cast<TOKEN_USER*>(buf.data())->User.Sid : nullptr;
  };
  std::vector<unsigned char> mine, theirs;
  PSID me = userOf(::GetCurrentProcess(), mine);
  PSID them = userOf(process, theirs);
  return me && them && ::EqualSid(me, them);
}

}  // namespace

Process::~Process() {
  if (handle_) ::CloseHandle(handle_);
}

std::unique_ptr<Process> Process::Start(const std::string& path, const std::vector<std::string>& args,
                                        const std::string& workingFolder, std::string* error, int* errorNumber) {
  std::wstring line;
  AppendQuoted(line, win32::Wide(path));
  for (const auto& a : args) {
    line.push_back(L' ');
    AppendQuoted(line, win32::Wide(a));
  }
  const std::wstring app = win32::Wide(path);
  const std::wstring folder = win32::Wide(workingFolder);
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  // The application name is given, so no search path is consulted; the environment is the shell's.
  if (!::CreateProcessW(app.c_str(), line.data(), nullptr, nullptr, FALSE, CREATE_UNICODE_ENVIRONMENT, nullptr,
                        folder.empty() ? nullptr : folder.c_str(), &si, &pi)) {
    const DWORD e = ::GetLastError();
    if (error) *error = win32::ErrorText(e);
    if (errorNumber) *errorNumber = static_cast<int>(e);
    return nullptr;
  }
  ::CloseHandle(pi.hThread);
  std::unique_ptr<Process> p(new Process());
  p->pid_ = static_cast<int>(pi.dwProcessId);
  p->handle_ = pi.hProcess;
  return p;
}

bool Process::Poll() {
  if (ended_) return true;
  if (::WaitForSingleObject(handle_, 0) != WAIT_OBJECT_0) return false;
  ended_ = true;
  DWORD code = 0;
  if (::GetExitCodeProcess(handle_, &code)) exitCode_ = static_cast<int>(code);
  return true;
}

bool Process::Terminate() {
  if (Poll()) return true;
  return ::TerminateProcess(handle_, 0) != 0;
}

bool Process::WaitFor(int timeoutMs) {
  if (Poll()) return true;
  ::WaitForSingleObject(handle_, timeoutMs < 0 ? INFINITE : static_cast<DWORD>(timeoutMs));
  return Poll();
}

std::string Process::ExitDescription() const {
  if (exitCode_) return "exit code " + std::to_string(*exitCode_);
  return ended_ ? "ended" : "";
}

std::vector<int> FindProcessesByName(const std::string& name) {
  std::vector<int> pids;
  HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return pids;
  const std::wstring wanted = win32::Wide(name);
  const DWORD self = ::GetCurrentProcessId();
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = ::Process32FirstW(snapshot, &entry); more; more = ::Process32NextW(snapshot, &entry)) {
    if (entry.th32ProcessID == self || ::lstrcmpiW(entry.szExeFile, wanted.c_str()) != 0) continue;
    HANDLE p = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ProcessID);
    if (!p) continue;
    if (SameUser(p)) pids.push_back(static_cast<int>(entry.th32ProcessID));
    ::CloseHandle(p);
  }
  ::CloseHandle(snapshot);
  return pids;
}

// Another process's environment is not readable through the documented interface: nothing, so
// a diagnostic program counts as one of the default IPC namespace.
std::optional<std::string> ProcessEnvironmentValue(int, const std::string&) { return std::nullopt; }

bool TerminateProcessId(int pid) {
  if (pid <= 0) return false;
  HANDLE p = ::OpenProcess(PROCESS_TERMINATE, FALSE, static_cast<DWORD>(pid));
  if (!p) return false;
  const bool ok = ::TerminateProcess(p, 0) != 0;
  ::CloseHandle(p);
  return ok;
}

}  // namespace torqwin::platform
