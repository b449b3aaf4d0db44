#include "d2canvas/tests/test_app.h"
#include "platform/qt/dpi_awareness.h"

#include <QGuiApplication>

namespace d2test {

void EnsureGuiApplication() {
  if (QCoreApplication::instance()) return;
  static int argc = 1;
  static char name[] = "d2canvas_tests";
  static char* argv[] = {name, nullptr};
  platform::make_dpi_aware();
  new QGuiApplication(argc, argv);  // lives for the process
}

}  // namespace d2test
