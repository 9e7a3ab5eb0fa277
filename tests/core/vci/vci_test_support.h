// A simulated VCI process behind a real pseudo-terminal (or loopback TCP port), a temporary
// program folder holding the real "Link.so" and a "Config.xml" that points it at the simulator,
// and readers for what the simulator and the communication log recorded.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "core/vci/vci_commands.h"
#include "core/vci/vci_link.h"
#include "platform/paths.h"
#include "sim_process.h"

extern char** environ;

namespace torqwin::test {

// One torqwin-vcisim process; ended (SIGTERM, reaped) by the destructor.
class SimProcess : public SimulatorProcess {
 public:
  explicit SimProcess(std::vector<std::string> args) : SimulatorProcess(TORQWIN_VCISIM_PATH, std::move(args)) {}

  bool ok() const { return running() && (isPty() || isTcp()); }
  bool isPty() const { return readyLine().rfind("PTY ", 0) == 0; }
  bool isTcp() const { return readyLine().rfind("TCP ", 0) == 0; }
  std::string where() const { return readyLine().size() > 4 ? readyLine().substr(4) : std::string(); }
};

// A temporary program folder with the real Link.so, made the process's program folder.
class ProgramFolder {
 public:
  ProgramFolder() {
    char pattern[] = "/tmp/torqwin-vci-XXXXXX";
    const char* made = ::mkdtemp(pattern);
    path_ = std::string(made ? made : "/tmp/torqwin-vci-failed") + "/";
    std::filesystem::copy_file(TORQWIN_LINK_PATH, path_ + "Link.so");
    platform::SetProgramFolder(path_);
  }
  ~ProgramFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  ProgramFolder(const ProgramFolder&) = delete;
  ProgramFolder& operator=(const ProgramFolder&) = delete;

  const std::string& path() const { return path_; }

  void pointLinkAt(const SimProcess& sim) {
    std::string vci;
    if (sim.isPty()) {
      vci = "TRANSPORT=\"serial\" DEVICE=\"" + sim.where() + "\" BAUD=\"115200\"";
    } else {
      const std::string w = sim.where();
      const auto colon = w.rfind(':');
      vci = "TRANSPORT=\"tcp\" HOST=\"" + w.substr(0, colon) + "\" PORT=\"" + w.substr(colon + 1) + "\"";
    }
    write("Config.xml", "<?xml version=\"1.0\"?>\n<CONFIG><COMMON><VCI " + vci + "/></COMMON></CONFIG>\n");
  }

  void write(const std::string& name, const std::string& bytes) const {
    platform::WriteFileAtomically(path_ + name, bytes);
  }
  std::string read(const std::string& name) const {
    std::string out;
    platform::ReadWholeFile(path_ + name, out);
    return out;
  }

  // Messages of the communication log, without their time stamps.
  std::vector<std::string> commLog() const {
    const std::string text = read("Commlog.dat");
    std::vector<std::string> messages;
    size_t pos = 0;
    while ((pos = text.find("\r\n", pos)) != std::string::npos) {
      pos += 2;
      const size_t next = text.find("\r\n", pos);
      const std::string entry = text.substr(pos, next == std::string::npos ? std::string::npos : next - pos);
      const size_t tab = entry.find('\t');
      messages.push_back(tab == std::string::npos ? entry : entry.substr(tab + 1));
    }
    return messages;
  }

 private:
  std::string path_;
};

// Lines of a simulator trace file.
inline std::vector<std::string> ReadLines(const std::string& path) {
  std::string text;
  platform::ReadWholeFile(path, text);
  std::vector<std::string> lines;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(pos, end - pos));
    pos = end + 1;
  }
  return lines;
}

// Payload bytes (hex text) of the frames a simulator trace recorded.
inline std::vector<std::string> TracedPayloads(const std::string& path) {
  std::vector<std::string> payloads;
  for (const auto& line : ReadLines(path)) {
    if (line.rfind("frame ", 0) != 0) continue;
    // "frame AA 55 hh ll ch cl ss <payload> sum": 7 header bytes of 3 characters each.
    const std::string bytes = line.substr(6);
    if (bytes.size() < 7 * 3 + 2) continue;
    payloads.push_back(bytes.substr(7 * 3, bytes.size() - 7 * 3 - 3));
  }
  return payloads;
}

}  // namespace torqwin::test
