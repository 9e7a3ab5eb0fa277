#include "core/log/comm_log.h"

#include <cstdio>
#include <filesystem>
#include <mutex>

#include "platform/paths.h"

namespace torqwin::core {
namespace {

// Serialises the open-append-close sequence of every thread that logs.
std::mutex g_logMutex;

// Copies `name` to `copyName` in the program folder, uploads the copy and deletes it. A copy
// left over from an earlier submission in the same minute is uploaded and deleted all the same.
void ArchiveOne(ILogUploader& uploader, const char* name, const std::string& copyName) {
  const std::string source = platform::ResolvePath(name);
  if (!platform::FileExists(source)) return;
  const std::string copy = platform::ResolvePath(copyName);
  std::error_code ec;
  std::filesystem::copy_file(source, copy, std::filesystem::copy_options::none, ec);
  if (!platform::FileExists(copy)) return;
  uploader.Upload(copy, std::filesystem::path(copy).filename().string());
  std::filesystem::remove(copy, ec);
}

}  // namespace

std::string FormatLocalTime(std::time_t when, const char* format) {
  std::tm tm{};
#ifdef _WIN32
  if (::localtime_s(&tm, &when) != 0) return {};
#else
  if (!::localtime_r(&when, &tm)) return {};
#endif
  char buf[64];
  const size_t n = std::strftime(buf, sizeof buf, format, &tm);
  return std::string(buf, n);
}

void WriteCommLog(std::string_view message) { WriteCommLog(message, std::time(nullptr)); }

void WriteCommLog(std::string_view message, std::time_t when) {
  std::string entry = "\r\n" + FormatLocalTime(when, "%Y%m%d-%H:%M:%S") + "\t";
  entry.append(message);

  std::lock_guard lock(g_logMutex);
  const std::string path = platform::ResolvePath("Commlog.dat");
  // "ab": created when missing, never truncated, every write goes to the end.
  std::FILE* f = std::fopen(path.c_str(), "ab");
  if (!f) return;
  std::fwrite(entry.data(), 1, entry.size(), f);
  std::fclose(f);
}

void ArchiveLogsForUpload(ILogUploader& uploader) { ArchiveLogsForUpload(uploader, std::time(nullptr)); }

void ArchiveLogsForUpload(ILogUploader& uploader, std::time_t when) {
  const std::string stamp = FormatLocalTime(when, "%Y%m%d%H%M");
  ArchiveOne(uploader, "commlog.dat", "commlog" + stamp + ".dat");
  ArchiveOne(uploader, "link.log", "link" + stamp + ".log");
}

}  // namespace torqwin::core
