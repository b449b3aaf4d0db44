#pragma once
// What the board does with the words of the toolbar and the home application.
// Runs on the bus's session thread; everything that touches the window is
// queued to the window's thread by the window itself.
#include <atomic>
#include <mutex>
#include <string>

#include <json/value.h>

class simpleBoard;

class BoardMessages {
 public:
    // key: the lower-case type word; data: the message's JSON object. A message
    // with a member of the wrong kind or out of the toolbar's range changes
    // nothing and is named in the log.
    void onMessage(const std::string& key, Json::Value& data);

    // Hands over what arrived before the window existed: the user id and the
    // toolbar's full height (the height only when above 0).
    void setMainWindow(simpleBoard* board);

    std::string userId() const;
    int toolbarFullHeight() const;

 private:
    void setFullHeight(int height);

    mutable std::mutex mutex_;  // userId_, fullHeight_, board_
    std::string userId_;
    int fullHeight_ = 0;
    simpleBoard* board_ = nullptr;
};
