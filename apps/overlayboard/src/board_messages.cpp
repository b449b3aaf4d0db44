#include "apps/overlayboard/src/board_messages.h"

#include <stdexcept>

#include <QtGlobal>

#include "apps/boardshell/app_exit.h"
#include "apps/boardshell/mq_manager.h"
#include "apps/overlayboard/src/simple_board.h"
#include "logging/clog.h"

int boardNumber(const Json::Value& value) {
    if (value.isBool() || value.isObject() || value.isArray())
        throw std::invalid_argument("not a number");
    return std::stoi(value.asString());
}

void BoardMessages::onMessage(const std::string& key, Json::Value& data) {
    const std::string text = compactJson(data);
    gLog.print("msgType = %s ,msg = %s", key.c_str(), text.c_str());
    qInfo("msgType = %s ,msg = %s", key.c_str(), text.c_str());

    std::unique_lock<std::mutex> lock(mutex_);
    simpleBoard* board = board_;
    if (key == "gotodesktop") {
        if (board)
            board->setBoardVisible(0);
        return;
    }
    if (!data.isObject())
        return;
    const std::string word = data.get("directives", "").asString();
    const Json::Value& arg = data["arg"];
    if (key == "toolbar") {
        if (word == "SetBoardVisible") {
            const int visible = boardNumber(arg["visible"]);
            if (board)
                board->setBoardVisible(visible);
        } else if (word == "ctrlWndChanged") {
            if (boardNumber(arg["id"]) == 0 && board)
                board->setBoardVisible(0);
        } else if (word == "toolbarStateChanged") {
            if (arg.isObject() && arg.isMember("key") && arg["key"].asString() == "fullHeight")
                setFullHeight(boardNumber(arg["fullHeight"]));
        } else if (word == "onToolbarDisplayChanged") {
            if (arg.isObject() && arg.isMember("fullHeight"))
                setFullHeight(boardNumber(arg["fullHeight"]));
        }
        return;
    }
    if (key == "home") {
        if (word == "homeResponseUserInfo") {
            const Json::Value& info = arg["userInfo"];
            const Json::Value& ticket = info["sso_tgt"];
            if (!ticket.isString() || ticket.asString().empty())
                return;
            userId_ = info["uid"].asString();
            if (board)
                board->setUserId(userId_);
            const std::string id = userId_;
            lock.unlock();
            MQManager::instance()->datacollect("00000001", "0000001A", id, "");
        } else if (word == "homeUserLogoutSuccess" || word == "homeUserExitSuccess") {
            requestAppExit(0);
        } else if (word == "homeAppNavList") {
            if (board)
                board->setBoardVisible(0);
        }
    }
}

void BoardMessages::setFullHeight(int height) {
    fullHeight_ = height;
    if (board_)
        board_->setFullHeight(height);
}

void BoardMessages::setMainWindow(simpleBoard* board) {
    std::lock_guard<std::mutex> lock(mutex_);
    board_ = board;
    if (!board)
        return;
    // The user id also goes over without a height, else it would be lost.
    if (!userId_.empty())
        board->setUserId(userId_);
    if (fullHeight_ > 0)
        board->setFullHeight(fullHeight_);
}

std::string BoardMessages::userId() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return userId_;
}

int BoardMessages::toolbarFullHeight() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return fullHeight_;
}
