// The software server's answer handling on arbitrary bytes: the list answer with the names taken
// from each record (file token, local file name), or the text answer, picked by the length.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/online/online_names.h"
#include "core/online/server_api.h"

using namespace torqwin::core;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view body(reinterpret_cast<const char*>(data), size);
  if (size % 2) {
    (void)ParseSoftInfo(body);
    return 0;
  }
  for (const SoftwareRecord& record : ParseSoftList(body)) {
    (void)FileTokenOf(record.FullPathFileName);
    (void)PackageFileName(record.FullPathFileName);
    (void)IsSafeServerName(record.SoftwareCode);
  }
  return 0;
}
