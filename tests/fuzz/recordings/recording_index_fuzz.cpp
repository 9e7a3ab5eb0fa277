// The recordings index reader on arbitrary bytes: every whole 1024-byte record is decoded and
// written again; once written, a record reads back as it was written.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/recordings/recording_index.h"

using namespace torqwin::core;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  for (size_t at = 0; at + kIndexRecordSize <= bytes.size() || at == 0; at += kIndexRecordSize) {
    const RecordingInfo info = DecodeRecordingInfo(bytes.substr(at, kIndexRecordSize));
    (void)IsPlainFileName(info.fileName);
    const std::string record = EncodeRecordingInfo(info);
    if (record.size() != kIndexRecordSize) std::abort();
    const RecordingInfo written = DecodeRecordingInfo(record);
    if (DecodeRecordingInfo(EncodeRecordingInfo(written)) != written) std::abort();
    if (at + kIndexRecordSize > bytes.size()) break;
  }
  return 0;
}
