#pragma once
// The whiteboard's application object: lets one board run per user and hands a
// second start over to the first (which comes to the front), keeps the user's
// login, follows the words of the classroom toolbar and the home application
// (mq/message_handling.cpp) and ends on logout.
//
// One instance: a named lock decides; the first instance listens on a user-only
// local socket in the runtime folder, and a later start writes its last argument
// there and ends.
#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include <QApplication>

#include <json/value.h>

#include "apps/boardshell/async_init_mq.h"
#include "apps/boardshell/json_metatype.h"
#include "apps/folioboard/src/folio_enum.h"

class FolioBoard;

namespace platform {
class DisplayInfo;
class NamedLock;
}

class SingleApplication : public QApplication, public BusMessageHandler {
    Q_OBJECT

 public:
    static constexpr const char* kOrganisation = "kestrum.vzt";
    static constexpr const char* kApplication = "folioboard";

    SingleApplication(int& argc, char** argv);
    // Before any Qt object exists (a second start stays quick): when another board
    // runs, hands it the last argument and returns true; else this process keeps the
    // instance lock and the constructor starts the hand-over server.
    static bool handOverToRunningInstance(int argc, char** argv);
    // The types that cross threads in queued signals.
    static void registerMetaTypes();
    ~SingleApplication() override;

    // Another instance runs; this process must end.
    bool isRunning() const { return isRunning_; }
    bool standalone() const { return standalone_; }
    void setStandalone(bool standalone) { standalone_ = standalone; }

    // The local socket of the first instance ("<runtime folder>/kestrum.vztfolioboard").
    static QString serverPath();

    // Any change of the screen's size from `screen` ends the event loop (status 0).
    void quitOnScreenResize(platform::DisplayInfo* display, const QRect& screen);

    void setMainWindow(FolioBoard* window);
    FolioBoard* mainWindow() const { return mainWindow_; }

    // Bus messages (session thread).
    void onMessage(const std::string& key, Json::Value& value) override;
    // Follows the toolbar's retained tool state from now on, across reconnections.
    void subscribeToolbarState();
    bool toolStateApplied() const { return toolStateApplied_; }

    static Json::Value toolbarPenToArgs(const Json::Value& pen);

    // The login state, safe from any thread.
    static bool isLoggedIn();
    static std::string currentUserId();

 public slots:
    void onWindowVisibleChange(bool visible);

 signals:
    void toolSignals(FolioEnum::MsgSource source, FolioEnum::EnumAction action, Json::Value args);

 private:
    void startLocalServer();
    static bool handOver(const std::string& text);
    void bringToFront();
    void handleLogin(const Json::Value& value);
    struct LoginState {
        bool loggedIn = false;
        std::string userId;
    };
    // The login state and the lock that orders it against setMainWindow.
    static std::mutex& loginMutex();
    static LoginState& loginState();
    void handleToolbar(const Json::Value& value);

    bool standalone_ = false;
    bool isRunning_ = false;
    std::atomic<bool> toolStateApplied_{false};
    std::atomic<FolioBoard*> mainWindow_{nullptr};
    bool desktopPending_ = false;  // a "GotoDesktop" before setMainWindow; under loginMutex
};

// "#" and the value in lower-case hexadecimal, at least six digits: 16711680 -> "#ff0000".
std::string colorToHex(int rgb);
