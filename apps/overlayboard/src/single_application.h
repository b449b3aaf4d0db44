#pragma once
// The writing board's application object: one board per user (a named lock
// decides; the first instance listens on a user-only local socket, a later
// start writes its first argument there and ends with 0), the bus words
// (BoardMessages), and the end of the program when the screen size changes.
#include <string>

#include <QApplication>

#include "apps/boardshell/async_init_mq.h"
#include "apps/overlayboard/src/board_messages.h"

class simpleBoard;

class SingleApplication : public QApplication, public BusMessageHandler {
    Q_OBJECT

 public:
    SingleApplication(int& argc, char** argv);
    ~SingleApplication() override;

    // Before any Qt object exists: when another board runs, hands it argv[1] (or
    // an empty text) and returns true.
    static bool handOverToRunningInstance(int argc, char** argv);
    static QString serverPath();

    bool isRunning() const { return running_; }
    void setMainWindow(simpleBoard* board) { messages_.setMainWindow(board); }
    void onMessage(const std::string& key, Json::Value& data) override { messages_.onMessage(key, data); }
    // Any later change of the screen's size (DisplayInfo's screen) ends the program.
    void quitOnScreenResize();

 public slots:
    void forceQuit();

 private:
    void startLocalServer();

    bool running_ = false;
    BoardMessages messages_;
};

// The owner window id of the command line: argv[1] by the atol rules, else 0.
unsigned long ownerFromArguments(int argc, char** argv);
