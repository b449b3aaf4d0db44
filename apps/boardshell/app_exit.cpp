#include "apps/boardshell/app_exit.h"

#include <atomic>
#include <climits>

#include <QCoreApplication>

namespace {
std::atomic<int> g_exitCode{INT_MIN};
}

void requestAppExit(int code) {
    int none = INT_MIN;
    g_exitCode.compare_exchange_strong(none, code);
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, [code] { QCoreApplication::exit(code); }, Qt::QueuedConnection);
}

int runEventLoop() {
    const int requested = g_exitCode.load();
    if (requested != INT_MIN)
        return requested;
    return QCoreApplication::exec();
}
