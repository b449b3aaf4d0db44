#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for tests: one thread per connection, one
// request per connection, answers from a handler, every request recorded.
#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testhttp {

struct Request {
  std::string method, target, version;
  std::map<std::string, std::string> headers;  // names in lower case
  std::string body;
  std::string header(const std::string& lower_name) const {
    auto it = headers.find(lower_name);
    return it == headers.end() ? std::string() : it->second;
  }
};

struct Response {
  int status = 200;
  std::string reason = "OK";
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  // Bytes of the body actually sent before the connection is cut (-1: all). The
  // Content-Length header still announces the whole body.
  long send_limit = -1;
  // Raw bytes sent instead of a formatted answer when not empty.
  std::string raw;
  // Close the connection without sending anything.
  bool no_answer = false;
};

class Server {
 public:
  using Handler = std::function<Response(const Request&)>;
  explicit Server(Handler handler);
  ~Server();  // releases stalled handlers, then joins every thread

  int port() const { return port_; }
  std::string url(const std::string& path) const;
  std::vector<Request> requests() const;
  size_t request_count() const;
  bool wait_for_requests(size_t count, int timeout_ms) const;

  // A handler may call stall() to block until release() (or the server's end).
  void stall();
  void release();
  bool wait_stalled(int timeout_ms) const;

 private:
  void accept_loop();
  void serve(int fd);

  Handler handler_;
  int listen_fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::thread acceptor_;
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::vector<std::thread> workers_;
  std::vector<Request> requests_;
  bool released_ = false;
  int stalled_ = 0;
};

struct Part {
  std::string name, filename, content_type, data;
};
// Splits a multipart/form-data body by the boundary of its Content-Type.
std::vector<Part> parse_multipart(const Request& request);
// Decodes an application/x-www-form-urlencoded body ("+" is a blank).
std::vector<std::pair<std::string, std::string>> parse_form(const std::string& body);

}  // namespace testhttp
