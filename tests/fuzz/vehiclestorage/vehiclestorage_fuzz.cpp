// Storage layer on arbitrary bytes. The input is written as a packed file when it begins like
// one, as a container index (beside a small fixed container) when its length is a multiple of
// 128, else as a language package; then it is opened and read through CPackFile. The package directory and
// container record parsers are also run on the bytes directly.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/vehicledata/keyed_text_file.h"
#include "core/vehicledata/pack_file.h"
#include "platform/paths.h"

using namespace torqwin;
using namespace torqwin::core;
using namespace torqwin::core::vehicledata;

namespace {

struct Folders {
  Folders() {
    // A memory-backed folder where there is one: every input is written to a file.
    std::string tmpl = platform::DirectoryExists("/dev/shm") ? "/dev/shm/" : platform::GetTempFolder();
    platform::CreateFolderPath(tmpl);
    tmpl += "vdfuzz-XXXXXX";
    if (::mkdtemp(tmpl.data())) root = tmpl + "/";
    for (const char* sub : {"package/", "index/", "packed/"}) platform::CreateFolderPath(root + sub);
    // A container of 4 KiB beside the index.
    std::vector<char> container(4096);
    for (size_t i = 0; i < container.size(); ++i) container[i] = static_cast<char>(i * 31);
    writeFile(root + "index/DEMO0001.cab", container.data(), container.size());
    CPackFile::SetStorageLanguage("EN");
  }
  ~Folders() {
    if (!root.empty()) platform::DeleteFolderTree(root);
  }
  static void writeFile(const std::string& path, const void* data, size_t size) {
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
      if (size) std::fwrite(data, 1, size, f);
      std::fclose(f);
    }
  }
  std::string root;
};

void readThrough(const std::string& path, bool allowIndex) {
  CPackFile file;
  if (!file.Open(path, allowIndex)) return;
  std::vector<uint8_t> buffer(static_cast<size_t>(std::min<uint64_t>(file.Size(), 1 << 16)));
  file.Read(buffer.data(), buffer.size());
  if (file.Seek(file.Size() / 3)) file.Read(buffer.data(), std::min<size_t>(buffer.size(), 40));
  if (file.Seek(file.Size() / 3 + 1)) file.Read(buffer.data(), std::min<size_t>(buffer.size(), 40));
  KeyedTextReader reader;
  if (reader.LoadKeyedFile(path)) {
    const uint8_t key[6] = {0, 3, 0, 0, 0, 1};
    reader.FindKeyedText(KeyedTextReader::Key(key, 6));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Folders folders;
  if (folders.root.empty()) return 0;

  FindInPackageDirectory(std::span(data, size), "FREEZE_EN.dat");
  if (size >= 128) ParseContainerRecord(std::span(data, 128));

  // One role per input, so each costs one file write.
  const int role = (size >= 38 && std::memcmp(data, "{560AA02F", 9) == 0) ? 2 : (size % 128 == 0 ? 1 : 0);
  switch (role) {
    case 0:
      Folders::writeFile(folders.root + "package/" + PackageFileName("DATAEN"), data, size);
      readThrough(folders.root + "package/FREEZE_EN.dat", false);
      break;
    case 1:
      Folders::writeFile(folders.root + "index/0000_EN.cab", data, size);
      readThrough(folders.root + "index/SENSOR_EN.dat", true);
      break;
    default:
      Folders::writeFile(folders.root + "packed/DATA.BIN", data, size);
      readThrough(folders.root + "packed/DATA.BIN", false);
  }
  return 0;
}
