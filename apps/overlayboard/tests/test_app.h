#pragma once
#include <QApplication>

#include "platform/qt/dpi_awareness.h"

// One application object for every test of the program.
inline QApplication* testApp() {
    static int argc = 1;
    static char name[] = "overlayboard_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        platform::make_dpi_aware();
        return new QApplication(argc, argv);
    }();
    return app;
}
