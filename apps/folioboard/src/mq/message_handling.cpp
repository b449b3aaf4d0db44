// What the board does with the words of the classroom toolbar and the home
// application; runs on the bus's session thread and reaches the window only
// through queued calls and signals.
#include <QMetaObject>
#include <QtDebug>

#include "apps/boardshell/app_exit.h"
#include "apps/boardshell/mq_manager.h"
#include "apps/folioboard/src/folio_board.h"
#include "apps/folioboard/src/single_application.h"
#include "board/canvas/ink_data_settings.h"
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
    const int type = pen["type"].asInt();
    Json::Value args(Json::objectValue);
    args["type"] = (type == 2 || type == 3) ? FolioEnum::PenTypeBrush : FolioEnum::PenTypePen;
    args["width"] = pen["thickness"].asDouble();
    args["widthIndex"] = pen["thicknessIndex"].asInt();
    args["color"] = colorToHex(pen["color"].asInt());
    return args;
}

void SingleApplication::onMessage(const std::string& key, Json::Value& value) {
    const std::string text = compactJson(value);
    qInfo("msgType = %s ,msg = %s", key.c_str(), text.c_str());
    gLog.debug("Recive message, Type = %s,,msg = %s", key.c_str(), text.c_str());

    const Json::Value& msg = value;
    FolioBoard* window = mainWindow_;
    if (key == "gotodesktop") {
        {
            // Before the window is set up the word waits for it (setMainWindow).
            std::lock_guard<std::mutex> lock(loginMutex());
            window = mainWindow_;
            if (!window)
                desktopPending_ = true;
        }
        if (window)
            emit window->desktopTrigger();
    } else if (key == "aiboard") {
        if (msg["directives"].asString() == "setAIBoardStatus" && window) {
            const bool open = msg["arg"]["status"].asInt() == 1;
            QMetaObject::invokeMethod(window, [window, open] { window->setAIBoardOpen(open); }, Qt::QueuedConnection);
        }
    } else if (key == "home") {
        const std::string directive = msg["directives"].asString();
        if (directive == "homeResponseUserInfo" || directive == "homeUserLoginSuccess") {
            handleLogin(msg);
        } else if (directive == "homeUserLogoutSuccess" || directive == "homeUserExitSuccess") {
            requestAppExit(0);
        }
    } else if (key == "toolbar") {
        handleToolbar(msg);
    }
}

void SingleApplication::handleLogin(const Json::Value& msg) {
    const std::string ticket = msg["arg"]["userInfo"]["sso_tgt"].asString();
    bool loggedIn;
    FolioBoard* window;
    if (ticket.empty()) {
        gLog.debug("tgt is null !!!");
        std::lock_guard<std::mutex> lock(loginMutex());
        loggedIn = loginState().loggedIn;
        window = mainWindow_;
    } else {
        const std::string id = msg["arg"]["userInfo"]["uid"].asString();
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

void SingleApplication::handleToolbar(const Json::Value& msg) {
    const std::string directive = msg["directives"].asString();
    FolioEnum::EnumAction action = FolioEnum::ActionNone;
    Json::Value args;
    const bool toolWord = directive == "select" || directive == "pen" || directive == "eraser";
    if (directive == "clear") {
        action = FolioEnum::ActionClear;
    } else if (directive == "undo") {
        action = FolioEnum::ActionUndo;
    } else if (directive == "redo") {
        action = FolioEnum::ActionRedo;
    } else if (directive == "select") {
        action = FolioEnum::ActionSelect;
    } else if (directive == "pen") {
        action = FolioEnum::ActionPen;
        args = toolbarPenToArgs(msg["arg"]["pen"]);
    } else if (directive == "eraser") {
        action = FolioEnum::ActionEraser;
        args = msg["arg"]["eraser"];
    }
    FolioBoard* window = mainWindow_;
    if (!window)
        return;
    if (toolWord && !toolStateApplied_) {
        // The first tool word carries the toolbar's whole pen and eraser state: the
        // window takes it over before it handles the action itself.
        const Json::Value pen = toolbarPenToArgs(msg["arg"]["pen"]);
        const Json::Value eraser = msg["arg"]["eraser"];
        toolStateApplied_ = true;
        QMetaObject::invokeMethod(
            window,
            [window, pen, eraser] {
                window->applyToolbarState(pen, eraser);
                window->applyToolSettings();
            },
            Qt::QueuedConnection);
    }
    emit toolSignals(FolioEnum::SourceBus, action, args);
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
