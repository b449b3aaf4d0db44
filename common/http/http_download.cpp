#include <curl/curl.h>
#include <string.h>
#include <unistd.h>

#include <cstdio>

#include "common/http/cm_http.h"

namespace {

constexpr char kHtml2Marker[] = "-//IETF//DTD HTML 2.0//EN";

// What a resumed download does with the server's answer.
enum class ResumeAnswer { Append, Restart, AlreadyComplete, Refuse };

ResumeAnswer classify(long status) {
  if (status == 206) return ResumeAnswer::Append;
  if (status == 200) return ResumeAnswer::Restart;   // the whole file came back
  if (status == 416) return ResumeAnswer::AlreadyComplete;
  return ResumeAnswer::Refuse;
}

}  // namespace

CHttpDownloadReq::~CHttpDownloadReq() {
  if (context) context->Release();
  if (sink) sink->Release();
}

int CHttpDownloadReq::on_exit() {
  std::thread self = take_thread();
  delete this;
  CAyncHttpPrvd::instance().requestEnded(std::move(self));
  return 0;
}

void CHttpDownloadReq::reportProgress(int percent) {
  if (sink) sink->onHttpGetProgress(path, tag, percent);
}

// Decides, once the status of a resumed transfer is known, whether the partial file
// is continued, started again or left as it is.
bool CHttpDownloadReq::check_status(void* curl) {
  if (m_status_checked) return true;
  m_status_checked = true;
  if (m_resume_offset == 0) return true;
  long status = 0;
  curl_easy_getinfo(static_cast<CURL*>(curl), CURLINFO_RESPONSE_CODE, &status);
  switch (classify(status)) {
    case ResumeAnswer::Append:
      return true;
    case ResumeAnswer::Restart:
      std::fflush(m_file);
      if (ftruncate(fileno(m_file), 0) != 0) return false;
      m_resume_offset = 0;
      return true;
    case ResumeAnswer::AlreadyComplete:
      m_discard_body = true;
      return true;
    case ResumeAnswer::Refuse:
      return false;
  }
  return false;
}

struct WriteContext {
  CHttpDownloadReq* req;
  CURL* curl;
};

size_t CHttpDownloadReq::write_file(char* data, size_t size, size_t count, void* ctx) {
  auto* wc = static_cast<WriteContext*>(ctx);
  CHttpDownloadReq* req = wc->req;
  size_t n = size * count;
  if (!req->m_file) return 0;
  if (!req->check_status(wc->curl)) return 0;
  if (memmem(data, n, kHtml2Marker, sizeof(kHtml2Marker) - 1)) return 0;
  if (req->m_discard_body) return n;
  return std::fwrite(data, 1, n, req->m_file) == n ? n : 0;
}

int CHttpDownloadReq::progress(void* self, int64_t total, int64_t now, int64_t, int64_t) {
  CHttpDownloadReq* req = static_cast<CHttpDownloadReq*>(self);
  if (req->cancelled() || CAyncHttpPrvd::instance().ending()) return 1;
  if (!req->sink) return 0;
  if (total == 0) {
    req->sink->onHttpGetProgress(req->path, req->tag, 0);
  } else {
    double offset = static_cast<double>(req->m_resume_offset);
    double percent = (offset + static_cast<double>(now)) * 100.0 / (offset + static_cast<double>(total));
    req->sink->onHttpGetProgress(req->path, req->tag, static_cast<int>(percent));
  }
  return 0;
}

int CHttpDownloadReq::transfer() {
  cm_curl_global_init();
  CURL* curl = curl_easy_init();
  if (!curl) return CM_HTTP_LOCAL_ERROR;
  const std::string partial = path + ".tmp";
  m_file = std::fopen(partial.c_str(), "ab");
  if (!m_file) {
    curl_easy_cleanup(curl);
    return CM_HTTP_LOCAL_ERROR;
  }
  std::fseek(m_file, 0, SEEK_END);
  m_resume_offset = std::ftell(m_file);

  // No Accept-Encoding: the file must hold the resource's own bytes, and a range of
  // a compressed answer would not continue the bytes already stored.
  curl_slist* headers = nullptr;
  headers = curl_slist_append(headers, "Accept: text/html,application/xhtml+xml,application/xml;q=0.9,image/webp,*/*;q=0.8");
  headers = curl_slist_append(headers, "Connection: keep-alive");
  headers = curl_slist_append(headers, "User-Agent: cef/1.3");
  headers = curl_slist_append(headers, "Accept-Language: zh-CN,zh;q=0.8");
  // The range is asked for by hand (not CURLOPT_RESUME_FROM) so that a server that
  // answers with the whole file restarts the file instead of failing the transfer.
  if (m_resume_offset > 0)
    headers = curl_slist_append(headers, ("Range: bytes=" + std::to_string(m_resume_offset) + "-").c_str());

  WriteContext wc{this, curl};
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_HEADER, 0L);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, 1200L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 10L);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &CHttpDownloadReq::write_file);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &wc);
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &CHttpDownloadReq::progress);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, this);
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);

  CURLcode code = curl_easy_perform(curl);
  // An answer without a body still decides what happens to the partial file.
  if (code == CURLE_OK && !check_status(curl)) code = CURLE_WRITE_ERROR;
  curl_off_t length = -1;
  curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
  m_size = static_cast<double>(length);
  curl_easy_cleanup(curl);
  curl_slist_free_all(headers);
  bool closed = std::fclose(m_file) == 0;
  m_file = nullptr;

  if (code == CURLE_OK) {
    if (!closed || std::rename(partial.c_str(), path.c_str()) != 0) return CM_HTTP_LOCAL_ERROR;
    return CM_HTTP_OK;
  }
  if (code == CURLE_ABORTED_BY_CALLBACK || code == CURLE_URL_MALFORMAT) return CM_HTTP_ABORTED;
  return CM_HTTP_FAILED;
}

int CHttpDownloadReq::threadProc() {
  m_result = transfer();
  if (m_result != CM_HTTP_OK) {
    if (onFailed) onFailed(context, path, tag);
    if (sink) sink->onHttpGetFailed(path, tag);
  } else {
    if (onComplete) onComplete(context, path, tag, m_size);
    if (sink) sink->onHttpGetComplete(path, tag, m_size);
  }
  CAyncHttpPrvd::instance().removeDownloadKey(CAyncHttpPrvd::downloadKey(url, path));
  return 0;
}
