#include "platform/qt/draw_without_gl.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QOpenGLContext>
#include <QtGlobal>

namespace platform {

namespace {

// Called once the application object exists. Qt reads the variable when it is first
// asked about GL, which this question does now; after it the programs this one
// starts no longer inherit the variable.
void settle_without_gl() {
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) QOpenGLContext::supportsThreadedOpenGL();
  qunsetenv("QT_XCB_GL_INTEGRATION");
}

}  // namespace

void draw_without_gl() {
  if (qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION")) return;
  qputenv("QT_XCB_GL_INTEGRATION", "none");
  qAddPreRoutine(settle_without_gl);
}

}  // namespace platform
