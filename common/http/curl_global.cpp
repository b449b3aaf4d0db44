#include <curl/curl.h>

#include <mutex>

#include "common/http/cm_http.h"

// libcurl's global state is not thread-safe to set up, so it is made once for the
// whole process and kept until the process ends.
void cm_curl_global_init() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_ALL); });
}
