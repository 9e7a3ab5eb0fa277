// The recordings index reader on arbitrary bytes: the whole 1024-byte records are decoded and
// written again; once written, a record reads back as it was written, and writing what was read
// gives the same bytes. Records are decoded one by one, each on its own: the first two (a short
// input gives one, read as zero bytes past its end) reach every path, so later ones are left.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/recordings/recording_index.h"

using namespace torqwin::core;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  constexpr size_t kRecordsRead = 2;
  for (size_t at = 0; at < kRecordsRead * kIndexRecordSize && (at + kIndexRecordSize <= bytes.size() || at == 0);
       at += kIndexRecordSize) {
    const RecordingInfo info = DecodeRecordingInfo(bytes.substr(at, kIndexRecordSize));
    (void)IsPlainFileName(info.fileName);
    const std::string record = EncodeRecordingInfo(info);
    if (record.size() != kIndexRecordSize) std::abort();
    if (EncodeRecordingInfo(DecodeRecordingInfo(record)) != record) std::abort();
    if (at + kIndexRecordSize > bytes.size()) break;
  }
  return 0;
}
