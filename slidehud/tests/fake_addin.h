#pragma once
// The presentation add-in as the overlay meets it: the port file in the temporary
// folder, a PULL socket bound on "port1" (what the overlay sends) and a PUSH socket
// connected to "port3" (the words it sends to the overlay).
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <zmq.hpp>

namespace slidehud_test {

// Two different loopback ports that were free a moment ago (both are held while
// the second is picked, so they never coincide).
inline std::pair<int, int> freePorts() {
  int fds[2];
  int ports[2];
  for (int i = 0; i < 2; ++i) {
    fds[i] = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    ::bind(fds[i], reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fds[i], reinterpret_cast<sockaddr*>(&addr), &len);
    ports[i] = ntohs(addr.sin_port);
  }
  ::close(fds[0]);
  ::close(fds[1]);
  return {ports[0], ports[1]};
}

class FakeAddin {
 public:
  // Writes the port file of process `id` under `tempDir` and binds the PULL socket.
  FakeAddin(const std::string& tempDir, int id)
      : FakeAddin(tempDir, id, freePorts()) {}

  int port1() const { return port1_; }
  int port3() const { return port3_; }

  void send(const std::string& text) { push_.send(zmq::buffer(text), zmq::send_flags::none); }

  // The next text the overlay sent, or nothing within `ms`.
  std::optional<std::string> receive(int ms = 2000) {
    pull_.set(zmq::sockopt::rcvtimeo, ms);
    zmq::message_t message;
    if (!pull_.recv(message, zmq::recv_flags::none)) return std::nullopt;
    return message.to_string();
  }

 private:
  FakeAddin(const std::string& tempDir, int id, std::pair<int, int> ports)
      : port1_(ports.first), port3_(ports.second), pull_(context_, zmq::socket_type::pull),
        push_(context_, zmq::socket_type::push) {
    const std::filesystem::path dir = std::filesystem::path(tempDir) / "PPTAddin" / "cache";
    std::filesystem::create_directories(dir);
    std::ofstream(dir / ("tcp_port" + std::to_string(id) + ".txt"))
        << "{\"port1\": \"" << port1_ << "\", \"port3\": \"" << port3_ << "\"}";
    pull_.set(zmq::sockopt::linger, 0);
    push_.set(zmq::sockopt::linger, 0);
    pull_.bind("tcp://127.0.0.1:" + std::to_string(port1_));
    push_.connect("tcp://127.0.0.1:" + std::to_string(port3_));
  }

  int port1_;
  int port3_;
  zmq::context_t context_;
  zmq::socket_t pull_;
  zmq::socket_t push_;
};

}  // namespace slidehud_test
