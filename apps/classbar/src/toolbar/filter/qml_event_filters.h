#pragma once
// The receivers of the page's commands. QmlController posts each command of a page
// window to the filter registered for that window's name; the filter acts on the
// toolbar's singletons (WndController, DrawManager, MqClientManager) on the GUI
// thread and keeps nothing between commands. Events of other types are ignored.
#include <QObject>
#include <QString>

class QmlEventFilter : public QObject {
  Q_OBJECT
 public:
  QmlEventFilter() = default;
  ~QmlEventFilter() override;
};

// "dlgPen": pen colour, width and kind. After every command, known or not, the pen
// goes to the overlay, the state to the boards under "pen" and back to the page.
class PenEventFilter : public QmlEventFilter {
  Q_OBJECT
 public:
  ~PenEventFilter() override;
  bool event(QEvent* event) override;
};

// "dlgEraser": eraser size, slide-to-clear and area clear.
class EraserEventFilter : public QmlEventFilter {
  Q_OBJECT
 public:
  ~EraserEventFilter() override;
  bool event(QEvent* event) override;
};

// "sceneToolbar": the strip's own buttons, its visibility and its answer to a scale
// query.
class SceneToolbarEventFilter : public QmlEventFilter {
  Q_OBJECT
 public:
  ~SceneToolbarEventFilter() override;
  bool event(QEvent* event) override;
};

namespace platform {
class Clock;
}

// "dlgLogo": the navigation menu. Modules of the home application, the class and
// its freeze, switching the class, desktop, presentations, interaction window and
// assistants. Every command, known or not, ends with the select tool; a few first
// collapse the writing board. Freeze requests closer than 2 s to the last one sent
// are dropped (and then nothing else happens).
class LogoEventFilter : public QmlEventFilter {
  Q_OBJECT
 public:
  LogoEventFilter();
  ~LogoEventFilter() override;
  bool event(QEvent* event) override;
  // The clock of the freeze debounce (the steady clock unless set). Not owned.
  void setClock(const platform::Clock* clock);

 private:
  // False when the debounce dropped the request.
  bool freeze();

  const platform::Clock* clock_;
  bool freezeSent_ = false;  // a freeze request has been sent
  long long lastFreezeMs_ = 0;
};

// "mainWindow": the buttons of a main page of that name (usage reports, draw modes,
// folding, its owner window). No command switches the tool.
class MainWindowEventFilter : public QmlEventFilter {
  Q_OBJECT
 public:
  ~MainWindowEventFilter() override;
  bool event(QEvent* event) override;
};

// "dlgMore": undo and redo, the focus tool, photo, recording, timer and the writing
// board.
class MoreEventFilter : public QmlEventFilter {
  Q_OBJECT
 public:
  ~MoreEventFilter() override;
  bool event(QEvent* event) override;
};
