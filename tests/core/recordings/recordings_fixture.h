// A private folder for the recording tests, removed afterwards.
#pragma once

#include <filesystem>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string>

#include "platform/paths.h"

namespace torqwin::core::testing {

class RecordingsFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Not the shell's temporary folder: a shell test ending in parallel removes that one whole.
    std::string tmpl = (std::filesystem::temp_directory_path() / "torqwin-rec-XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    root_ = tmpl + "/";
  }
  void TearDown() override { platform::DeleteFolderTree(root_); }
  void write(const std::string& relative, const std::string& bytes) {
    ASSERT_TRUE(platform::WriteFileAtomically(root_ + relative, bytes));
  }
  std::string read(const std::string& relative) {
    std::string bytes;
    platform::ReadWholeFile(root_ + relative, bytes);
    return bytes;
  }
  std::string root_;
};

}  // namespace torqwin::core::testing
