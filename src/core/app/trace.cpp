#include "core/app/trace.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace torqwin::core {

void Trace(std::string_view line) {
  static const char* path = std::getenv("TORQWIN_TRACE");
  if (path == nullptr || *path == '\0') return;
  static std::mutex mutex;
  std::lock_guard lock(mutex);
  // Opened for each line so that the file is complete whenever a reader looks at it.
  if (std::FILE* f = std::fopen(path, "a")) {
    std::fwrite(line.data(), 1, line.size(), f);
    std::fputc('\n', f);
    std::fclose(f);
  }
}

}  // namespace torqwin::core
