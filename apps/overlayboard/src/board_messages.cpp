#include "apps/overlayboard/src/board_messages.h"


#include <QtGlobal>

#include <climits>

#include "apps/boardshell/app_exit.h"
#include "apps/boardshell/mq_manager.h"
#include "apps/overlayboard/src/simple_board.h"
#include "common/json/cm_json.h"
#include "logging/clog.h"

namespace {

// The toolbar's numbers: a number or its digits, within the int range (a fraction
// cut off). Any non-zero visibility expands; a negative full height reserves
// nothing, and the window reserves at most its screen.
constexpr long long kIntMin = INT_MIN;
constexpr long long kIntMax = INT_MAX;

}  // namespace

void BoardMessages::onMessage(const std::string& key, Json::Value& data) {
    const std::string text = cmjson::printable(compactJson(data), 4096);
    gLog.print("msgType = %s ,msg = %s", key.c_str(), text.c_str());
    qInfo("msgType = %s ,msg = %s", key.c_str(), text.c_str());

    std::unique_lock<std::mutex> lock(mutex_);
    simpleBoard* board = board_;
    if (key == "gotodesktop") {
        if (board)
            board->setBoardVisible(0);
        return;
    }
    if (!data.isObject() || (key != "toolbar" && key != "home"))
        return;
    cmjson::Fields f(data);
    const std::string word = f.text("directives", 256);
    auto refuse = [&] {
        const Json::Value& d = static_cast<const Json::Value&>(data)["directives"];
        MQManager::refuse(MQManager::currentTopic(), key, d.isString() ? d.asString() : std::string(), f.fault());
    };
    if (!f.ok())
        return refuse();
    if (key == "toolbar") {
        if (word == "SetBoardVisible") {
            const int visible = f.integerOrDigits("arg.visible", kIntMin, kIntMax);
            if (!f.ok())
                return refuse();
            if (board)
                board->setBoardVisible(visible);
        } else if (word == "ctrlWndChanged") {
            const int id = f.integerOrDigits("arg.id", kIntMin, kIntMax);
            if (!f.ok())
                return refuse();
            if (id == 0 && board)
                board->setBoardVisible(0);
        } else if (word == "toolbarStateChanged") {
            if (f.text("arg.key", 256) == "fullHeight") {
                const int height = f.integerOrDigits("arg.fullHeight", kIntMin, kIntMax);
                if (!f.ok())
                    return refuse();
                setFullHeight(height);
            } else if (!f.ok()) {
                return refuse();
            }
        } else if (word == "onToolbarDisplayChanged") {
            if (f.has("arg.fullHeight")) {
                const int height = f.integerOrDigits("arg.fullHeight", kIntMin, kIntMax);
                if (!f.ok())
                    return refuse();
                setFullHeight(height);
            }
        }
        return;
    }
    if (word == "homeResponseUserInfo") {
        const Json::Value& ticket = f.at("arg.userInfo.sso_tgt");
        f.text("arg.userInfo.sso_tgt", 8192);
        const std::string uid = f.text("arg.userInfo.uid", 256);
        if (!f.ok())
            return refuse();
        if (!ticket.isString() || ticket.asString().empty())
            return;
        userId_ = uid;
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

void BoardMessages::setFullHeight(int height) {
    if (height < 0)
        height = 0;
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
