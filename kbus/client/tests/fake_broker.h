#pragma once
// A scripted broker on 127.0.0.1 for the client tests: accepts connections, cuts
// the frames each one sends, records them and lets the test answer.
#include "kbus/client/input_stream.h"
#include "kbus/client/kbus_msg.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kbustest {

struct Received {
  int conn;  // connection number, 1 for the first accepted
  KBUS::kbus_requestMsg frame;
};

class FakeBroker {
 public:
  // Called on the broker's thread for every frame; the default answers logins with
  // 0, subscribes and unsubscribes with 0 and online-user requests with a list.
  using Handler = std::function<void(FakeBroker&, int conn, const KBUS::kbus_requestMsg&)>;

  FakeBroker();
  ~FakeBroker();

  uint16_t port() const { return port_; }
  void setHandler(Handler handler);
  // What the default handler does (for handlers that add to it).
  void answerDefault(int conn, const KBUS::kbus_requestMsg& frame);

  void sendRaw(int conn, const std::string& bytes);
  void sendFrame(int conn, const KBUS::kbus_requestMsg& frame) { sendRaw(conn, frame.toString()); }
  void closeConnection(int conn);
  // Stops accepting: the listening socket is closed.
  void stopListening();

  int connections();
  std::vector<Received> received();
  std::size_t countType(int type);
  // Waits until `pred()` holds (checked whenever something arrives), at most `ms`.
  bool waitFor(const std::function<bool()>& pred, int ms = 5000);

  // Answer frames as the broker builds them.
  static KBUS::kbus_requestMsg answer(const KBUS::kbus_requestMsg& request, int headType, int result,
                                      const std::string& topic);

 private:
  void loop();
  struct Conn {
    int fd;
    std::unique_ptr<KBUS::KBInputStream> input;
  };

  int listenFd_ = -1;
  int reservedFd_ = -1;  // holds the port after stopListening()
  uint16_t port_ = 0;
  int wakePipe_[2] = {-1, -1};
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::condition_variable cond_;
  std::map<int, Conn> conns_;
  int accepted_ = 0;
  std::vector<Received> received_;
  Handler handler_;
  std::thread thread_;
};

}  // namespace kbustest
