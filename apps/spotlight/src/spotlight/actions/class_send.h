#pragma once
// What the focus tool sends to the class and the board with a picture of the
// rectangle: the work file's name, the question kinds and their extra members.
#include <cstdint>
#include <string>

namespace spotlight {

class BusSender;

// A new GUID, "%08X-%04X-%04x-%02X%02X-%02X%02X%02X%02X%02X%02X".
std::string newGuidText();

// The picture cut for the board or the class: "<program folder>//cache//focus_cut_<tick>.jpg"
// with every backslash turned into "/".
std::string cutFilePath(const std::string& programDir, uint32_t tick);

// Kinds of sendToClass: 0 all, 1 groups, 2 quick, 3 vote, 4 draft, 5 share, 6 discuss.
enum ClassSendKind {
  kSendAll = 0,
  kSendGroups = 1,
  kSendQuick = 2,
  kSendVote = 3,
  kSendDraft = 4,
  kSendShare = 5,
  kSendDiscuss = 6,
};

// Sends the picture to the class as the kind says, with `guid` as its uuid; false
// (nothing sent) for an unknown kind.
bool sendPictureToClass(BusSender& bus, int kind, const std::string& picPath,
                        const std::string& guid);

}  // namespace spotlight
