// torqwin-elmsim in its own process on a pseudo-terminal, for the OBD-II tests.
#pragma once

#include <string>
#include <vector>

#include "sim_process.h"

namespace torqwin::test {

class ElmSimProcess : public SimulatorProcess {
 public:
  explicit ElmSimProcess(std::vector<std::string> args) : SimulatorProcess(TORQWIN_ELMSIM_PATH, withPty(args)) {
    // The first line says where the adapter is: "PTY /dev/pts/N".
    device_ = readyLine();
    if (device_.rfind("PTY ", 0) == 0) device_.erase(0, 4);
  }

  bool ok() const { return running() && device_.rfind("/dev/", 0) == 0; }
  const std::string& device() const { return device_; }

 private:
  static std::vector<std::string> withPty(std::vector<std::string> args) {
    args.insert(args.begin(), "--pty");
    return args;
  }
  std::string device_;
};

}  // namespace torqwin::test
