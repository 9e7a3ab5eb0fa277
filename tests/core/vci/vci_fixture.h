#pragma once

#include <gtest/gtest.h>
#include <memory>
#include <stdlib.h>
#include <string>
#include <vector>

#include "vci_test_support.h"

namespace torqwin::test {

// A simulator on a real pty, the real Link.so in a temporary program folder, and the process-wide
// link configured with a short reply time-out.
class VciFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ::unsetenv("TORQWIN_VCI_DEVICE");
    ::unsetenv("TORQWIN_VCI_TCP");
  }
  void TearDown() override {
    core::ResetLink();
    core::ConfigureLink({});
    sim_.reset();
  }

  // Starts the simulator with `args` (plus --pty unless --tcp is given) and points the link at it.
  void startSim(std::vector<std::string> args, uint32_t timeoutMs = 400) {
    bool tcp = false;
    for (const auto& a : args) tcp = tcp || a == "--tcp";
    if (!tcp) args.insert(args.begin(), "--pty");
    args.insert(args.end(), {"--trace", tracePath(), "--image-out", imagePath()});
    sim_ = std::make_unique<SimProcess>(args);
    ASSERT_TRUE(sim_->ok()) << "simulator did not start";
    folder_.pointLinkAt(*sim_);
    configureLink(timeoutMs);
  }

  void configureLink(uint32_t timeoutMs, std::function<bool()> demoMode = {}) {
    core::LinkOptions options;
    options.timeoutMs = timeoutMs;
    options.idlePollUs = 50;
    options.demoMode = std::move(demoMode);
    options.trace = [this](std::string_view text) { traces_.emplace_back(text); };
    core::ConfigureLink(options);
    core::ResetLink();
  }

  std::string tracePath() const { return folder_.path() + "sim.trace"; }
  std::string imagePath() const { return folder_.path() + "sim.image"; }
  std::vector<std::string> payloads() const { return TracedPayloads(tracePath()); }

  ProgramFolder folder_;
  std::unique_ptr<SimProcess> sim_;
  std::vector<std::string> traces_;
};

}  // namespace torqwin::test
