#pragma once
// Fire-and-forget HTTP transfers over libcurl. Every request owns its worker thread:
// the provider creates it, the thread performs one blocking transfer, calls the
// result sink and destroys the request. Downloads resume a partial file
// ("<path>.tmp") left by an earlier attempt and never run twice at a time for the
// same URL and file.
//
// No request thread outlives the process's end: when the process exits, transfers
// still running are aborted (their sinks hear of a failure) and every request thread
// is joined before libcurl's and OpenSSL's shared state is torn down.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "common/cm_thread.h"

// Result codes of the transfers.
enum {
  CM_HTTP_OK = 0,
  CM_HTTP_NO_FILE = -1,         // upload file cannot be opened; download refused as duplicate
  CM_HTTP_LOCAL_ERROR = -5,     // download: no handle, partial or final file unusable
  CM_HTTP_TIMEOUT = -6,         // url-encoded POST timed out
  CM_HTTP_FAILED = -11,         // any other transfer error, an HTML 2.0 error page included
  CM_HTTP_NO_CONNECTION = -26,  // url-encoded POST: cannot connect or nothing received
  CM_HTTP_ABORTED = -27,        // download cancelled, or malformed URL
};

enum class HttpRequestKind { Get = 0, PostUrlEncoded = 1, PostForm = 2, UploadFile = 3 };

using HttpFieldMap = std::map<std::string, std::string>;

// Result sink of POSTs and uploads. Called on the request's thread, once per request.
class IHttpRequest_Post_Sink : public CReferenceControl {
 public:
  virtual void onHttpPostComplete(const std::string& url, const std::string& response,
                                  const std::string& tag) = 0;
  virtual void onHttpPostFailed(const std::string& response, const std::string& tag,
                                int code) = 0;

  std::string m_text;  // free for the sink's owner; the provider never touches it
};

// Result sink of GETs and downloads. For a GET `first` is the URL and `second` the
// response; for a download `first` is the local path and `second` the tag.
class IHttpRequest_Get_Sink : public CReferenceControl {
 public:
  virtual void onHttpGetProgress(const std::string& first, const std::string& second,
                                 int percent) = 0;
  virtual void onHttpGetComplete(const std::string& first, const std::string& second,
                                 double size) = 0;
  virtual void onHttpGetFailed(const std::string& first, const std::string& second) = 0;
};

// Signalled when a request has ended and released its references.
class CHttpDone;

// One GET, POST or upload; self-owned once started.
class CHttpRequest : public CCmThread {
 public:
  explicit CHttpRequest(HttpRequestKind kind);
  ~CHttpRequest() override;

  std::string url;
  std::string payload;  // body (url-encoded POST) or local file (upload)
  std::string tag;
  HttpFieldMap fields;
  IHttpRequest_Get_Sink* getSink = nullptr;
  IHttpRequest_Post_Sink* postSink = nullptr;
  std::string response;
  const HttpRequestKind kind;

  std::shared_ptr<CHttpDone> done_signal();

 protected:
  int threadProc() override;
  int on_exit() override;

 private:
  int perform_get();
  int perform_post();
  int perform_form(bool with_file);
  static size_t collect(char* data, size_t size, size_t count, void* self);

  std::shared_ptr<CHttpDone> m_done;
};

using HttpDownloadCompleteFn = void (*)(CReferenceControl* context, const std::string& path,
                                        const std::string& tag, double size);
using HttpDownloadFailedFn = void (*)(CReferenceControl* context, const std::string& path,
                                      const std::string& tag);

// One download to a local file; self-owned once started.
class CHttpDownloadReq : public CCmThread {
 public:
  CHttpDownloadReq() = default;
  ~CHttpDownloadReq() override;

  HttpDownloadCompleteFn onComplete = nullptr;
  HttpDownloadFailedFn onFailed = nullptr;
  CReferenceControl* context = nullptr;  // released by the destructor
  std::string url, path, tag;
  IHttpRequest_Get_Sink* sink = nullptr;  // released by the destructor

  bool cancelled() const { return m_cancelled.load(); }
  void cancel() { m_cancelled = true; }
  int result() const { return m_result; }
  int64_t resumeOffset() const { return m_resume_offset; }
  // Reports `percent` to the sink as a progress step.
  void reportProgress(int percent);

 protected:
  int threadProc() override;
  int on_exit() override;

 private:
  int transfer();
  bool check_status(void* curl);
  static size_t write_file(char* data, size_t size, size_t count, void* self);
  static int progress(void* self, int64_t total, int64_t now, int64_t, int64_t);

  std::atomic<bool> m_cancelled{false};
  int m_result = 0;
  int64_t m_resume_offset = 0;
  FILE* m_file = nullptr;
  bool m_status_checked = false;
  bool m_discard_body = false;
  double m_size = 0;
};

// The process-wide provider: starts requests and keeps the set of downloads in
// progress.
class CAyncHttpPrvd {
 public:
  static CAyncHttpPrvd& instance();

  int get(const std::string& url, IHttpRequest_Get_Sink* sink);
  int post(const std::string& url, const std::string& body, const std::string& tag,
           IHttpRequest_Post_Sink* sink);
  // The caller's map is moved into the request (left empty).
  int postForm(const std::string& url, HttpFieldMap& fields, IHttpRequest_Post_Sink* sink);
  // With `wait`, blocks until the upload has ended or `wait_limit_ms` passed.
  int uploadFile(const std::string& url, const std::string& path, const HttpFieldMap& fields,
                 IHttpRequest_Post_Sink* sink, bool wait, uint32_t wait_limit_ms = 60000);

  // 0, also when refused.
  int download(const std::string& url, const std::string& path, const std::string& tag,
               HttpDownloadCompleteFn onComplete, HttpDownloadFailedFn onFailed,
               CReferenceControl* context);
  // 0 started, -1 refused.
  int download(const std::string& url, const std::string& path, const std::string& tag,
               IHttpRequest_Get_Sink* sink);
  // The running request (valid until it ends), or null when refused.
  CHttpDownloadReq* startDownload(const std::string& url, const std::string& path,
                                  const std::string& tag, IHttpRequest_Get_Sink* sink);

  bool hasDownloadKey(const std::string& key);
  void addDownloadKey(const std::string& key);
  void removeDownloadKey(const std::string& key);
  // MD5 (lower-case hex) of the URL immediately followed by the path.
  static std::string downloadKey(const std::string& url, const std::string& path);

  // True once the process is ending: transfers abort at their next progress call.
  bool ending() const { return m_ending.load(); }
  // Called by a request's thread as the last thing it does, with that thread itself,
  // which the provider joins.
  void requestEnded(std::thread self);
  // Aborts the transfers still running and joins every request thread (waiting at
  // most `limit_ms` for them to end). Runs when the process exits; new requests
  // still start afterwards, and abort at once.
  void finishAll(uint32_t limit_ms = 10000);

 private:
  CAyncHttpPrvd() = default;
  bool tryAddDownloadKey(const std::string& key);
  CHttpDownloadReq* begin_download(CHttpDownloadReq* req, IHttpRequest_Get_Sink* sink);
  static int start(CHttpRequest* req);
  // Counts a request whose thread is about to start; false (nothing counted) when
  // its thread cannot be started. Joins the threads of requests that have ended.
  bool launch(CCmThread* req);
  void join_ended();

  CCmMutex m_lock;
  std::set<std::string> m_downloads;

  std::atomic<bool> m_ending{false};
  std::mutex m_threads_mutex;
  std::condition_variable m_threads_cv;
  int m_running = 0;                   // requests whose thread has not ended
  std::vector<std::thread> m_ended;    // their threads, to be joined
};

// libcurl's global set-up, done once per process before the first handle.
void cm_curl_global_init();
