// A throw-away program folder with a "SysString" folder for language-file tests.
#pragma once

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/texts/language_file.h"
#include "platform/paths.h"

namespace texttest {

namespace fs = std::filesystem;

// The object owns the folder on disk: it starts empty and is deleted by the destructor, so keep
// the object alive while its files are in use.
class ProgramFolder {
 public:
  explicit ProgramFolder(const std::string& tag) {
    // The process id separates test programs that run at the same time; within one program, each
    // live folder needs its own tag.
    root_ = fs::temp_directory_path() / ("h1-texts-" + std::to_string(::getpid()) + "-" + tag);
    fs::remove_all(root_);
    fs::create_directories(root_);
  }
  ~ProgramFolder() { fs::remove_all(root_); }
  std::string path() const { return root_.string() + "/"; }
  fs::path root() const { return root_; }

  // ASSERT_TRUE leaves only this function, so after a failed write the calling test carries on.
  void writeRaw(const std::string& fileName, const std::string& bytes) const {
    fs::create_directories(root_ / "SysString");
    ASSERT_TRUE(torqwin::platform::WriteFileAtomically((root_ / "SysString" / fileName).string(), bytes));
  }
  void writeTexts(const std::string& fileName,
                  const std::vector<torqwin::core::TAG_STRING_RESOURCE_ITEM>& items) const {
    const auto bytes = torqwin::core::EncodeLanguageFile(items);
    ASSERT_TRUE(bytes);
    writeRaw(fileName, *bytes);
  }

 private:
  fs::path root_;
};

// Shifting gives low byte first on any host: 0x01020304 becomes 04 03 02 01. The brace list keeps
// zero bytes.
inline std::string le32(uint32_t v) {
  return {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16), static_cast<char>(v >> 24)};
}
inline std::string le16(uint16_t v) { return {static_cast<char>(v), static_cast<char>(v >> 8)}; }

}  // namespace texttest
