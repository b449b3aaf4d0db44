#pragma once
// The web-API client: callers queue requests; one worker thread performs them in
// order (signed GET/POST, upload, download) and answers the caller's target with the
// request's message number.
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/msg/message_target.h"
#include "services/api_config.h"

enum ApiRequestKind { SignedGet = 0, Download = 1, Upload = 2, SignedPost = 3 };

// One queued request; owned by the tool once enqueued.
//
// Replies: kinds 0, 2, 3 are sent (send) with wParam 1 and lParam = the response
// text (const char*, valid during the call) or wParam 0, lParam 0; kind 1 is posted
// with wParam 1 or 0 and lParam = a new std::string holding localFile, which the
// receiver deletes.
struct ApiRequest {
  int kind = SignedGet;
  platform::MessageTarget* hwnd = nullptr;
  uint32_t message = 0;
  std::string path;  // API path (kinds 0, 3) or full URL (kinds 1, 2)
  std::vector<ApiParam> params;
  std::string localFile;
  // Kept alive with the request (queued, in flight, or dropped with the queue):
  // typically the reply target, so that it outlives its window.
  std::shared_ptr<void> keepAlive;
};

// How the signed requests reach the service. The product always uses https on the
// scheme's port; tests point it at a plain loopback server.
struct ApiTransport {
  std::string scheme = "https";
  std::string port;  // empty: the scheme's port
};

class CHttpRequestTool {
 public:
  using Transport = ApiTransport;

  // The process-wide tool, configured from the settings file on first use.
  static CHttpRequestTool& instance();

  explicit CHttpRequestTool(const ApiConfig& config, const Transport& transport = Transport());
  // Stops the worker (waiting up to 1000 ms); requests still queued are discarded.
  virtual ~CHttpRequestTool();
  CHttpRequestTool(const CHttpRequestTool&) = delete;
  CHttpRequestTool& operator=(const CHttpRequestTool&) = delete;

  void enqueue(ApiRequest* request);

  // Performs one request on the calling thread (the worker's job).
  static void perform(const ApiConfig& config, const Transport& transport, ApiRequest& request);

 private:
  struct Shared;
  static void worker(std::shared_ptr<Shared> shared);

  std::shared_ptr<Shared> m_shared;
  std::thread m_thread;
};
