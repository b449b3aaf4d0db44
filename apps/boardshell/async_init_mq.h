#pragma once
// Brings the bus up on its own thread while the board builds its window: reads
// <program folder>/config/<file name>, logs in, and installs the handler's
// onMessage as the bus callback. When the bus cannot start the reason goes to
// standard error and the text log and the application ends with status 1
// (requestAppExit, so it also holds when it comes before the event loop runs).
#include <atomic>
#include <functional>
#include <string>

#include <QThread>

#include <json/value.h>

class BusMessageHandler {
 public:
    // Runs on the bus's session thread.
    virtual void onMessage(const std::string& key, Json::Value& value) = 0;

 protected:
    ~BusMessageHandler() = default;
};

class AsyncInitMQ : public QThread {
 public:
    // The handler is borrowed and must stay until the callback is detached.
    AsyncInitMQ(std::string configFileName, BusMessageHandler* handler, QObject* parent = nullptr);

    bool failed() const { return failed_; }
    // Runs on the start-up thread right after the bus client was set up, before its
    // login (whether or not the set-up worked): the bus library installs its own
    // crash filter there, and the program puts its own back.
    void setAfterInit(std::function<void()> afterInit) { afterInit_ = std::move(afterInit); }
    // Where the configuration is looked for.
    std::string configPath() const;

 protected:
    void run() override;

 private:
    std::string configFileName_;
    BusMessageHandler* handler_;
    std::atomic<bool> failed_{false};
    std::function<void()> afterInit_;
};
