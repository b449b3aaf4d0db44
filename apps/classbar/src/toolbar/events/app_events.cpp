#include "apps/classbar/src/toolbar/events/app_events.h"

#include <QCoreApplication>

BaseEvent::~BaseEvent() = default;
QmlEvent::~QmlEvent() = default;
CtrlWndChangedEvent::~CtrlWndChangedEvent() = default;
PptInitEvent::~PptInitEvent() = default;

void postPlainEvent(QObject* receiver, AppEventType type) {
  QCoreApplication::postEvent(receiver, new QEvent(eventType(type)));
}

void postValueEvent(QObject* receiver, AppEventType type, const QVariant& v1, const QVariant& v2) {
  auto* event = new BaseEvent(type);
  if (v1.isValid()) event->setValue(v1);
  if (v2.isValid()) event->setValue2(v2);
  QCoreApplication::postEvent(receiver, event);
}
