#pragma once
#include <QApplication>

// One application object for every test of the program.
inline QApplication* testApp() {
    static int argc = 1;
    static char name[] = "overlayboard_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return app;
}
