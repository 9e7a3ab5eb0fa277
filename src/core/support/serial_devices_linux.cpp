/*
 * Finds out which serial devices exist, whether this process can open one, and which other
 * processes hold one open. Listing and lookup go through libudev and share Describe, which turns a
 * udev record into a SerialDevice. Access is judged from stat, the user and group databases and a
 * real open, and holders are found by walking the descriptors under /proc. No state is kept
 * between calls, and failed system calls show up as empty or partial results.
 */
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <libudev.h>
#include <memory>
#include <pwd.h>
#include <string_view>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "core/support/serial_devices.h"

namespace torqwin::core {
namespace {

// libudev handles are reference counted, each type with its own unref; the overloads let one
// deleter serve them all, so every early return drops its references.
struct UdevDeleter {
  void operator()(udev* u) const { udev_unref(u); }
  void operator()(udev_device* d) const { udev_device_unref(d); }
  void operator()(udev_enumerate* e) const { udev_enumerate_unref(e); }
};
template <typename T>
using UdevPtr = std::unique_ptr<T, UdevDeleter>;

// udev answers null for a property the device lacks, and a std::string must not be built from
// null.
std::string Text(const char* s) { return s ? std::string(s) : std::string(); }

std::string Property(udev_device* d, const char* name) { return Text(udev_device_get_property_value(d, name)); }

// The empty answer doubles as a filter: ListSerialDevices skips such devices, which keeps out
// consoles like "tty1" from the same subsystem.
std::string KindOf(std::string_view name) {
  if (name.starts_with("ttyUSB")) return "USB serial";
  if (name.starts_with("ttyACM")) return "ACM";
  if (name.starts_with("rfcomm")) return "Bluetooth serial";
  return {};
}

// udev's hardware database names are the readable ones; the device's own strings come second.
std::string FirstOf(udev_device* d, const char* preferred, const char* plain) {
  std::string value = Property(d, preferred);
  if (value.empty()) value = Property(d, plain);
  // udev writes blanks as underscores in ID_VENDOR and ID_MODEL, so "USB_Serial" is turned back
  // into "USB Serial".
  for (auto& c : value)
    if (c == '_') c = ' ';
  return value;
}

SerialDevice Describe(udev_device* d) {
  SerialDevice device;
  device.node = Text(udev_device_get_devnode(d));
  device.kind = KindOf(Text(udev_device_get_sysname(d)));
  device.vendor = FirstOf(d, "ID_VENDOR_FROM_DATABASE", "ID_VENDOR");
  device.product = FirstOf(d, "ID_MODEL_FROM_DATABASE", "ID_MODEL");
  device.vendorId = Property(d, "ID_VENDOR_ID");
  device.productId = Property(d, "ID_MODEL_ID");
  device.modemManagerIgnores = Property(d, "ID_MM_DEVICE_IGNORE") == "1";
  return device;
}

bool IsPtySlave(dev_t rdev) {
  // UNIX 98 pseudo-terminal slaves: majors 136 to 143.
  const unsigned maj = major(rdev);
  return maj >= 136 && maj <= 143;
}

// Each major covers 256 minors: major 137, minor 4 gives (137 - 136) * 256 + 4 = 260, the terminal
// /dev/pts/260. Valid only after IsPtySlave, as a smaller major would wrap round.
unsigned PtyIndex(dev_t rdev) { return (major(rdev) - 136) * 256 + minor(rdev); }

// The "tty-index" of a pseudo-terminal master descriptor, from /proc/<pid>/fdinfo/<fd>.
int MasterIndex(const std::string& fdinfo) {
  const int fd = ::open(fdinfo.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  char buffer[1024];
  // One byte is kept free for the terminator that strstr needs.
  const ssize_t n = ::read(fd, buffer, sizeof buffer - 1);
  ::close(fd);
  if (n <= 0) return -1;
  buffer[n] = '\0';
  const char* at = std::strstr(buffer, "tty-index:");
  if (!at) return -1;
  at += std::strlen("tty-index:");
  while (*at == ' ' || *at == '\t') ++at;
  int value = 0;
  bool any = false;
  while (*at >= '0' && *at <= '9') {
    value = value * 10 + (*at++ - '0');
    any = true;
    // Gives up long before the int could overflow: value is at most 1048576 ahead of the next
    // digit.
    if (value > 1 << 20) return -1;
  }
  // Tells index 0 from a missing number. The -1 of a failure cannot match a wanted index, which is
  // 0 or more for a pseudo-terminal.
  return any ? value : -1;
}

std::string CommandName(int pid) {
  const std::string path = "/proc/" + std::to_string(pid) + "/comm";
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  char buffer[64];
  const ssize_t n = ::read(fd, buffer, sizeof buffer - 1);
  ::close(fd);
  // A process may end while it is being looked at; its name is then empty.
  if (n <= 0) return {};
  std::string name(buffer, static_cast<size_t>(n));
  while (!name.empty() && (name.back() == '\n' || name.back() == '\r')) name.pop_back();
  return name;
}

}  // namespace

std::vector<SerialDevice> ListSerialDevices() {
  std::vector<SerialDevice> out;
  UdevPtr<udev> u(udev_new());
  if (!u) return out;
  UdevPtr<udev_enumerate> e(udev_enumerate_new(u.get()));
  if (!e) return out;
  udev_enumerate_add_match_subsystem(e.get(), "tty");
  udev_enumerate_scan_devices(e.get());
  for (udev_list_entry* entry = udev_enumerate_get_list_entry(e.get()); entry != nullptr;
       entry = udev_list_entry_get_next(entry)) {
    UdevPtr<udev_device> d(udev_device_new_from_syspath(u.get(), udev_list_entry_get_name(entry)));
    if (!d || KindOf(Text(udev_device_get_sysname(d.get()))).empty() || !udev_device_get_devnode(d.get())) continue;
    out.push_back(Describe(d.get()));
  }
  // Nodes are compared as text, so ttyUSB10 comes before ttyUSB2.
  std::sort(out.begin(), out.end(), [](const SerialDevice& a, const SerialDevice& b) { return a.node < b.node; });
  return out;
}

std::optional<SerialDevice> SerialDeviceOf(const std::string& node) {
  struct stat st {};
  if (::stat(node.c_str(), &st) != 0 || !S_ISCHR(st.st_mode)) return std::nullopt;
  UdevPtr<udev> u(udev_new());
  if (!u) return std::nullopt;
  // Looked up by device number, not by name: stat follows symbolic links, so a link to the device
  // finds the same record.
  UdevPtr<udev_device> d(udev_device_new_from_devnum(u.get(), 'c', st.st_rdev));
  if (!d) return std::nullopt;
  SerialDevice device = Describe(d.get());
  // Keeps the path the caller asked for, which may be such a link, instead of udev's own name for
  // the device.
  device.node = node;
  return device;
}

DeviceAccess CheckDeviceAccess(const std::string& node) {
  DeviceAccess access;
  // The name is copied at once because getpwuid may reuse its buffer when the owner is looked up
  // below.
  if (const passwd* pw = ::getpwuid(::geteuid())) access.user = pw->pw_name;
  struct stat st {};
  if (::stat(node.c_str(), &st) != 0) return access;
  access.exists = true;
  access.characterDevice = S_ISCHR(st.st_mode);
  access.mode = st.st_mode & 07777;
  if (const passwd* pw = ::getpwuid(st.st_uid)) access.owner = pw->pw_name;
  if (const group* gr = ::getgrgid(st.st_gid)) {
    access.group = gr->gr_name;
    for (char** member = gr->gr_mem; member && *member; ++member)
      if (access.user == *member) access.userInGroup = true;
  }
  // A user's primary group usually does not list the user as a member, so it is compared
  // separately.
  if (const passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_gid == st.st_gid) access.userInGroup = true;
  // The group database and the running process can differ: after a user is added to the group but
  // before a new login, userInGroup is true and groupInSession still false.
  access.groupInSession = ::getegid() == st.st_gid;
  gid_t groups[256];
  const int count = ::getgroups(256, groups);
  for (int i = 0; i < count; ++i)
    if (groups[i] == st.st_gid) access.groupInSession = true;

  // O_NONBLOCK keeps the open from waiting for a carrier signal on the line.
  const int fd = ::open(node.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd >= 0) {
    access.canOpen = true;
    ::close(fd);
  } else {
    // errno is read before another call can change it.
    access.openError = errno;
  }
  return access;
}

std::vector<DeviceHolder> ProcessesHolding(const std::string& node, bool* incomplete) {
  std::vector<DeviceHolder> out;
  if (incomplete) *incomplete = false;
  struct stat target {};
  if (::stat(node.c_str(), &target) != 0 || !S_ISCHR(target.st_mode)) return out;
  const bool pty = IsPtySlave(target.st_rdev);
  const int wantedIndex = pty ? static_cast<int>(PtyIndex(target.st_rdev)) : -1;
  const int self = static_cast<int>(::getpid());

  DIR* proc = ::opendir("/proc");
  if (!proc) {
    if (incomplete) *incomplete = true;
    return out;
  }
  while (const dirent* entry = ::readdir(proc)) {
    char* end = nullptr;
    const long pid = std::strtol(entry->d_name, &end, 10);
    // Only entries that are wholly numeric are processes; this process is left out.
    if (end == entry->d_name || *end != '\0' || pid <= 0 || pid == self) continue;
    const std::string base = "/proc/" + std::string(entry->d_name);
    DIR* fds = ::opendir((base + "/fd").c_str());
    if (!fds) {
      // Only a refusal makes the answer incomplete. A process that ended since the directory was
      // read gives another error and is passed over.
      if (errno == EACCES && incomplete) *incomplete = true;
      continue;
    }
    bool holds = false;
    bool peer = false;
    while (const dirent* fdEntry = ::readdir(fds)) {
      if (fdEntry->d_name[0] == '.') continue;
      const std::string link = base + "/fd/" + fdEntry->d_name;
      struct stat st {};
      if (::stat(link.c_str(), &st) != 0 || !S_ISCHR(st.st_mode)) continue;
      // stat follows the descriptor's link to the open device, so comparing device numbers also
      // finds a holder that opened it under another path.
      if (st.st_rdev == target.st_rdev) holds = true;
      if (pty) {
        // A master descriptor (/dev/ptmx) tells the index of the terminal it serves.
        char path[256];
        const ssize_t n = ::readlink(link.c_str(), path, sizeof path - 1);
        if (n > 0) {
          path[n] = '\0';
          const std::string_view name(path);
          if ((name == "/dev/ptmx" || name.ends_with("/pts/ptmx")) &&
              MasterIndex(base + "/fdinfo/" + fdEntry->d_name) == wantedIndex)
            peer = true;
        }
      }
    }
    ::closedir(fds);
    // Decided after all descriptors are read, since the master may come before or after the slave.
    // A process with both ends open counts as the peer and is not listed.
    if (holds && !peer) out.push_back({static_cast<int>(pid), CommandName(static_cast<int>(pid))});
  }
  ::closedir(proc);
  std::sort(out.begin(), out.end(), [](const DeviceHolder& a, const DeviceHolder& b) { return a.pid < b.pid; });
  return out;
}

}  // namespace torqwin::core
