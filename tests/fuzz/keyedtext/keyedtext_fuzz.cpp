// Keyed text reader on arbitrary bytes, under a name that is checked (".dat", two languages) or
// one that is not, picked by the input's length; looks up the keys of the first index entries and
// a few others. The reader takes the bytes from memory (no file).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/vehicledata/keyed_text_file.h"

using namespace torqwin::core;
using namespace torqwin::core::vehicledata;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const char* const kNames[] = {"FUZZ_EN.dat", "DATRES_FR.DAT", "FUZZ.bin"};
  KeyedTextReader reader;
  if (!reader.LoadKeyedBytes(kNames[size % 3], std::vector<uint8_t>(data, data + size))) return 0;
  for (size_t i = 0; i < 8; ++i) {
    const size_t at = kKeyedHeaderSize + i * kKeyedIndexEntrySize + 8;
    if (at + kKeyedKeySize > size) break;
    reader.FindKeyedTextNarrow(KeyedTextReader::Key(data + at, kKeyedKeySize));
  }
  const uint8_t zero[kKeyedKeySize] = {};
  const uint8_t ones[kKeyedKeySize] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  reader.FindKeyedText(KeyedTextReader::Key(zero, kKeyedKeySize));
  reader.FindKeyedText(KeyedTextReader::Key(ones, kKeyedKeySize));
  return 0;
}
