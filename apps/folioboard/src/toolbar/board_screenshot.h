#pragma once
// The board saved as a PNG picture in "screenshots/" beside the program (the
// current directory), named after the local time, and its relative path sent
// as one text frame to a WebSocket listener on this machine. The bars named
// are hidden while the picture is taken.
#include <functional>

#include <QDateTime>
#include <QList>
#include <QRect>
#include <QString>

class QWidget;

namespace screenshot {

// Where the notice goes; ws://127.0.0.1:12122/ unless set.
QString endpoint();
void setEndpoint(const QString& url);

// The wall clock that names the files; the local time unless set (tests).
using WallClock = std::function<QDateTime()>;
void setClock(WallClock clock);  // an empty function restores the local time

// "Y-M-D-h-m-s.png" without leading zeros.
QString fileName(const QDateTime& time);

// Saves `window` over `rect` without `hidden` and sends the notice. Returns the
// relative path written ("screenshots/..."), or an empty text when the save
// failed (then no notice goes out). A name taken already within the same
// second gets "-1", "-2", ... before ".png"; the notice names the file written.
QString take(QWidget* window, const QRect& rect, const QList<QWidget*>& hidden);

}  // namespace screenshot
