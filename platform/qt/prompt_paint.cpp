#include "platform/qt/prompt_paint.h"

#include <QByteArray>
#include <QtGlobal>

namespace platform {

void paint_promptly() {
  if (!qEnvironmentVariableIsSet("QT_QPA_UPDATE_IDLE_TIME")) qputenv("QT_QPA_UPDATE_IDLE_TIME", "0");
}

}  // namespace platform
