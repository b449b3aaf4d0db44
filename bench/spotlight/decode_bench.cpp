// The focus tool's decoding of incoming frames, per kind of message, beside a
// baseline measured in the same run: the bare reading of the same frame (the
// business message's parse and a JSON parse of its data, no member checked). The
// ratio is what checking every member costs on top of reading.
//   spotlight_decode_bench [rounds]
#include <json/json.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "apps/spotlight/src/spotlight/mq/ipc_msg_handler.h"
#include "apps/spotlight/src/spotlight/mq/order_decoder.h"
#include "proto/kbusMsg.pb.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Kind {
  const char* name;
  std::string body;
};

size_t g_sink = 0;

void bare(const std::string& body) {
  KBUS::BusinessMsg msg;
  msg.ParsePartialFromString(body);
  Json::CharReaderBuilder builder;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  Json::Value root;
  std::string errors;
  const std::string& data = msg.data();
  reader->parse(data.data(), data.data() + data.size(), &root, &errors);
  g_sink += root.size();
}

void checked(const std::string& body) {
  g_sink += spotlight::decodeFrame(100, body).orders.size();
}

// Nanoseconds per call, the median of `rounds` rounds.
template <typename F>
double nsPerCall(F f, const std::string& body, int rounds, int calls) {
  std::vector<double> samples;
  for (int r = 0; r < rounds; ++r) {
    const auto start = Clock::now();
    for (int i = 0; i < calls; ++i) f(body);
    samples.push_back(std::chrono::duration<double, std::nano>(Clock::now() - start).count() / calls);
  }
  std::sort(samples.begin(), samples.end());
  return samples[samples.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
  using spotlight::IPCMsgHandler;
  std::string modules = "[";
  for (int i = 0; i < 60; ++i) modules += std::string(i ? "," : "") + "\"module" + std::to_string(i) + "\"";
  modules += ",\"sharePic\"]";
  const Kind kinds[] = {
      {"show order", IPCMsgHandler::businessMsg("toolbar", R"({"order":"showSpotlightWnd","isEbook":1})")},
      {"entrances", IPCMsgHandler::businessMsg(
                        "pollbox", R"({"directives":"moduleEntranceControl","arg":{"toolbarShowModule":["sharePic","draftBox"]}})")},
      {"61 entrances", IPCMsgHandler::businessMsg(
                           "pollbox", "{\"directives\":\"moduleEntranceControl\",\"arg\":{\"toolbarShowModule\":" + modules + "}}")},
      {"refused", IPCMsgHandler::businessMsg("toolbar", R"({"order":"showSpotlightWnd","isEbook":"yes"})")},
      {"own echo", IPCMsgHandler::businessMsg("toolbar", R"({"directives":"clearScreen","arg":{"from":"focus"}})")},
  };
  std::printf("%-14s %12s %12s %7s\n", "message", "bare ns", "checked ns", "ratio");
  for (const Kind& k : kinds) {
    const int calls = 20000;
    nsPerCall(checked, k.body, 1, calls);  // warm-up
    const double b = nsPerCall(bare, k.body, rounds, calls);
    const double c = nsPerCall(checked, k.body, rounds, calls);
    std::printf("%-14s %12.0f %12.0f %7.2f\n", k.name, b, c, c / b);
  }
  return g_sink == 0 ? 1 : 0;
}
