#pragma once
// Result sinks that record what the provider reports and count their references.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "common/http/cm_http.h"

// The part both sinks share: the references taken by the provider, the results
// reported so far and a wait for a number of them.
template <typename Result>
class ResultRecord {
 public:
  int refs() const { return refs_.load(); }
  bool wait(size_t count, int ms = 10000) {
    std::unique_lock<std::mutex> lock(mutex_);
    return cv_.wait_for(lock, std::chrono::milliseconds(ms), [&] { return results_.size() >= count; });
  }
  std::vector<Result> results() {
    std::lock_guard<std::mutex> lock(mutex_);
    return results_;
  }

 protected:
  void add(Result r) {
    std::lock_guard<std::mutex> lock(mutex_);
    results_.push_back(std::move(r));
    cv_.notify_all();
  }
  std::atomic<int> refs_{0};
  std::mutex mutex_;
  std::condition_variable cv_;
  std::vector<Result> results_;
};

struct PostResult {
  bool ok = false;
  std::string url, response, tag;
  int code = 0;
};

class RecordingPostSink : public IHttpRequest_Post_Sink, public ResultRecord<PostResult> {
 public:
  void AddRef() override {
    ++refs_;
    IHttpRequest_Post_Sink::AddRef();
  }
  void Release() override {
    --refs_;
    IHttpRequest_Post_Sink::Release();
  }
  void onHttpPostComplete(const std::string& url, const std::string& response,
                          const std::string& tag) override {
    add({true, url, response, tag, 0});
  }
  void onHttpPostFailed(const std::string& response, const std::string& tag, int code) override {
    add({false, "", response, tag, code});
  }
};

struct GetResult {
  bool ok = false;
  std::string first, second;
  double size = 0;
};

class RecordingGetSink : public IHttpRequest_Get_Sink, public ResultRecord<GetResult> {
 public:
  void AddRef() override {
    ++refs_;
    IHttpRequest_Get_Sink::AddRef();
  }
  void Release() override {
    --refs_;
    IHttpRequest_Get_Sink::Release();
  }
  void onHttpGetProgress(const std::string&, const std::string&, int percent) override {
    std::lock_guard<std::mutex> lock(mutex_);
    progress_.push_back(percent);
  }
  void onHttpGetComplete(const std::string& first, const std::string& second, double size) override {
    add({true, first, second, size});
  }
  void onHttpGetFailed(const std::string& first, const std::string& second) override {
    add({false, first, second, 0});
  }
  std::vector<int> progress() {
    std::lock_guard<std::mutex> lock(mutex_);
    return progress_;
  }

 private:
  std::vector<int> progress_;
};

// Holds the creator's reference for the length of a test.
template <typename T>
struct Held {
  T* sink;
  Held() : sink(new T) { sink->AddRef(); }
  ~Held() { sink->Release(); }
  T* operator->() { return sink; }
};
