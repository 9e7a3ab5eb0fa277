// The feedback server of the tests: tools/demo_server/demo_ftp_server.py (pyftpdlib) on an
// ephemeral port of 127.0.0.1, started and stopped by the test, and a temporary program folder.
#pragma once

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <netinet/in.h>
#include <sstream>
#include <stdlib.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "core/records/feedback_upload.h"
#include "platform/paths.h"
#include "platform/process.h"

namespace torqwin::core::test {

namespace fs = std::filesystem;

// Runs a Python FTP server as a child process and supplies the temporary folders and byte-exact
// file helpers for the tests. The FtpPeer constructor waits until the server has written its port
// to the ready file, so config can be used straight afterwards, and the destructor ends the
// process. The server's root lies in a ScratchFolder owned by the peer, so uploaded files can be
// read only while the peer exists.
inline std::string ReadBytes(const fs::path& path) {
  // A missing file gives an empty string, just like an empty one. The FtpPeer constructor relies
  // on this while the ready file is not there yet.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Makes the parent folders as needed and replaces old content.
inline void WriteBytes(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

class ScratchFolder {
 public:
  explicit ScratchFolder(const char* tag = "feedback") {
    std::string pattern = (fs::temp_directory_path() / (std::string("torqwin-") + tag + "-XXXXXX")).string();
    const char* made = ::mkdtemp(pattern.data());
    path_ = std::string(made ? made : "/tmp/torqwin-feedback-failed") + "/";
  }
  ~ScratchFolder() {
    // With an error code, a failed removal does not throw out of the destructor.
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  // A copy would delete the same folder while the other object still uses it.
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

class FtpPeer {
 public:
  enum class Mode { Normal, ReadOnly, Silent };
  static constexpr const char* kUser = "tech";
  static constexpr const char* kPassword = "Pw-7f3Kq!secret";

  explicit FtpPeer(Mode mode = Mode::Normal) {
    std::vector<std::string> args{TORQWIN_SOURCE_DIR "/tools/demo_server/demo_ftp_server.py",
                                  "--root",
                                  root(),
                                  "--user",
                                  kUser,
                                  "--password",
                                  kPassword,
                                  "--ready-file",
                                  run_.path() + "ready"};
    if (mode == Mode::ReadOnly) args.push_back("--read-only");
    if (mode == Mode::Silent) args.push_back("--silent");
    fs::create_directories(root());
    process_ = platform::Process::Start("/usr/bin/python3", args, run_.path());
    // Up to 800 pauses of 25 ms, about 20 seconds, and less if the process ends early. "PORT 2121"
    // gives 2121; without an answer port_ stays 0.
    for (int i = 0; i < 800 && port_ == 0 && process_ && process_->Running(); ++i) {
      const std::string text = ReadBytes(run_.path() + "ready");
      if (text.rfind("PORT ", 0) == 0)
        port_ = std::stoi(text.substr(5));
      else
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
  }
  ~FtpPeer() {
    if (process_) {
      process_->Terminate();
      process_->WaitFor(5000);
    }
  }

  int port() const { return port_; }
  std::string root() const { return run_.path() + "root/"; }
  FtpServerConfig config(const std::string& password = kPassword) const {
    FtpServerConfig c;
    c.host = "127.0.0.1";
    c.port = port_;
    c.user = kUser;
    c.password = password;
    c.connectTimeoutMs = 3000;
    c.answerTimeoutMs = 3000;
    return c;
  }

 private:
  // Declared before process_ and therefore destroyed after it, so the folder outlives the server.
  ScratchFolder run_{"ftp"};
  std::unique_ptr<platform::Process> process_;
  int port_ = 0;
};

// A port of 127.0.0.1 where nothing listens (bound once, then closed).
inline int ClosedPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  // The port is left at 0, so bind picks a free one and getsockname reports it. If either call
  // fails, the result is 0.
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  int port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
    port = ntohs(a.sin_port);
  ::close(fd);
  return port;
}

}  // namespace torqwin::core::test
