// libcurl settings shared by the query calls and the downloads (internal to the online library).
#pragma once

#include <curl/curl.h>

#include "core/online/server_api.h"

namespace torqwin::core::online_detail {

// curl_global_init once per process, from whichever thread comes first.
void EnsureCurlInitialised();

// Options every request of the online services gets: only http and https, at most three
// redirects and none from https to http, the connect time-out, no signals (worker threads), the
// system's proxy settings from the environment.
void ApplyCommonOptions(CURL* curl, const ServerConfig& config);

}  // namespace torqwin::core::online_detail
