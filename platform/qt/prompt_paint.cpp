#include "platform/qt/prompt_paint.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QtGlobal>

namespace platform {

namespace {

// Called once the application object exists, when Qt has read the variable: the
// programs this one starts keep Qt's own way of sending pixels.
void forget_socket_transfer() { qunsetenv("QT_XCB_NO_MITSHM"); }

}  // namespace

void paint_promptly() {
  if (!qEnvironmentVariableIsSet("QT_QPA_UPDATE_IDLE_TIME")) qputenv("QT_QPA_UPDATE_IDLE_TIME", "0");
  // (Qt turns shared memory off for any value of the variable, "0" included.)
  if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM") && qgetenv("SUITE_X_SHM") != "1") {
    qputenv("QT_XCB_NO_MITSHM", "1");
    qAddPreRoutine(forget_socket_transfer);
  }
}

}  // namespace platform
