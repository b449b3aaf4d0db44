#pragma once
// The toolbar's custom events. Threads other than the GUI thread never touch a
// window: they post one of these to an object living on the GUI thread (mostly
// WndController), whose event() handles it there, in posting order.
#include <QEvent>
#include <QString>
#include <QVariant>

#include <string>

enum AppEventType {
  QML_EVENT = 1001,
  CTRL_WND_CHANGED = 1002,
  LOGIN_STATE_CHANGED = 1003,
  PPT_INIT = 1004,
  SET_TOOLBAR_STATE = 1005,
  SET_TOOLBAR_VISIBLE = 1006,
  SET_FULLSCREEN = 1007,
  UPDATE_LOGO_APP_NAV = 1008,
  DRAW_WINDOW_SIZE = 1009,
  SET_OWNER_TOPMOST = 1010,
  TIMER_CONTROL = 1011,
  SWITCH_SELECT = 1012,
  GOTO_PAGE = 1013,
  CLEAR_SCREEN = 1014,
  WHITEBOARD_STATE = 1015,
  SET_OWNER_WINDOW = 1016,
  SWITCH_TOOLS = 1017,
  SUBJECT_CHANGED = 1018,
  CLASS_STARTED = 1019,
  SERVICE_STATUS_CHANGED = 1020,
  SHOW_GUIDE_DLG = 1021,
  ADD_IMAGE_WINDOW = 1022,
  DOWNLOAD_AVATAR = 1023,
  AVATAR_READY = 1024,
  CLASS_LIST_CHANGED = 1025,
  INTERACT_LAYOUT_CHANGED = 1032,
  OMRA_SET_TOOLBAR_VISIBLE = 1033,
  OMRA_dpiScale = 1034,
};

inline QEvent::Type eventType(AppEventType type) { return static_cast<QEvent::Type>(type); }

// An event of any custom type with up to five values, read by position.
class BaseEvent : public QEvent {
 public:
  explicit BaseEvent(AppEventType type) : QEvent(eventType(type)) {}
  ~BaseEvent() override;

  void setValue(const QVariant& v) { values_[0] = v; }
  void setValue2(const QVariant& v) { values_[1] = v; }
  const QVariant& value() const { return values_[0]; }
  const QVariant& value2() const { return values_[1]; }

 private:
  QVariant values_[5];
};

// A command of the Qt Quick page for the dialog filter of its window.
class QmlEvent : public QEvent {
 public:
  QmlEvent(const QString& cid, const QString& data)
      : QEvent(eventType(QML_EVENT)), cid(cid), data(data) {}
  ~QmlEvent() override;
  QString cid;
  QString data;
};

// The watched window in front changed.
class CtrlWndChangedEvent : public QEvent {
 public:
  CtrlWndChangedEvent(int id, int hwnd, const std::string& title, const std::string& className)
      : QEvent(eventType(CTRL_WND_CHANGED)), id(id), hwnd(hwnd), title(title), className(className) {}
  ~CtrlWndChangedEvent() override;
  int id;
  int hwnd;  // native handle of the watched window, 0 for the desktop
  std::string title;
  std::string className;
};

// The presentation add-in is ready for its slide-show buttons.
class PptInitEvent : public QEvent {
 public:
  PptInitEvent(int processId, int ready)
      : QEvent(eventType(PPT_INIT)), processId(processId), ready(ready) {}
  ~PptInitEvent() override;
  int processId;
  int ready;
};

class QObject;
// Posts a plain event (no values) of this type to `receiver`; callable on any thread.
void postPlainEvent(QObject* receiver, AppEventType type);
// Posts a BaseEvent with one or two values; invalid variants stay unset.
void postValueEvent(QObject* receiver, AppEventType type, const QVariant& v1,
                    const QVariant& v2 = QVariant());
