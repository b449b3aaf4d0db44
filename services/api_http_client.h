#pragma once
// One libcurl easy handle with its state, used for one web-API request. TLS
// certificates and host names are always verified.
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

typedef void CURL;
struct curl_slist;

class ApiHttpClient {
 public:
  using ProgressFn = void (*)(void* context, double total, double now);
  enum Mode { None = 0, ToFile = 1, Post = 2, Get = 3 };

  ApiHttpClient();
  ~ApiHttpClient();
  ApiHttpClient(const ApiHttpClient&) = delete;
  ApiHttpClient& operator=(const ApiHttpClient&) = delete;

  bool setPort(int port);
  bool setTimeout(long seconds);
  bool setConnectTimeout(long seconds);
  bool setUserAgent(const char* agent);
  bool setResumeFrom(long offset);
  bool setResumeFromLarge(int64_t offset);
  bool addHeader(const std::string& name, const std::string& value);
  bool setCookie(const std::string& cookie);
  bool setCookieFile(const std::string& path);
  void setProgress(ProgressFn fn, void* context);

  bool get(const std::string& url);
  bool post(const std::string& url, const std::string& body);
  bool post(const std::string& url, const char* body, long size);
  // A part named "file" sends the file at its value; every other pair is a field.
  bool upload(const std::string& url, const std::vector<std::pair<std::string, std::string>>& parts);
  bool download(const std::string& url, const std::string& file);

  const std::string& response() const { return m_response; }
  std::string errorText() const;

 private:
  bool check(int code);
  bool perform(Mode mode);
  static size_t collect(char* data, size_t size, size_t count, void* self);
  static int forward_progress(void* self, int64_t total, int64_t now, int64_t, int64_t);

  CURL* m_curl = nullptr;
  int m_port = 80;
  FILE* m_file = nullptr;
  int m_last = 0;
  std::string m_response;
  Mode m_mode = None;
  curl_slist* m_headers = nullptr;
  ProgressFn m_progress = nullptr;
  void* m_progress_context = nullptr;
};
