#include "platform/qt/prompt_paint.h"

#include <QByteArray>
#include <QtGlobal>

namespace platform {

void paint_promptly() {
  if (!qEnvironmentVariableIsSet("QT_QPA_UPDATE_IDLE_TIME")) qputenv("QT_QPA_UPDATE_IDLE_TIME", "0");
  // (Qt turns shared memory off for any value of the variable, "0" included.)
  if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM") && qgetenv("SUITE_X_SHM") != "1")
    qputenv("QT_XCB_NO_MITSHM", "1");
}

}  // namespace platform
