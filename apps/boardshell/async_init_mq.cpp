#include "apps/boardshell/async_init_mq.h"

#include <cstdio>

#include <QCoreApplication>

#include "apps/boardshell/app_exit.h"
#include "apps/boardshell/mq_manager.h"
#include "logging/clog.h"
#include "platform/paths.h"
#include "platform/thread.h"

AsyncInitMQ::AsyncInitMQ(std::string configFileName, BusMessageHandler* handler, QObject* parent)
    : QThread(parent), configFileName_(std::move(configFileName)), handler_(handler) {}

std::string AsyncInitMQ::configPath() const { return platform::program_dir() + "/config/" + configFileName_; }

void AsyncInitMQ::run() {
    // A Qt thread, not one of platform::start_thread's: it takes its signal stack itself.
    platform::crash_alt_stack_for_this_thread();
    MQManager* mq = MQManager::instance();
    // The handler is in place before the login: the first words after it (an answer,
    // a word of the toolbar) are not lost.
    BusMessageHandler* handler = handler_;
    mq->setMessageCallback([handler](const std::string& key, Json::Value& value) { handler->onMessage(key, value); });
    const bool started = mq->init(configPath(), afterInit_);
    if (!started) {
        const std::string reason = mq->initError();
        std::fprintf(stderr, "%s\n", reason.c_str());
        gLog.error("bus not started: %s", reason.c_str());
        failed_ = true;
        requestAppExit(1);
    }
}
