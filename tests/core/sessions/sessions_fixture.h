// A private program folder for the session tests, removed afterwards.
#pragma once

#include <filesystem>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string>

#include "platform/paths.h"

namespace torqwin::core::testing {

class SessionsFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Not the shell's temporary folder: a shell test ending in parallel removes that one whole.
    std::string tmpl = (std::filesystem::temp_directory_path() / "torqwin-sessions-XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    root_ = tmpl + "/";
  }
  void TearDown() override { platform::DeleteFolderTree(root_); }
  std::string root_;
};

}  // namespace torqwin::core::testing
