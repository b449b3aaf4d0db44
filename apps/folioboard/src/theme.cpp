#include "apps/folioboard/src/theme.h"

#include <QColor>

namespace GTopic {

namespace {
Topic* g_current = nullptr;

QString white() { return QColor(255, 255, 255, 255).name(); }
}  // namespace

QString White::panelBackground() const { return QStringLiteral("background:rgba(0,0,0,0.65)"); }
QString White::panelBackground2() const { return QStringLiteral("background:rgba(0,0,0,0.65)"); }
QString White::iconColour() const { return white(); }
QString White::iconColour2() const { return white(); }
QString White::textColour() const { return white(); }
QString White::textColour2() const { return white(); }

Topic* current() { return g_current; }
void setCurrent(Topic* topic) { g_current = topic; }

QString read(QString (Topic::*getter)() const) {
    return g_current ? (g_current->*getter)() : QString();
}

}  // namespace GTopic
