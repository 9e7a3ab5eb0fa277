// The recordings index reader on arbitrary bytes: a 1024-byte record is decoded and written
// again; once written, a record reads back as it was written, and writing what was read gives the
// same bytes. Records are decoded one by one, each on its own, so one record per input (the first;
// a short input is read as zero bytes past its end) reaches every path of the decoder.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/recordings/recording_index.h"

using namespace torqwin::core;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const RecordingInfo info = DecodeRecordingInfo(bytes.substr(0, kIndexRecordSize));
  (void)IsPlainFileName(info.fileName);
  const std::string record = EncodeRecordingInfo(info);
  if (record.size() != kIndexRecordSize) std::abort();
  if (EncodeRecordingInfo(DecodeRecordingInfo(record)) != record) std::abort();
  return 0;
}
