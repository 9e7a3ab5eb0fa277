// The recording file reader on arbitrary bytes: a file read back is written again and must read
// back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/recordings/recording_file.h"

using namespace torqwin::core;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CDSRecord record;
  if (!record.Decode(std::string_view(reinterpret_cast<const char*>(data), size))) return 0;
  for (size_t f = 0; f < record.FrameCount() && f < 4; ++f) {
    for (size_t c = 0; c < record.ChannelCount(); ++c) (void)record.Value(f, c);
  }
  CDSRecord again;
  if (!again.Decode(record.Encode()) || again.ValueCount() != record.ValueCount() ||
      again.ChannelCount() != record.ChannelCount())
    std::abort();
  return 0;
}
