#include "common/cm_crypto.h"
#include "common/http/cm_http.h"
#include "common/http/http_done.h"

namespace {
// Built before main, as the suite's programs expect the provider to exist from the
// start.
struct EarlyProvider {
  EarlyProvider() { CAyncHttpPrvd::instance(); }
} early_provider;
}  // namespace

CAyncHttpPrvd& CAyncHttpPrvd::instance() {
  // Never destroyed: request threads still running at exit may remove their keys.
  static CAyncHttpPrvd* provider = new CAyncHttpPrvd();
  return *provider;
}

int CAyncHttpPrvd::start(CHttpRequest* req) {
  if (!req->create()) {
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
  if (!req->create()) {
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
