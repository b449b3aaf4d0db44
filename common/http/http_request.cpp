#include <curl/curl.h>
#include <string.h>

#include <cstdio>

#include "common/http/cm_http.h"
#include "common/http/http_done.h"

namespace {

// An error page of this document type makes a transfer fail.
constexpr char kHtml2Marker[] = "-//IETF//DTD HTML 2.0//EN";

bool has_html2_marker(const char* data, size_t size) {
  return memmem(data, size, kHtml2Marker, sizeof(kHtml2Marker) - 1) != nullptr;
}

// Aborts the transfer once the process is ending.
int abort_when_ending(void*, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return CAyncHttpPrvd::instance().ending() ? 1 : 0;
}

// Options every request sets: verified TLS (libcurl's defaults, stated), no signals
// from worker threads, and an end when the process ends.
void set_common_options(CURL* curl) {
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &abort_when_ending);
}

}  // namespace

CHttpRequest::CHttpRequest(HttpRequestKind k) : kind(k), m_done(std::make_shared<CHttpDone>()) {}

CHttpRequest::~CHttpRequest() {
  if (getSink) getSink->Release();
  if (postSink) postSink->Release();
  m_done->set();
}

std::shared_ptr<CHttpDone> CHttpRequest::done_signal() { return m_done; }

int CHttpRequest::on_exit() {
  std::thread self = take_thread();
  delete this;
  CAyncHttpPrvd::instance().requestEnded(std::move(self));
  return 0;
}

size_t CHttpRequest::collect(char* data, size_t size, size_t count, void* self) {
  CHttpRequest* req = static_cast<CHttpRequest*>(self);
  size_t n = size * count;
  req->response.append(data, n);
  return has_html2_marker(data, n) ? 0 : n;
}

int CHttpRequest::threadProc() {
  cm_curl_global_init();
  int result = 0;
  switch (kind) {
    case HttpRequestKind::Get:
      perform_get();
      return 0;
    case HttpRequestKind::PostUrlEncoded:
      result = perform_post();
      break;
    case HttpRequestKind::PostForm:
      result = perform_form(false);
      break;
    case HttpRequestKind::UploadFile:
      result = perform_form(true);
      break;
  }
  if (postSink) {
    if (result == CM_HTTP_OK)
      postSink->onHttpPostComplete(url, response, tag);
    else
      postSink->onHttpPostFailed(response, tag, result);
  }
  return 0;
}

int CHttpRequest::perform_get() {
  CURL* curl = curl_easy_init();
  CURLcode code = CURLE_FAILED_INIT;
  if (curl) {
    curl_slist* headers = curl_slist_append(nullptr, "Accept-Language: zh-CN;q=0.8");
    set_common_options(curl);
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_HEADER, 0L);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &CHttpRequest::collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 60L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 10L);
    code = curl_easy_perform(curl);
    curl_easy_cleanup(curl);
    curl_slist_free_all(headers);
  }
  if (getSink) {
    if (code == CURLE_OK)
      getSink->onHttpGetComplete(url, response, static_cast<double>(response.size()));
    else
      getSink->onHttpGetFailed(url, response);
  }
  return code == CURLE_OK ? CM_HTTP_OK : CM_HTTP_FAILED;
}

int CHttpRequest::perform_post() {
  CURL* curl = curl_easy_init();
  if (!curl) return CM_HTTP_FAILED;
  curl_slist* headers = curl_slist_append(nullptr, "Content-Type:application/x-www-form-urlencoded");
  headers = curl_slist_append(headers, "X-Requested-With:XMLHttpRequest");
  set_common_options(curl);
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(curl, CURLOPT_USERAGENT, "android");
  curl_easy_setopt(curl, CURLOPT_COOKIEFILE, "cookie.info");
  curl_easy_setopt(curl, CURLOPT_COOKIEJAR, "cookie.info");
  curl_easy_setopt(curl, CURLOPT_POST, 1L);
  curl_easy_setopt(curl, CURLOPT_POSTFIELDS, payload.c_str());
  curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(payload.size()));
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &CHttpRequest::collect);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, this);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, 60L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 10L);
  CURLcode code = curl_easy_perform(curl);
  curl_easy_cleanup(curl);
  curl_slist_free_all(headers);
  switch (code) {
    case CURLE_OK: return CM_HTTP_OK;
    case CURLE_COULDNT_CONNECT:
    case CURLE_GOT_NOTHING: return CM_HTTP_NO_CONNECTION;
    case CURLE_OPERATION_TIMEDOUT: return CM_HTTP_TIMEOUT;
    default: return CM_HTTP_FAILED;
  }
}

int CHttpRequest::perform_form(bool with_file) {
  if (with_file) {
    FILE* probe = std::fopen(payload.c_str(), "rb");
    if (!probe) return CM_HTTP_NO_FILE;
    std::fclose(probe);
  }
  CURL* curl = curl_easy_init();
  if (!curl) return CM_HTTP_FAILED;
  curl_mime* form = curl_mime_init(curl);
  for (const auto& field : fields) {
    curl_mimepart* part = curl_mime_addpart(form);
    curl_mime_name(part, field.first.c_str());
    curl_mime_data(part, field.second.data(), field.second.size());
  }
  if (with_file) {
    auto custom = fields.find("CUSTOM_FIELD_NAME");
    curl_mimepart* part = curl_mime_addpart(form);
    curl_mime_name(part, custom != fields.end() ? custom->second.c_str() : "file");
    curl_mime_filedata(part, payload.c_str());
  }
  set_common_options(curl);
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_MIMEPOST, form);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &CHttpRequest::collect);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, this);
  if (!with_file) {
    curl_easy_setopt(curl, CURLOPT_HEADER, 0L);
    curl_easy_setopt(curl, CURLOPT_COOKIEFILE, "cookie.info");
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 60L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 10L);
  }
  CURLcode code = curl_easy_perform(curl);
  curl_easy_cleanup(curl);
  curl_mime_free(form);
  return code == CURLE_OK ? CM_HTTP_OK : CM_HTTP_FAILED;
}
