#include "d2canvas/tests/test_app.h"

#include <QGuiApplication>

namespace d2test {

void EnsureGuiApplication() {
  if (QCoreApplication::instance()) return;
  static int argc = 1;
  static char name[] = "d2canvas_tests";
  static char* argv[] = {name, nullptr};
  new QGuiApplication(argc, argv);  // lives for the process
}

}  // namespace d2test
