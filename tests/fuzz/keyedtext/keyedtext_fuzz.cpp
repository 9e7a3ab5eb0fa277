// Keyed text reader on arbitrary bytes, under a name that is checked (".dat") and one that is
// not; looks up the keys of the first index entries and a few others.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/vehicledata/keyed_text_file.h"

using namespace torqwin::core;
using namespace torqwin::core::vehicledata;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> file(data, data + size);
  for (const char* name : {"FUZZ_EN.dat", "DATRES_FR.DAT", "FUZZ.bin"}) {
    KeyedTextReader reader;
    if (!reader.LoadKeyedBytes(name, file)) continue;
    for (size_t i = 0; i < 8; ++i) {
      const size_t at = kKeyedHeaderSize + i * kKeyedIndexEntrySize + 8;
      if (at + kKeyedKeySize > size) break;
      reader.FindKeyedTextNarrow(KeyedTextReader::Key(data + at, kKeyedKeySize));
    }
    const uint8_t zero[kKeyedKeySize] = {};
    const uint8_t ones[kKeyedKeySize] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    reader.FindKeyedText(KeyedTextReader::Key(zero, kKeyedKeySize));
    reader.FindKeyedText(KeyedTextReader::Key(ones, kKeyedKeySize));
  }
  return 0;
}
