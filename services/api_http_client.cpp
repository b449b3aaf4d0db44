#include "services/api_http_client.h"

#include <curl/curl.h>
#include <unistd.h>

#include "common/http/cm_http.h"

ApiHttpClient::ApiHttpClient() {
  cm_curl_global_init();
  m_curl = curl_easy_init();
  if (m_curl) {
    curl_easy_setopt(m_curl, CURLOPT_WRITEFUNCTION, &ApiHttpClient::collect);
    curl_easy_setopt(m_curl, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(m_curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(m_curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(m_curl, CURLOPT_SSL_VERIFYHOST, 2L);
  }
}

ApiHttpClient::~ApiHttpClient() {
  if (m_headers) curl_slist_free_all(m_headers);
  if (m_curl) curl_easy_cleanup(m_curl);
  if (m_file) std::fclose(m_file);
}

bool ApiHttpClient::check(int code) {
  m_last = code;
  return code == CURLE_OK;
}

bool ApiHttpClient::setPort(int port) {
  if (port == m_port) return true;
  m_port = port;
  return check(curl_easy_setopt(m_curl, CURLOPT_PORT, static_cast<long>(port)));
}

bool ApiHttpClient::setTimeout(long seconds) {
  if (seconds < 0) return false;
  return check(curl_easy_setopt(m_curl, CURLOPT_TIMEOUT, seconds));
}

bool ApiHttpClient::setConnectTimeout(long seconds) {
  if (seconds < 0) return false;
  return check(curl_easy_setopt(m_curl, CURLOPT_CONNECTTIMEOUT, seconds));
}

bool ApiHttpClient::setUserAgent(const char* agent) {
  if (!agent || !*agent) return false;
  return check(curl_easy_setopt(m_curl, CURLOPT_USERAGENT, agent));
}

bool ApiHttpClient::setResumeFrom(long offset) {
  return check(curl_easy_setopt(m_curl, CURLOPT_RESUME_FROM, offset));
}

bool ApiHttpClient::setResumeFromLarge(int64_t offset) {
  return check(curl_easy_setopt(m_curl, CURLOPT_RESUME_FROM_LARGE, static_cast<curl_off_t>(offset)));
}

bool ApiHttpClient::addHeader(const std::string& name, const std::string& value) {
  curl_slist* list = curl_slist_append(m_headers, (name + ": " + value).c_str());
  if (!list) return false;
  m_headers = list;
  return check(curl_easy_setopt(m_curl, CURLOPT_HTTPHEADER, m_headers));
}

bool ApiHttpClient::setCookie(const std::string& cookie) {
  return check(curl_easy_setopt(m_curl, CURLOPT_COOKIE, cookie.c_str()));
}

bool ApiHttpClient::setCookieFile(const std::string& path) {
  return check(curl_easy_setopt(m_curl, CURLOPT_COOKIEFILE, path.c_str()));
}

void ApiHttpClient::setProgress(ProgressFn fn, void* context) {
  m_progress = fn;
  m_progress_context = context;
}

size_t ApiHttpClient::collect(char* data, size_t size, size_t count, void* self) {
  ApiHttpClient* client = static_cast<ApiHttpClient*>(self);
  size_t n = size * count;
  switch (client->m_mode) {
    case Post:
    case Get:
      client->m_response.append(data, n);
      return n;
    case ToFile:
      if (!client->m_file) return 0;
      return std::fwrite(data, 1, n, client->m_file) == n ? n : 0;
    default:
      return 0;
  }
}

int ApiHttpClient::forward_progress(void* self, int64_t total, int64_t now, int64_t, int64_t) {
  ApiHttpClient* client = static_cast<ApiHttpClient*>(self);
  if (client->m_progress)
    client->m_progress(client->m_progress_context, static_cast<double>(total), static_cast<double>(now));
  return 0;
}

bool ApiHttpClient::perform(Mode mode) {
  m_mode = mode;
  m_response.clear();
  return check(curl_easy_perform(m_curl));
}

bool ApiHttpClient::get(const std::string& url) {
  if (!m_curl) return check(CURLE_FAILED_INIT);
  curl_easy_setopt(m_curl, CURLOPT_HTTPGET, 1L);
  curl_easy_setopt(m_curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(m_curl, CURLOPT_FOLLOWLOCATION, 1L);
  return perform(Get);
}

bool ApiHttpClient::post(const std::string& url, const std::string& body) {
  return post(url, body.c_str(), static_cast<long>(body.size()));
}

bool ApiHttpClient::post(const std::string& url, const char* body, long size) {
  if (!m_curl) return check(CURLE_FAILED_INIT);
  curl_easy_setopt(m_curl, CURLOPT_POST, 1L);
  curl_easy_setopt(m_curl, CURLOPT_POSTFIELDS, body);
  curl_easy_setopt(m_curl, CURLOPT_POSTFIELDSIZE, size);
  curl_easy_setopt(m_curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(m_curl, CURLOPT_FOLLOWLOCATION, 1L);
  return perform(Post);
}

bool ApiHttpClient::upload(const std::string& url,
                           const std::vector<std::pair<std::string, std::string>>& parts) {
  if (!m_curl) return check(CURLE_FAILED_INIT);
  curl_mime* form = curl_mime_init(m_curl);
  for (const auto& p : parts) {
    curl_mimepart* part = curl_mime_addpart(form);
    curl_mime_name(part, p.first.c_str());
    if (p.first == "file")
      curl_mime_filedata(part, p.second.c_str());
    else
      curl_mime_data(part, p.second.data(), p.second.size());
  }
  curl_easy_setopt(m_curl, CURLOPT_MIMEPOST, form);
  curl_easy_setopt(m_curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(m_curl, CURLOPT_FOLLOWLOCATION, 1L);
  bool ok = perform(Post);
  curl_easy_setopt(m_curl, CURLOPT_MIMEPOST, nullptr);
  curl_mime_free(form);
  return ok;
}

bool ApiHttpClient::download(const std::string& url, const std::string& file) {
  if (!m_curl) return check(CURLE_FAILED_INIT);
  curl_easy_setopt(m_curl, CURLOPT_URL, url.c_str());
  ::unlink(file.c_str());
  if (m_file) std::fclose(m_file);
  m_file = std::fopen(file.c_str(), "wb");
  if (!m_file) return false;
  curl_easy_setopt(m_curl, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(m_curl, CURLOPT_XFERINFOFUNCTION, &ApiHttpClient::forward_progress);
  curl_easy_setopt(m_curl, CURLOPT_XFERINFODATA, this);
  bool ok = perform(ToFile);
  std::fclose(m_file);
  m_file = nullptr;
  return ok;
}

std::string ApiHttpClient::errorText() const {
  return curl_easy_strerror(static_cast<CURLcode>(m_last));
}
