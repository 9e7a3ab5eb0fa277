// Shared pieces of the online tests: a temporary program folder and the demo software server
// (tools/demo_server/demo_server.py) as a real HTTP peer on 127.0.0.1, with its fault switches.
#pragma once

#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <signal.h>
#include <sstream>
#include <stdlib.h>
#include <string>
#include <thread>
#include <vector>

#include "core/online/server_api.h"
#include "platform/paths.h"
#include "platform/process.h"

namespace torqwin::core::test {

namespace fs = std::filesystem;

inline std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void WriteText(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (fs::temp_directory_path() / "torqwin-online-XXXXXX").string();
    const char* made = ::mkdtemp(pattern.data());
    path_ = std::string(made ? made : "/tmp/torqwin-online-failed") + "/";
  }
  ~TempFolder() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// The demo server on an ephemeral port of 127.0.0.1, serving `catalogue` and the files below
// `files` (the build's demo packages by default). Faults are switched by writing faults.json.
class DemoServer {
 public:
  // `signKey`: an Ed25519 key (PEM) that signs every package ("<package>.sig").
  explicit DemoServer(std::string catalogue = TORQWIN_DEMO_SERVER_DIR "/catalogue.json",
                      std::string files = TORQWIN_DEMO_SERVER_DIR "/files", std::string signKey = {}) {
    ::setenv("NO_PROXY", "127.0.0.1,localhost", 1);
    ::setenv("no_proxy", "127.0.0.1,localhost", 1);
    const std::string ready = run_.path() + "ready";
    std::vector<std::string> args = {TORQWIN_SOURCE_DIR "/tools/demo_server/demo_server.py",
                                     "--catalogue",
                                     catalogue,
                                     "--files",
                                     files,
                                     "--ready-file",
                                     ready,
                                     "--faults",
                                     faultsPath(),
                                     "--log",
                                     logPath()};
    if (!signKey.empty()) args.insert(args.end(), {"--sign-key", signKey});
    process_ = platform::Process::Start("/usr/bin/python3", args, run_.path());
    for (int i = 0; i < 400 && port_ == 0 && process_ && process_->Running(); ++i) {
      const std::string text = ReadText(ready);
      if (text.rfind("PORT ", 0) == 0)
        port_ = std::stoi(text.substr(5));
      else
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
  }
  ~DemoServer() {
    if (process_) {
      process_->Terminate();
      process_->WaitFor(5000);
    }
  }

  int port() const { return port_; }
  ServerConfig config() const {
    ServerConfig c;
    c.host = "127.0.0.1";
    c.port = port_;
    c.downloadPort = port_;
    c.answerTimeoutMs = 5000;
    c.connectTimeoutMs = 2000;
    c.stallTimeoutMs = 5000;
    return c;
  }
  // {"api": MODE, "<file name>": MODE}
  void setFaults(const std::string& json) { WriteText(faultsPath(), json); }
  // The request targets the server has seen, in order.
  std::vector<std::string> requests() const {
    std::vector<std::string> lines;
    std::istringstream in(ReadText(logPath()));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  void clearRequests() { WriteText(logPath(), ""); }
  const std::string& runFolder() const { return run_.path(); }

 private:
  std::string faultsPath() const { return run_.path() + "faults.json"; }
  std::string logPath() const { return run_.path() + "requests.log"; }

  TempFolder run_;
  std::unique_ptr<platform::Process> process_;
  int port_ = 0;
};

// An Ed25519 signing key made with openssl: the PEM file and the raw public key in hexadecimal
// (what "COMMON\\SERVER" / "PUBKEY" holds).
struct SigningKey {
  std::string pem;
  std::string publicHex;
};

inline SigningKey MakeSigningKey(const std::string& folder, const std::string& name) {
  SigningKey key;
  key.pem = folder + name + ".pem";
  const std::string hex = folder + name + ".hex";
  const std::string command = "openssl genpkey -algorithm ed25519 -out '" + key.pem +
                              "' 2>/dev/null && openssl pkey -in '" + key.pem +
                              "' -pubout -outform DER | tail -c 32 | od -An -tx1 | tr -d ' \\n' > '" + hex + "'";
  if (std::system(command.c_str()) == 0) key.publicHex = ReadText(hex);
  return key;
}

}  // namespace torqwin::core::test
