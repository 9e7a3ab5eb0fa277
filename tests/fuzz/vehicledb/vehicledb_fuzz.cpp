// Vehicle database reader on arbitrary bytes: the file as given, and the same file with its
// header fields (count and key length) taken from the input's last bytes and enciphered again,
// so that mutations reach the fields behind the cipher. The index is read into memory or looked
// up in the file, picked by the input's length; lookups by key and the reading of entries in index
// order.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/vehicledata/vehicle_data_crypto.h"
#include "core/vehicledata/vehicle_db_file.h"

using namespace torqwin::core;
using namespace torqwin::core::vehicledata;

namespace {

void exercise(const std::vector<uint8_t>& file, bool indexInMemory) {
  VehicleDbFile::Options options;
  options.indexInMemory = indexInMemory;
  VehicleDbFile db(options);
  if (!db.OpenBytes(file)) return;
  const size_t k = db.Header().keyLength;
  // Keys of the first index entries, one key that is surely absent, and a key of another length.
  // Entries are read each on its own: a few reach every path, more only cost time.
  for (size_t i = 0; i < 4; ++i) {
    const size_t at = kDbHeaderSize + i * (k + 4);
    if (at + k > file.size()) break;
    db.Lookup(std::span(file.data() + at, k));
  }
  const std::vector<uint8_t> absent(k, 0xFF);
  db.Lookup(absent);
  db.Lookup(std::vector<uint8_t>(k + 1, 0));
  // The whole-table reading of the trouble-code lookup: entries in order (each is read on its
  // own, so the first few reach every path), the last, and one past the count.
  for (uint32_t i = 0; i < db.EntryCount() && i < 4; ++i) db.EntryAt(i);
  if (db.EntryCount() > 0) db.EntryAt(db.EntryCount() - 1);
  db.EntryAt(db.EntryCount());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const bool indexInMemory = size % 2 == 0;
  std::vector<uint8_t> file(data, data + size);
  exercise(file, indexInMemory);
  if (size >= kDbHeaderSize + 5) {
    std::array<uint8_t, kDbHeaderSize> header;
    std::copy_n(file.begin(), kDbHeaderSize, header.begin());
    if (DecipherDbHeader(header) && header[0] == 'Q' && header[1] == 'V') {
      header[6] = static_cast<uint8_t>(data[size - 5] % 16);
      std::copy_n(data + size - 4, 4, header.begin() + 12);
      EncipherDbHeader(header);
      std::copy(header.begin(), header.end(), file.begin());
      exercise(file, indexInMemory);
    }
  }
  return 0;
}
