#include "common/http/tests/loopback_http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>

namespace testhttp {
namespace {

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

void send_all(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
    if (n <= 0) return;
    data += n;
    size -= static_cast<size_t>(n);
  }
}

// Reads until `buffer` holds `needed` bytes; false when the peer went away.
bool read_more(int fd, std::string& buffer) {
  char chunk[16384];
  ssize_t n = ::recv(fd, chunk, sizeof(chunk), 0);
  if (n <= 0) return false;
  buffer.append(chunk, static_cast<size_t>(n));
  return true;
}

bool read_request(int fd, Request& req) {
  std::string buffer;
  size_t end;
  while ((end = buffer.find("\r\n\r\n")) == std::string::npos)
    if (!read_more(fd, buffer)) return false;
  std::string head = buffer.substr(0, end);
  buffer.erase(0, end + 4);
  size_t line_end = head.find("\r\n");
  std::string first = head.substr(0, line_end);
  size_t a = first.find(' '), b = first.rfind(' ');
  req.method = first.substr(0, a);
  req.target = first.substr(a + 1, b - a - 1);
  req.version = first.substr(b + 1);
  size_t pos = line_end == std::string::npos ? head.size() : line_end + 2;
  while (pos < head.size()) {
    size_t next = head.find("\r\n", pos);
    if (next == std::string::npos) next = head.size();
    std::string line = head.substr(pos, next - pos);
    size_t colon = line.find(':');
    if (colon != std::string::npos) {
      std::string value = line.substr(colon + 1);
      value.erase(0, value.find_first_not_of(' '));
      req.headers[lower(line.substr(0, colon))] = value;
    }
    pos = next + 2;
  }
  if (lower(req.header("expect")) == "100-continue") {
    const char cont[] = "HTTP/1.1 100 Continue\r\n\r\n";
    send_all(fd, cont, sizeof(cont) - 1);
  }
  if (lower(req.header("transfer-encoding")) == "chunked") {
    for (;;) {
      size_t crlf;
      while ((crlf = buffer.find("\r\n")) == std::string::npos)
        if (!read_more(fd, buffer)) return false;
      size_t size = std::stoul(buffer.substr(0, crlf), nullptr, 16);
      while (buffer.size() < crlf + 2 + size + 2)
        if (!read_more(fd, buffer)) return false;
      req.body.append(buffer, crlf + 2, size);
      buffer.erase(0, crlf + 2 + size + 2);
      if (size == 0) break;
    }
  } else {
    size_t length = req.header("content-length").empty() ? 0 : std::stoul(req.header("content-length"));
    while (buffer.size() < length)
      if (!read_more(fd, buffer)) return false;
    req.body = buffer.substr(0, length);
  }
  return true;
}

}  // namespace

Server::Server(Handler handler) : handler_(std::move(handler)) {
  listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  int one = 1;
  setsockopt(listen_fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = 0;
  ::bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
  ::listen(listen_fd_, 128);
  socklen_t len = sizeof(addr);
  getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &len);
  port_ = ntohs(addr.sin_port);
  acceptor_ = std::thread([this] { accept_loop(); });
}

Server::~Server() {
  stopping_ = true;
  release();
  acceptor_.join();
  ::close(listen_fd_);
  std::vector<std::thread> workers;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    workers.swap(workers_);
  }
  for (auto& t : workers) t.join();
}

std::string Server::url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

void Server::accept_loop() {
  while (!stopping_) {
    pollfd p{listen_fd_, POLLIN, 0};
    if (::poll(&p, 1, 50) <= 0) continue;
    int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    std::lock_guard<std::mutex> lock(mutex_);
    workers_.emplace_back([this, fd] { serve(fd); });
  }
}

void Server::serve(int fd) {
  Request req;
  if (read_request(fd, req)) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      requests_.push_back(req);
    }
    changed_.notify_all();
    Response res = handler_(req);
    std::string out;
    if (res.no_answer) {
      // nothing: the connection just closes
    } else if (!res.raw.empty()) {
      out = res.raw;
    } else {
      out = "HTTP/1.1 " + std::to_string(res.status) + " " + res.reason + "\r\n";
      bool has_length = false;
      for (auto& h : res.headers) {
        out += h.first + ": " + h.second + "\r\n";
        if (lower(h.first) == "content-length") has_length = true;
      }
      if (!has_length) out += "Content-Length: " + std::to_string(res.body.size()) + "\r\n";
      out += "Connection: close\r\n\r\n";
      size_t body_bytes = res.send_limit < 0 ? res.body.size()
                                             : std::min(res.body.size(), static_cast<size_t>(res.send_limit));
      out.append(res.body, 0, body_bytes);
    }
    send_all(fd, out.data(), out.size());
  }
  ::shutdown(fd, SHUT_WR);
  // Let the client read everything before the socket goes away.
  char sink[256];
  pollfd p{fd, POLLIN, 0};
  while (::poll(&p, 1, 1000) > 0 && ::recv(fd, sink, sizeof(sink), 0) > 0) {
  }
  ::close(fd);
}

std::vector<Request> Server::requests() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_;
}

size_t Server::request_count() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_.size();
}

bool Server::wait_for_requests(size_t count, int timeout_ms) const {
  std::unique_lock<std::mutex> lock(mutex_);
  return changed_.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                           [&] { return requests_.size() >= count; });
}

void Server::stall() {
  std::unique_lock<std::mutex> lock(mutex_);
  ++stalled_;
  changed_.notify_all();
  changed_.wait(lock, [this] { return released_; });
}

void Server::release() {
  std::lock_guard<std::mutex> lock(mutex_);
  released_ = true;
  changed_.notify_all();
}

bool Server::wait_stalled(int timeout_ms) const {
  std::unique_lock<std::mutex> lock(mutex_);
  return changed_.wait_for(lock, std::chrono::milliseconds(timeout_ms), [this] { return stalled_ > 0; });
}

std::vector<Part> parse_multipart(const Request& request) {
  std::vector<Part> parts;
  std::string type = request.header("content-type");
  size_t b = type.find("boundary=");
  if (b == std::string::npos) return parts;
  std::string boundary = "--" + type.substr(b + 9);
  const std::string& body = request.body;
  size_t pos = body.find(boundary);
  while (pos != std::string::npos) {
    pos += boundary.size();
    if (body.compare(pos, 2, "--") == 0) break;
    pos += 2;  // CRLF
    size_t head_end = body.find("\r\n\r\n", pos);
    if (head_end == std::string::npos) break;
    std::string head = body.substr(pos, head_end - pos);
    size_t next = body.find("\r\n" + boundary, head_end + 4);
    if (next == std::string::npos) break;
    Part part;
    part.data = body.substr(head_end + 4, next - head_end - 4);
    auto attr = [&](const std::string& key) {
      size_t k = head.find(key + "=\"");
      if (k == std::string::npos) return std::string();
      k += key.size() + 2;
      return head.substr(k, head.find('"', k) - k);
    };
    part.name = attr("name");
    part.filename = attr("filename");
    size_t ct = lower(head).find("content-type:");
    if (ct != std::string::npos) {
      size_t e = head.find("\r\n", ct);
      part.content_type = head.substr(ct + 14, e == std::string::npos ? std::string::npos : e - ct - 14);
    }
    parts.push_back(part);
    pos = next + 2;
  }
  return parts;
}

std::vector<std::pair<std::string, std::string>> parse_form(const std::string& body) {
  auto decode = [](const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
      if (s[i] == '+') {
        out += ' ';
      } else if (s[i] == '%' && i + 2 < s.size()) {
        out += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
        i += 2;
      } else {
        out += s[i];
      }
    }
    return out;
  };
  std::vector<std::pair<std::string, std::string>> out;
  size_t pos = 0;
  while (pos <= body.size() && !body.empty()) {
    size_t amp = body.find('&', pos);
    std::string item = body.substr(pos, amp == std::string::npos ? std::string::npos : amp - pos);
    size_t eq = item.find('=');
    out.emplace_back(decode(item.substr(0, eq)), eq == std::string::npos ? "" : decode(item.substr(eq + 1)));
    if (amp == std::string::npos) break;
    pos = amp + 1;
  }
  return out;
}

}  // namespace testhttp
