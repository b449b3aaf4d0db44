#include "services/http_request_tool.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

#include "logging/clog.h"
#include "platform/thread.h"
#include "services/api_http_client.h"

namespace {

const char kUserAgent[] =
    "Mozilla/5.0 (Windows NT 6.1; WOW64) AppleWebKit/537.36 (KHTML, like Gecko) "
    "Chrome/46.0.2490.86 Safari/537.36";
constexpr int kMaxWakeUps = 10240;
constexpr long kUploadConnectSeconds = 10;
constexpr long kUploadTotalSeconds = 120;

void add_signed_headers(ApiHttpClient& client, const ApiSignedRequest& record) {
  client.setUserAgent(kUserAgent);
  client.addHeader("S-Auth-Nonce", record.headers.nonce);
  client.addHeader("S-Auth-Version", record.headers.version);
  client.addHeader("S-Auth-Timestamp", record.headers.timestamp);
  client.addHeader("S-Auth-GroupId", record.headers.groupId);
  client.addHeader("S-Auth-Stage", record.headers.stage);
  client.addHeader("S-Auth-AppId", record.headers.appId);
  client.addHeader("Content-Type", record.headers.contentType);
  client.addHeader("S-Auth-Signature", record.headers.signature);
  client.setTimeout(10);
}

// Kinds 0, 2 and 3 answer synchronously; the text is the worker's.
void reply_text(const ApiRequest& request, bool ok, const std::string& response) {
  if (!request.hwnd) return;
  if (ok)
    request.hwnd->send(request.message, 1, reinterpret_cast<platform::LParam>(response.c_str()));
  else
    request.hwnd->send(request.message, 0, 0);
}

}  // namespace

// State shared by the tool and its worker, so that a worker still inside a transfer
// when the tool goes away never touches freed memory.
struct CHttpRequestTool::Shared {
  ApiConfig config;
  Transport transport;
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<ApiRequest*> queue;
  int wake_ups = 1;  // lets the worker pass its first wait at once
  bool running = true;
  bool finished = false;

  ~Shared() {
    for (ApiRequest* r : queue) delete r;
  }
};

CHttpRequestTool& CHttpRequestTool::instance() {
  static CHttpRequestTool tool([] {
    ApiConfig config;
    config.load();
    return config;
  }());
  return tool;
}

CHttpRequestTool::CHttpRequestTool(const ApiConfig& config, const Transport& transport)
    : m_shared(std::make_shared<Shared>()) {
  m_shared->config = config;
  m_shared->transport = transport;
  m_thread = platform::start_thread(&CHttpRequestTool::worker, m_shared);
}

CHttpRequestTool::~CHttpRequestTool() {
  bool finished;
  {
    std::unique_lock<std::mutex> lock(m_shared->mutex);
    m_shared->running = false;
    if (m_shared->wake_ups < kMaxWakeUps) ++m_shared->wake_ups;
    m_shared->wake.notify_all();
    finished = m_shared->wake.wait_for(lock, std::chrono::milliseconds(1000),
                                       [this] { return m_shared->finished; });
  }
  // A worker still inside a transfer is let go; it holds its own share of the state
  // and ends after that transfer.
  if (finished)
    m_thread.join();
  else
    m_thread.detach();
}

void CHttpRequestTool::enqueue(ApiRequest* request) {
  if (!request) return;
  std::lock_guard<std::mutex> lock(m_shared->mutex);
  m_shared->queue.push_back(request);
  // Past the limit the request stays queued and is taken at a later wake-up.
  if (m_shared->wake_ups < kMaxWakeUps) ++m_shared->wake_ups;
  m_shared->wake.notify_all();
}

void CHttpRequestTool::worker(std::shared_ptr<Shared> shared) {
  for (;;) {
    ApiRequest* request = nullptr;
    {
      std::unique_lock<std::mutex> lock(shared->mutex);
      if (!shared->running) break;
      shared->wake.wait(lock, [&] { return shared->wake_ups > 0; });
      --shared->wake_ups;
      if (!shared->queue.empty()) {
        request = shared->queue.front();
        shared->queue.pop_front();
      }
    }
    if (request) {
      perform(shared->config, shared->transport, *request);
      delete request;
    }
  }
  std::lock_guard<std::mutex> lock(shared->mutex);
  shared->finished = true;
  shared->wake.notify_all();
}

void CHttpRequestTool::perform(const ApiConfig& config, const Transport& transport, ApiRequest& request) {
  ApiHttpClient client;
  switch (request.kind) {
    case SignedGet: {
      ApiSignedRequest record;
      record.scheme = transport.scheme;
      record.port = transport.port;
      record.path = request.path;
      record.getParams = request.params;
      config.sign(record);
      add_signed_headers(client, record);
      std::string address = record.url;
      if (!request.params.empty()) address += "?" + api_join_params(request.params);
      bool ok = client.get(address);
      if (!ok) gLog.error("Request Prepare error-------->>%s", client.errorText().c_str());
      reply_text(request, ok, client.response());
      break;
    }
    case Download: {
      bool ok = client.download(request.path, request.localFile);
      if (request.hwnd)
        request.hwnd->post(request.message, ok ? 1 : 0,
                           reinterpret_cast<platform::LParam>(new std::string(request.localFile)));
      break;
    }
    case Upload: {
      client.setUserAgent(kUserAgent);
      // A stalled upload must not hold the queue, and every later request, for ever.
      client.setConnectTimeout(kUploadConnectSeconds);
      client.setTimeout(kUploadTotalSeconds);
      std::vector<std::pair<std::string, std::string>> parts;
      for (const ApiParam& p : request.params) parts.emplace_back(p.name, p.value);
      // libcurl writes the multipart Content-Type with the boundary it uses.
      bool ok = client.upload(request.path, parts);
      if (!ok) gLog.error("Upload error-------->>%s", client.errorText().c_str());
      reply_text(request, ok, client.response());
      break;
    }
    case SignedPost: {
      ApiSignedRequest record;
      record.scheme = transport.scheme;
      record.port = transport.port;
      record.path = request.path;
      config.sign(record);
      add_signed_headers(client, record);
      bool ok = client.post(record.url, api_form_body(request.params));
      if (!ok) gLog.error("Request Share error-------->>%s", client.errorText().c_str());
      reply_text(request, ok, client.response());
      break;
    }
    default:
      break;
  }
}
