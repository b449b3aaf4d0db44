#include <chrono>
#include <cstdlib>
#include <iostream>

#include "common/cm_crypto.h"
#include "common/http/cm_http.h"
#include "common/http/http_done.h"

namespace {
// Built before main, as the suite's programs expect the provider to exist from the
// start.
struct EarlyProvider {
  EarlyProvider() { CAyncHttpPrvd::instance(); }
} early_provider;

void finish_at_exit() { CAyncHttpPrvd::instance().finishAll(); }

// libcurl and OpenSSL register their own clean-up at exit when they are first set up;
// registered after that, the provider's ending runs before theirs.
void finish_before_libraries_at_exit() {
  static std::once_flag once;
  std::call_once(once, [] {
    cm_curl_global_init();
    cm_crypto_init();
    std::atexit(finish_at_exit);
  });
}
}  // namespace

CAyncHttpPrvd& CAyncHttpPrvd::instance() {
  // Never destroyed: the ending at exit still needs it.
  static CAyncHttpPrvd* provider = new CAyncHttpPrvd();
  return *provider;
}

bool CAyncHttpPrvd::launch(CCmThread* req) {
  finish_before_libraries_at_exit();
  join_ended();
  {
    std::lock_guard<std::mutex> lock(m_threads_mutex);
    ++m_running;
  }
  if (req->create()) return true;
  std::lock_guard<std::mutex> lock(m_threads_mutex);
  --m_running;
  m_threads_cv.notify_all();
  return false;
}

void CAyncHttpPrvd::join_ended() {
  std::vector<std::thread> ended;
  {
    std::lock_guard<std::mutex> lock(m_threads_mutex);
    ended.swap(m_ended);
  }
  // Each has left its request and only returns from its thread function.
  for (std::thread& t : ended)
    if (t.joinable()) t.join();
}

void CAyncHttpPrvd::requestEnded(std::thread self) {
  std::lock_guard<std::mutex> lock(m_threads_mutex);
  m_ended.push_back(std::move(self));
  --m_running;
  m_threads_cv.notify_all();
}

void CAyncHttpPrvd::finishAll(uint32_t limit_ms) {
  m_ending = true;
  bool all_ended;
  {
    std::unique_lock<std::mutex> lock(m_threads_mutex);
    all_ended = m_threads_cv.wait_for(lock, std::chrono::milliseconds(limit_ms), [this] { return m_running == 0; });
  }
  join_ended();
  // A sink that never returns keeps its request's thread: it is left to the end of
  // the process rather than hanging it.
  if (!all_ended) std::cerr << "http: requests still running at exit were left" << std::endl;
}

int CAyncHttpPrvd::start(CHttpRequest* req) {
  if (!CAyncHttpPrvd::instance().launch(req)) {
    // The thread never ran, so the request is still ours to destroy; the sink learns
    // of the failure like of any other.
    if (req->postSink) req->postSink->onHttpPostFailed(req->response, req->tag, CM_HTTP_FAILED);
    if (req->getSink) req->getSink->onHttpGetFailed(req->url, req->response);
    delete req;
  }
  return 0;
}

int CAyncHttpPrvd::get(const std::string& url, IHttpRequest_Get_Sink* sink) {
  auto* req = new CHttpRequest(HttpRequestKind::Get);
  req->url = url;
  if (sink) sink->AddRef();
  req->getSink = sink;
  return start(req);
}

int CAyncHttpPrvd::post(const std::string& url, const std::string& body, const std::string& tag,
                        IHttpRequest_Post_Sink* sink) {
  auto* req = new CHttpRequest(HttpRequestKind::PostUrlEncoded);
  req->url = url;
  req->payload = body;
  req->tag = tag;
  if (sink) sink->AddRef();
  req->postSink = sink;
  return start(req);
}

int CAyncHttpPrvd::postForm(const std::string& url, HttpFieldMap& fields,
                            IHttpRequest_Post_Sink* sink) {
  auto* req = new CHttpRequest(HttpRequestKind::PostForm);
  req->url = url;
  req->fields = std::move(fields);
  fields.clear();
  if (sink) sink->AddRef();
  req->postSink = sink;
  return start(req);
}

int CAyncHttpPrvd::uploadFile(const std::string& url, const std::string& path,
                              const HttpFieldMap& fields, IHttpRequest_Post_Sink* sink, bool wait,
                              uint32_t wait_limit_ms) {
  auto* req = new CHttpRequest(HttpRequestKind::UploadFile);
  req->url = url;
  req->payload = path;
  req->fields = fields;
  if (sink) sink->AddRef();
  req->postSink = sink;
  // Taken before the thread starts: the request may be gone before the wait begins.
  std::shared_ptr<CHttpDone> done = req->done_signal();
  start(req);
  if (wait) done->wait(wait_limit_ms);
  return 0;
}

std::string CAyncHttpPrvd::downloadKey(const std::string& url, const std::string& path) {
  std::string key;
  cm_text_digest(key, url + path, "md5");
  return key;
}

bool CAyncHttpPrvd::tryAddDownloadKey(const std::string& key) {
  T120_Lock lock(m_lock);
  return m_downloads.insert(key).second;
}

bool CAyncHttpPrvd::hasDownloadKey(const std::string& key) {
  T120_Lock lock(m_lock);
  return m_downloads.count(key) != 0;
}

void CAyncHttpPrvd::addDownloadKey(const std::string& key) {
  T120_Lock lock(m_lock);
  m_downloads.insert(key);
}

void CAyncHttpPrvd::removeDownloadKey(const std::string& key) {
  T120_Lock lock(m_lock);
  m_downloads.erase(key);
}

// Accepts or refuses a prepared download; a refused one is destroyed here.
CHttpDownloadReq* CAyncHttpPrvd::begin_download(CHttpDownloadReq* req, IHttpRequest_Get_Sink* sink) {
  const std::string key = downloadKey(req->url, req->path);
  if (!tryAddDownloadKey(key)) {
    delete req;
    return nullptr;
  }
  if (sink) sink->AddRef();
  req->sink = sink;
  if (!launch(req)) {
    if (req->onFailed) req->onFailed(req->context, req->path, req->tag);
    if (sink) sink->onHttpGetFailed(req->path, req->tag);
    removeDownloadKey(key);
    delete req;
    return nullptr;
  }
  return req;
}

int CAyncHttpPrvd::download(const std::string& url, const std::string& path, const std::string& tag,
                            HttpDownloadCompleteFn onComplete, HttpDownloadFailedFn onFailed,
                            CReferenceControl* context) {
  auto* req = new CHttpDownloadReq();
  req->url = url;
  req->path = path;
  req->tag = tag;
  req->onComplete = onComplete;
  req->onFailed = onFailed;
  if (context) context->AddRef();
  req->context = context;
  begin_download(req, nullptr);
  return 0;
}

int CAyncHttpPrvd::download(const std::string& url, const std::string& path, const std::string& tag,
                            IHttpRequest_Get_Sink* sink) {
  return startDownload(url, path, tag, sink) ? 0 : CM_HTTP_NO_FILE;
}

CHttpDownloadReq* CAyncHttpPrvd::startDownload(const std::string& url, const std::string& path,
                                               const std::string& tag, IHttpRequest_Get_Sink* sink) {
  auto* req = new CHttpDownloadReq();
  req->url = url;
  req->path = path;
  req->tag = tag;
  return begin_download(req, sink);
}
