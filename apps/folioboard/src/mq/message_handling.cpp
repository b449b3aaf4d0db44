// What the board does with the words of the classroom toolbar and the home
// application; runs on the bus's session thread and reaches the window only
// through queued calls and signals.
#include <QMetaObject>
#include <QtDebug>

#include "apps/boardshell/app_exit.h"
#include "apps/boardshell/mq_manager.h"
#include "apps/folioboard/src/folio_board.h"
#include "apps/folioboard/src/mq/toolbar_word.h"
#include "apps/folioboard/src/single_application.h"
#include "board/canvas/ink_data_settings.h"
#include "common/json/cm_json.h"
#include "logging/clog.h"

std::string colorToHex(int rgb) {
    return "#" + QStringLiteral("%1").arg(rgb, 6, 16, QLatin1Char('0')).toStdString();
}

std::mutex& SingleApplication::loginMutex() {
    static std::mutex mutex;
    return mutex;
}

SingleApplication::LoginState& SingleApplication::loginState() {
    static LoginState state;
    return state;
}

bool SingleApplication::isLoggedIn() {
    std::lock_guard<std::mutex> lock(loginMutex());
    return loginState().loggedIn;
}

std::string SingleApplication::currentUserId() {
    std::lock_guard<std::mutex> lock(loginMutex());
    return loginState().userId;
}

Json::Value SingleApplication::toolbarPenToArgs(const Json::Value& pen) {
    Json::Value msg;
    msg["directives"] = "pen";
    msg["arg"]["pen"] = pen;
    ToolbarWord word;
    decodeToolbarWord(msg, &word, nullptr);
    return word.pen;
}

namespace {

// The refusal line of a message this board will not act on.
void refuse(const std::string& key, const Json::Value& msg, const std::string& fault) {
    const Json::Value* d = msg.isObject() ? msg.find("directives", "directives" + 10) : nullptr;
    MQManager::refuse(MQManager::currentTopic(), key, d && d->isString() ? d->asString() : std::string(), fault);
}

}  // namespace

void SingleApplication::onMessage(const std::string& key, Json::Value& value) {
    if (key != "home") {
        // A word for the window that comes before the window exists waits for it (a
        // bounded few: they come only while the window is built). The home
        // application's words need no window: the login is recorded at once.
        constexpr size_t kMaxEarlyWords = 256;
        std::lock_guard<std::mutex> lock(loginMutex());
        if (!mainWindow_) {
            if (earlyWords_.size() < kMaxEarlyWords)
                earlyWords_.emplace_back(key, value);
            return;
        }
    }
    const std::string text = compactJson(value);
    const std::string shown = cmjson::printable(text, 4096);
    qInfo("msgType = %s ,msg = %s", key.c_str(), shown.c_str());
    gLog.debug("Recive message, Type = %s,,msg = %s", key.c_str(), shown.c_str());

    const Json::Value& msg = value;
    cmjson::Fields f(msg);
    FolioBoard* window = mainWindow_;
    if (key == "gotodesktop") {
        if (window)
            emit window->desktopTrigger();
    } else if (key == "aiboard") {
        const std::string directive = f.text("directives", ToolbarRanges::kDirectiveBytes);
        if (directive == "setAIBoardStatus") {
            const int status = f.integer("arg.status", 0, 1);
            if (!f.ok())
                return refuse(key, msg, f.fault());
            if (window)
                QMetaObject::invokeMethod(
                    window, [window, status] { window->setAIBoardOpen(status == 1); }, Qt::QueuedConnection);
        } else if (!f.ok()) {
            refuse(key, msg, f.fault());
        }
    } else if (key == "home") {
        const std::string directive = f.text("directives", ToolbarRanges::kDirectiveBytes);
        if (!f.ok())
            return refuse(key, msg, f.fault());
        if (directive == "homeResponseUserInfo" || directive == "homeUserLoginSuccess") {
            const std::string ticket = f.text("arg.userInfo.sso_tgt", 8192);
            const std::string uid = f.text("arg.userInfo.uid", 256);
            if (!f.ok())
                return refuse(key, msg, f.fault());
            handleLogin(ticket, uid);
        } else if (directive == "homeUserLogoutSuccess" || directive == "homeUserExitSuccess") {
            requestAppExit(0);
        }
    } else if (key == "toolbar") {
        ToolbarWord word;
        std::string fault;
        if (!decodeToolbarWord(msg, &word, &fault))
            return refuse(key, msg, fault);
        handleToolbar(word);
    }
}

void SingleApplication::handleLogin(const std::string& ticket, const std::string& id) {
    bool loggedIn;
    FolioBoard* window;
    if (ticket.empty()) {
        gLog.debug("tgt is null !!!");
        std::lock_guard<std::mutex> lock(loginMutex());
        loggedIn = loginState().loggedIn;
        window = mainWindow_;
    } else {
        {
            std::lock_guard<std::mutex> lock(loginMutex());
            loginState().userId = id;
            loginState().loggedIn = true;
            loggedIn = true;
            window = mainWindow_;
        }
        setInkDataUserId(id.empty() ? "FFFFFFFF" : id);
        gLog.debug("login success !!!");
    }
    if (loggedIn && window)
        emit toolSignals(FolioEnum::SourceBus, FolioEnum::ActionLoginDone, Json::Value());
}

void SingleApplication::handleToolbar(const ToolbarWord& word) {
    FolioBoard* window = mainWindow_;
    if (!window)
        return;
    if (word.toolWord && !toolStateApplied_) {
        // The first tool word carries the toolbar's whole pen and eraser state: the
        // window takes it over before it handles the action itself.
        const Json::Value pen = word.pen;
        const Json::Value eraser = word.eraser;
        toolStateApplied_ = true;
        QMetaObject::invokeMethod(
            window,
            [window, pen, eraser] {
                window->applyToolbarState(pen, eraser);
                window->applyToolSettings();
            },
            Qt::QueuedConnection);
    }
    emit toolSignals(FolioEnum::SourceBus, word.action, word.args);
}

void SingleApplication::subscribeToolbarState() {
    FolioBoard* window = mainWindow_;
    if (window && !toolStateApplied_)
        window->applyToolSettings();
    // Made when the connection comes up (also with no home application around) and
    // again at every later connect, e.g. after the broker restarted.
    MQManager::instance()->setConnectHook([] {
        MQManager* mq = MQManager::instance();
        mq->subscribe("toolbar-state-persistent", 1);
        mq->getPersistentTopicMsgs("toolbar-state-persistent");
    });
}

void SingleApplication::onWindowVisibleChange(bool visible) {
    if (standalone_) {
        MQManager::instance()->setToolbarVisible(!visible);
        return;
    }
    if (!visible) {
        Json::Value data;
        data["directives"] = "whiteboardState";
        data["arg"]["state"] = 0;
        MQManager::instance()->sendBusinessMsg("shared-bussiness-0", "toolbar", compactJson(data));
    }
}
