// A private program folder for the session tests, removed afterwards.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <string>

#include "platform/paths.h"

namespace torqwin::core::testing {

class SessionsFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::CreateFolderPath(platform::GetTempFolder());
    std::string tmpl = platform::GetTempFolder() + "torqwin-sessions-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    root_ = tmpl + "/";
  }
  void TearDown() override { platform::DeleteFolderTree(root_); }
  std::string root_;
};

}  // namespace torqwin::core::testing
