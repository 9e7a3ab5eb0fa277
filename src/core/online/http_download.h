// One file transfer from the download server into a local file (download worker thread).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "core/online/server_api.h"

namespace torqwin::core {

enum class TransferResult { Failed = 0, Done, Stopped };

// Called during the transfer with the bytes received and the total (0 while unknown). Returning
// false ends the transfer at once (the stop flag of the pipeline).
using TransferProgress = std::function<bool(int64_t done, int64_t total)>;

struct TransferLimits {
  int64_t maxBytes = int64_t{4} << 30;  // a larger file fails
};

// The address of a server path on the download server: origin + download path + path, every "\"
// made "/", unsafe bytes percent-encoded.
std::string DownloadAddress(const ServerConfig& config, std::string_view mainPath, std::string_view fileName);

// GETs `url` into `path` + ".part" and renames it to `path` only when the whole body arrived with
// status 200. A failed or stopped transfer leaves neither file. `error` says why it failed.
TransferResult DownloadToFile(const ServerConfig& config, const std::string& url, const std::string& path,
                              const TransferProgress& progress, std::string* error = nullptr,
                              TransferLimits limits = {});

}  // namespace torqwin::core
