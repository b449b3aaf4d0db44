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
