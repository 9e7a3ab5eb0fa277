// The crash handler on POSIX systems. Inside the handler only async-signal-safe calls are made
// (open, read, write, close, mkdir, getpid, time, sigaction, raise); every text is built in
// fixed buffers on the alternate stack or in static storage prepared at installation. The stack
// is walked by backtrace(), whose unwinder is loaded at installation by a first call, so that the
// call in the handler neither loads a library nor allocates. Module offsets come from
// /proc/self/maps, read in the handler itself.
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <execinfo.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/crash_handler.h"

namespace torqwin::platform {
namespace {

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr int kMaxFrames = 64;
constexpr size_t kPathMax = 4096;
constexpr size_t kTextMax = 256;
constexpr size_t kMapsMax = 512 * 1024;
constexpr size_t kAltStackSize = 256 * 1024;

char g_folder[kPathMax];  // with a trailing separator
char g_version[kTextMax];
char g_build[kTextMax];
char g_maps[kMapsMax];
alignas(16) char g_altStack[kAltStackSize];
std::atomic<int> g_screen{-1};
std::atomic<int> g_request{-1};
std::atomic<bool> g_installed{false};
std::atomic_flag g_inHandler = ATOMIC_FLAG_INIT;
struct sigaction g_previous[sizeof kSignals / sizeof kSignals[0]];

void CopyText(char* out, size_t size, const std::string& text) {
  const size_t n = text.size() < size - 1 ? text.size() : size - 1;
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
}

// A small writer over a file descriptor with a fixed buffer.
class Out {
 public:
  explicit Out(int fd) : fd_(fd) {}
  ~Out() { Flush(); }
  void Put(char c) {
    if (used_ == sizeof buffer_) Flush();
    buffer_[used_++] = c;
  }
  void Text(const char* s) {
    while (*s) Put(*s++);
  }
  void Text(const char* s, size_t n) {
    for (size_t i = 0; i < n; ++i) Put(s[i]);
  }
  void Dec(long long v) {
    char digits[24];
    int n = 0;
    const bool negative = v < 0;
    unsigned long long u = negative ? 0ULL - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
    do {
      digits[n++] = static_cast<char>('0' + u % 10);
      u /= 10;
    } while (u != 0);
    if (negative) Put('-');
    while (n > 0) Put(digits[--n]);
  }
  void Dec2(int v) {
    Put(static_cast<char>('0' + (v / 10) % 10));
    Put(static_cast<char>('0' + v % 10));
  }
  void Hex(uintptr_t v) {
    Text("0x");
    char digits[2 * sizeof(uintptr_t)];
    int n = 0;
    do {
      digits[n++] = "0123456789abcdef"[v & 0xF];
      v >>= 4;
    } while (v != 0);
    while (n > 0) Put(digits[--n]);
  }
  void Flush() {
    size_t done = 0;
    while (done < used_) {
      const ssize_t n = ::write(fd_, buffer_ + done, used_ - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    used_ = 0;
  }

 private:
  int fd_;
  char buffer_[1024];
  size_t used_ = 0;
};

// Civil date of a count of days since 1970-01-01 (proleptic Gregorian calendar).
void CivilFromDays(long long z, int& year, int& month, int& day) {
  z += 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const long long doe = z - era * 146097;
  const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long long mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
}

struct Stamp {
  int year, month, day, hour, minute, second;
};

Stamp StampOf(time_t now) {
  Stamp s{};
  const long long t = static_cast<long long>(now);
  long long days = t / 86400;
  long long rest = t % 86400;
  if (rest < 0) {
    rest += 86400;
    --days;
  }
  CivilFromDays(days, s.year, s.month, s.day);
  s.hour = static_cast<int>(rest / 3600);
  s.minute = static_cast<int>(rest % 3600 / 60);
  s.second = static_cast<int>(rest % 60);
  return s;
}

const char* SignalName(int sig) {
  switch (sig) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGILL: return "SIGILL";
    case SIGFPE: return "SIGFPE";
    case SIGABRT: return "SIGABRT";
    default: return "signal";
  }
}

// Reads the whole of /proc/self/maps into g_maps; returns its length.
size_t ReadMaps() {
  const int fd = ::open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  size_t used = 0;
  while (used < kMapsMax - 1) {
    const ssize_t n = ::read(fd, g_maps + used, kMapsMax - 1 - used);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    used += static_cast<size_t>(n);
  }
  ::close(fd);
  g_maps[used] = '\0';
  return used;
}

bool ParseHex(const char*& p, const char* end, uintptr_t& out) {
  out = 0;
  const char* start = p;
  while (p < end) {
    const char c = *p;
    int v;
    if (c >= '0' && c <= '9')
      v = c - '0';
    else if (c >= 'a' && c <= 'f')
      v = c - 'a' + 10;
    else
      break;
    out = out * 16 + static_cast<uintptr_t>(v);
    ++p;
  }
  return p != start;
}

// One line of the maps: "start-end perms offset dev inode   path".
struct MapLine {
  uintptr_t start = 0, end = 0, offset = 0;
  bool executable = false;
  const char* path = nullptr;
  size_t pathLength = 0;
};

bool ParseMapLine(const char* line, const char* end, MapLine& m) {
  const char* p = line;
  if (!ParseHex(p, end, m.start) || p >= end || *p != '-') return false;
  ++p;
  if (!ParseHex(p, end, m.end) || p >= end || *p != ' ') return false;
  ++p;
  if (end - p < 5) return false;
  m.executable = p[2] == 'x';
  p += 4;
  if (*p != ' ') return false;
  ++p;
  if (!ParseHex(p, end, m.offset)) return false;
  // Device and inode, then blanks before the path (if any).
  for (int field = 0; field < 2; ++field) {
    while (p < end && *p == ' ') ++p;
    while (p < end && *p != ' ') ++p;
  }
  while (p < end && *p == ' ') ++p;
  m.path = p;
  m.pathLength = static_cast<size_t>(end - p);
  return true;
}

template <typename F>
void ForEachMapLine(size_t length, F&& f) {
  const char* p = g_maps;
  const char* const limit = g_maps + length;
  while (p < limit) {
    const char* e = p;
    while (e < limit && *e != '\n') ++e;
    MapLine m;
    if (ParseMapLine(p, e, m)) f(m, p, e);
    p = e < limit ? e + 1 : e;
  }
}

void WriteFrame(Out& out, int index, uintptr_t address, size_t mapsLength) {
  out.Put('#');
  out.Dec(index);
  out.Put(' ');
  out.Hex(address);
  bool found = false;
  ForEachMapLine(mapsLength, [&](const MapLine& m, const char*, const char*) {
    if (found || address < m.start || address >= m.end) return;
    found = true;
    out.Put(' ');
    if (m.pathLength > 0)
      out.Text(m.path, m.pathLength);
    else
      out.Text("[anonymous]");
    out.Put('+');
    out.Hex(address - m.start + m.offset);
  });
  if (!found) out.Text(" ?");
  out.Put('\n');
}

void WriteReport(int sig, const siginfo_t* info) {
  const time_t now = ::time(nullptr);
  const Stamp s = StampOf(now);
  const pid_t pid = ::getpid();

  ::mkdir(g_folder, 0700);
  char path[kPathMax + 64];
  size_t n = 0;
  auto add = [&](const char* text) {
    while (*text && n < sizeof path - 1) path[n++] = *text++;
  };
  auto addNumber = [&](long long v, int width) {
    char digits[24];
    int d = 0;
    do {
      digits[d++] = static_cast<char>('0' + v % 10);
      v /= 10;
    } while (v != 0 || d < width);
    while (d > 0 && n < sizeof path - 1) path[n++] = digits[--d];
  };
  add(g_folder);
  add(kCrashReportPrefix);
  addNumber(s.year, 4);
  addNumber(s.month, 2);
  addNumber(s.day, 2);
  add("-");
  addNumber(s.hour, 2);
  addNumber(s.minute, 2);
  addNumber(s.second, 2);
  add("-");
  addNumber(pid, 1);
  add(".txt");
  path[n] = '\0';

  const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return;
  {
    Out out(fd);
    out.Text("Torqwin crash report\n");
    out.Text("Version: ");
    out.Text(g_version);
    out.Text("\nBuild: ");
    out.Text(g_build);
    out.Text("\nTime: ");
    out.Dec(s.year);
    out.Put('-');
    out.Dec2(s.month);
    out.Put('-');
    out.Dec2(s.day);
    out.Put(' ');
    out.Dec2(s.hour);
    out.Put(':');
    out.Dec2(s.minute);
    out.Put(':');
    out.Dec2(s.second);
    out.Text(" UTC\nProcess: ");
    out.Dec(pid);
    out.Text("\nSignal: ");
    out.Dec(sig);
    out.Text(" (");
    out.Text(SignalName(sig));
    out.Text(")\n");
    if (info != nullptr && sig != SIGABRT) {
      out.Text("Fault address: ");
      out.Hex(reinterpret_cast<uintptr_t>(info->si_addr));
      out.Put('\n');
    }
    if (info != nullptr && info->si_code <= 0) {
      out.Text("Sent by process: ");
      out.Dec(info->si_pid);
      out.Put('\n');
    }
    out.Text("Screen: ");
    out.Dec(g_screen.load(std::memory_order_relaxed));
    out.Text("\nLast request: ");
    out.Dec(g_request.load(std::memory_order_relaxed));
    out.Put('\n');

    void* frames[kMaxFrames];
    const int count = ::backtrace(frames, kMaxFrames);
    const size_t mapsLength = ReadMaps();
    out.Text("Stack:\n");
    for (int i = 0; i < count; ++i) WriteFrame(out, i, reinterpret_cast<uintptr_t>(frames[i]), mapsLength);
    out.Text("Modules:\n");
    ForEachMapLine(mapsLength, [&](const MapLine& m, const char* line, const char* end) {
      if (!m.executable || m.pathLength == 0) return;
      out.Text(line, static_cast<size_t>(end - line));
      out.Put('\n');
    });
    out.Text(kCrashReportEnd);
    out.Put('\n');
  }
  ::fsync(fd);
  ::close(fd);
}

void OnFatalSignal(int sig, siginfo_t* info, void*) {
  // A second fault while the report is written (or in another thread at the same time) goes
  // straight to the default action.
  if (!g_inHandler.test_and_set()) WriteReport(sig, info);
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  ::sigaction(sig, &dfl, nullptr);
  // The signal stays blocked until the handler returns; then the default action ends the
  // process. A fault re-raises itself when the instruction runs again.
  ::raise(sig);
}

}  // namespace

bool InstallCrashHandler(const CrashHandlerOptions& options) {
  std::string folder = options.folder;
  if (folder.empty()) return false;
  if (folder.back() != '/') folder += '/';
  if (folder.size() >= kPathMax - 64) return false;
  CopyText(g_folder, sizeof g_folder, folder);
  CopyText(g_version, sizeof g_version, options.version);
  CopyText(g_build, sizeof g_build, options.build);

  // The first call loads the unwinder; later calls (in the handler) only walk.
  void* warm[2];
  (void)::backtrace(warm, 2);

  stack_t stack{};
  stack.ss_sp = g_altStack;
  stack.ss_size = sizeof g_altStack;
  stack.ss_flags = 0;
  ::sigaltstack(&stack, nullptr);

  bool ok = true;
  const bool first = !g_installed.exchange(true);
  for (size_t i = 0; i < sizeof kSignals / sizeof kSignals[0]; ++i) {
    struct sigaction action {};
    action.sa_sigaction = OnFatalSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    if (::sigaction(kSignals[i], &action, first ? &g_previous[i] : nullptr) != 0) ok = false;
  }
  return ok;
}

void UninstallCrashHandler() {
  if (!g_installed.exchange(false)) return;
  for (size_t i = 0; i < sizeof kSignals / sizeof kSignals[0]; ++i) ::sigaction(kSignals[i], &g_previous[i], nullptr);
}

void SetCrashScreen(int screenId) { g_screen.store(screenId, std::memory_order_relaxed); }
void SetCrashRequest(int requestCode) { g_request.store(requestCode, std::memory_order_relaxed); }

}  // namespace torqwin::platform
