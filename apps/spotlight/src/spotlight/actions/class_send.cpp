#include "apps/spotlight/src/spotlight/actions/class_send.h"

#include "apps/spotlight/src/spotlight/mq/bus_sender.h"
#include "common/cm_string.h"

namespace spotlight {

std::string newGuidText() { return cm_new_guid_string(); }

std::string cutFilePath(const std::string& programDir, uint32_t tick) {
  std::string path = programDir + "//cache//focus_cut_" + std::to_string(tick) + ".jpg";
  cm_replace_all(path, "\\", "/");
  return path;
}

bool sendPictureToClass(BusSender& bus, int kind, const std::string& picPath,
                        const std::string& guid) {
  static const char* const kWords[] = {"all", "groups", "quick", "vote", "draft", "", "discuss"};
  if (kind < kSendAll || kind > kSendDiscuss) return false;
  if (kind == kSendShare) {
    bus.sharePicture(picPath);
    return true;
  }
  std::string extra = ",\"uuid\":\"" + cm_json_escape(guid) + "\"";
  if (kind == kSendDraft) extra = ",\"draftActionType\":\"saveAnswerSheet\"" + extra;
  bus.sendQuestion(kWords[kind], picPath, extra);
  return true;
}

}  // namespace spotlight
