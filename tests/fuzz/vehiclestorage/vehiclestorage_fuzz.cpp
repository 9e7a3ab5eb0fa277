// Storage layer on arbitrary bytes. The input is a packed file when it begins like one, a
// container index (beside a small fixed container) when its length is a multiple of 128, else a
// language package; it is then opened and read through CPackFile and the keyed text reader. The
// files are held in memory (no disk access per input). The package directory and container
// record parsers are also run on the bytes directly.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/vehicledata/keyed_text_file.h"
#include "core/vehicledata/pack_file.h"

using namespace torqwin;
using namespace torqwin::core;
using namespace torqwin::core::vehicledata;

namespace {

struct Folders {
  Folders() {
    // A container of 4 KiB beside the index.
    std::vector<uint8_t> container(4096);
    for (size_t i = 0; i < container.size(); ++i) container[i] = static_cast<uint8_t>(i * 31);
    files.Put("index/DEMO0001.cab", std::move(container));
    SetMemoryFiles(&files);
    CPackFile::SetStorageLanguage("EN");
  }
  MemoryFiles files;
  const std::string package = "package/" + PackageFileName("DATAEN");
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

  FindInPackageDirectory(std::span(data, size), "FREEZE_EN.dat");
  if (size >= 128) ParseContainerRecord(std::span(data, 128));

  // One role per input; the input is the only file of its folder.
  const int role = (size >= 38 && std::memcmp(data, "{560AA02F", 9) == 0) ? 2 : (size % 128 == 0 ? 1 : 0);
  const std::string path = role == 0 ? folders.package : role == 1 ? "index/0000_EN.cab" : "packed/DATA.BIN";
  folders.files.Put(path, std::vector<uint8_t>(data, data + size));
  switch (role) {
    case 0: readThrough("package/FREEZE_EN.dat", false); break;
    case 1: readThrough("index/SENSOR_EN.dat", true); break;
    default: readThrough("packed/DATA.BIN", false);
  }
  folders.files.Remove(path);
  return 0;
}
