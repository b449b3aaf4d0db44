#pragma once
// Helpers of the toolbar's tests: the log lines the toolbar writes, the events it
// posts, and waiting with the event loop turning.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QObject>
#include <QVariant>

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "apps/classbar/src/toolbar/events/app_events.h"
#include "logging/log_stream.h"
#include "testsupport/log_lines.h"

namespace tbtest {

using LogLines = testsupport::LogLines;

// Turns the event loop until `pred` holds or `ms` have passed.
template <class Pred>
bool waitUntil(Pred pred, int ms = 5000) {
  QElapsedTimer timer;
  timer.start();
  while (!pred()) {
    if (timer.elapsed() > ms) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

struct SeenEvent {
  int type;
  QVariant value, value2;
};

// Records the toolbar's events delivered to one object.
class EventRecorder : public QObject {
 public:
  explicit EventRecorder(QObject* target) : target_(target) { target->installEventFilter(this); }
  ~EventRecorder() override { target_->removeEventFilter(this); }
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() > QEvent::User && e->type() < QEvent::User + 100) {
      SeenEvent seen{e->type(), {}, {}};
      if (auto* b = dynamic_cast<BaseEvent*>(e)) {
        seen.value = b->value();
        seen.value2 = b->value2();
      }
      events.push_back(seen);
    }
    return false;
  }
  int count(int type) const {
    return static_cast<int>(std::count_if(events.begin(), events.end(),
                                          [&](const SeenEvent& s) { return s.type == type; }));
  }
  std::vector<SeenEvent> events;

 private:
  QObject* target_;
};

}  // namespace tbtest
