// The write stream over a real loopback connection: writes the socket takes at once
// and writes that must wait for the peer to read come out whole, in order, and are
// each reported once; a broken connection fails the stream.
#include "kbus/net/service_handler.h"

#include <gtest/gtest.h>

#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using kbnet::tcp;
namespace asio = boost::asio;

class Recorder : public kbnet::ServiceHandler {
 public:
  void open(std::shared_ptr<kbnet::Channel>) override {}
  void handle_write_stream(const kbnet::WriteResult& result) override {
    std::lock_guard<std::mutex> lock(mutex);
    if (result.success()) {
      sizes.push_back(result.bytes_transferred);
    } else {
      ++errors;
    }
  }
  std::mutex mutex;
  std::vector<std::size_t> sizes;
  int errors = 0;
};

// A connected pair on 127.0.0.1: `ours` belongs to a channel of a running loop,
// `peer` is a plain blocking socket the test reads from.
class WriteStreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tcp::acceptor acceptor(proactor.context(), tcp::endpoint(asio::ip::address_v4::loopback(), 0));
    peer.connect(acceptor.local_endpoint());
    tcp::socket ours(proactor.context());
    acceptor.accept(ours);
    channel = std::make_shared<kbnet::Channel>(proactor, std::move(ours));
    loop = std::thread([this] { proactor.run_event_loop(); });
    recorder = std::make_shared<Recorder>();
    ASSERT_EQ(stream.open(recorder, channel), 0);
  }
  void TearDown() override {
    channel->close();
    proactor.end_event_loop();
    loop.join();
  }
  // Waits until the recorder holds `count` completions or errors.
  bool waitFor(std::size_t count) {
    for (int i = 0; i < 500; ++i) {
      {
        std::lock_guard<std::mutex> lock(recorder->mutex);
        if (recorder->sizes.size() + static_cast<std::size_t>(recorder->errors) >= count) return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

  kbnet::Proactor proactor;
  tcp::socket peer{proactor.context()};
  std::shared_ptr<kbnet::Channel> channel;
  std::thread loop;
  std::shared_ptr<Recorder> recorder;
  kbnet::WriteStream stream;
};

TEST_F(WriteStreamTest, BuffersArriveWholeInOrderAndAreReportedOnceEach) {
  std::vector<std::string> recycled;
  std::mutex recycledMutex;
  stream.set_recycler([&](std::string&& buffer) {
    std::lock_guard<std::mutex> lock(recycledMutex);
    recycled.push_back(std::move(buffer));
  });
  // Small buffers go out at once; the large ones fill the socket while the peer is
  // not reading, so the rest waits for the event loop. Empty buffers are reported too.
  std::vector<std::string> written;
  std::string expected;
  for (int i = 0; i < 300; ++i) {
    std::size_t size = i % 50 == 0 ? (3u << 20) : i % 7 == 0 ? 0 : static_cast<std::size_t>(i * 13 % 400 + 1);
    std::string buffer(size, static_cast<char>('a' + i % 26));
    expected += buffer;
    written.push_back(buffer);
    ASSERT_EQ(stream.write(buffer), 0);
  }
  written.push_back(std::string());  // an empty buffer last of all
  ASSERT_EQ(stream.write(std::string()), 0);
  std::string got(expected.size(), '\0');
  asio::read(peer, asio::buffer(&got[0], got.size()));
  EXPECT_TRUE(got == expected);
  ASSERT_TRUE(waitFor(written.size()));
  std::lock_guard<std::mutex> lock(recorder->mutex);
  EXPECT_EQ(recorder->errors, 0);
  ASSERT_EQ(recorder->sizes.size(), written.size());
  for (std::size_t i = 0; i < written.size(); ++i) EXPECT_EQ(recorder->sizes[i], written[i].size()) << i;
  std::lock_guard<std::mutex> lock2(recycledMutex);
  EXPECT_EQ(recycled.size(), written.size());
}

TEST_F(WriteStreamTest, ConcurrentWritersNeverInterleaveTheirBuffers) {
  constexpr int kThreads = 4;
  constexpr int kPerThread = 2000;
  std::vector<std::thread> writers;
  for (int t = 0; t < kThreads; ++t) {
    writers.emplace_back([this, t] {
      for (int i = 0; i < kPerThread; ++i) {
        // "<t><4-digit i>" repeated: a torn buffer would mix two threads' bytes.
        char unit[6];
        std::snprintf(unit, sizeof unit, "%d%04d", t, i);
        std::string buffer;
        for (int k = 0; k < 20; ++k) buffer.append(unit, 5);
        ASSERT_EQ(stream.write(buffer), 0);
      }
    });
  }
  std::string got(static_cast<std::size_t>(kThreads * kPerThread * 100), '\0');
  asio::read(peer, asio::buffer(&got[0], got.size()));
  for (auto& w : writers) w.join();
  std::vector<int> next(kThreads, 0);
  for (std::size_t at = 0; at < got.size(); at += 100) {
    const std::string unit = got.substr(at, 5);
    for (int k = 1; k < 20; ++k) ASSERT_EQ(got.compare(at + static_cast<std::size_t>(k) * 5, 5, unit), 0) << at;
    const int t = unit[0] - '0';
    ASSERT_GE(t, 0);
    ASSERT_LT(t, kThreads);
    EXPECT_EQ(std::stoi(unit.substr(1)), next[static_cast<std::size_t>(t)]++);  // each thread's order kept
  }
}

TEST_F(WriteStreamTest, BrokenConnectionFailsTheStreamAndRefusesLaterWrites) {
  peer.close();
  // The first writes may still be taken by the system; keep writing until the
  // broken connection shows.
  int rc = 0;
  for (int i = 0; i < 1000 && rc == 0; ++i) {
    rc = stream.write(std::string(64 << 10, 'x'));
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(rc, ENOTCONN);
  std::lock_guard<std::mutex> lock(recorder->mutex);
  EXPECT_GE(recorder->errors, 1);
}

}  // namespace
