#pragma once
// A BusSender that writes down every call as one line, in order.
#include <string>
#include <vector>

#include "apps/spotlight/src/spotlight/mq/bus_sender.h"

namespace spotlight_test {

class RecordingBus : public spotlight::BusSender {
 public:
  std::vector<std::string> calls;

  void sendToolbarDirective(int code) override { calls.push_back("directive " + std::to_string(code)); }
  void datacollect(const std::string& eventid, const std::string& oid) override {
    calls.push_back("usage " + eventid + (oid.empty() ? "" : " " + oid));
  }
  void sendBusinessMsg(const std::string& type, const std::string& data) override {
    calls.push_back("business " + type + " " + data);
  }
  void insertImageToBoard(const std::string& path, int left, int top, int width, int height) override {
    calls.push_back("insert " + path + " " + std::to_string(left) + "," + std::to_string(top) + " " +
                    std::to_string(width) + "x" + std::to_string(height));
  }
  void sendQuestion(const std::string& wtype, const std::string& picPath, const std::string& extra) override {
    calls.push_back("question " + wtype + " " + picPath + " " + extra);
  }
  void sharePicture(const std::string& picPath) override { calls.push_back("share " + picPath); }

  bool has(const std::string& call) const {
    for (const auto& c : calls)
      if (c == call) return true;
    return false;
  }
};

}  // namespace spotlight_test
