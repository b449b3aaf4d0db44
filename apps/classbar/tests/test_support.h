#pragma once
// Helpers of the toolbar's tests: the log lines the toolbar writes, the events it
// posts, and waiting with the event loop turning.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QObject>
#include <QTemporaryDir>
#include <QVariant>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "apps/classbar/src/toolbar/events/app_events.h"
#include "apps/classbar/src/toolbar/store/class_status.h"
#include "apps/classbar/src/toolbar/store/config_manager.h"
#include "apps/classbar/src/toolbar/store/interact_manager.h"
#include "apps/classbar/src/toolbar/store/user_manager.h"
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

// The toolbar's stores as a fresh process has them, whatever ran before in the test
// program: nobody logged in, no class, no interaction, no teacher's settings, and
// the registry and the data root (the XDG data folder) in a private folder, so a
// login writes nothing outside it. The environment comes back at the end.
class FreshStores {
 public:
  FreshStores() {
    set("FOLIO_REGISTRY_DIR", dir_.path().toStdString() + "/registry");
    set("XDG_DATA_HOME", dir_.path().toStdString() + "/data");
    ConfigManager::instance().reset();
    UserManager::instance().reset();
    ClassStatus::instance().reset();
    InteractManager::instance().reset();
  }
  ~FreshStores() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->wasSet) ::setenv(it->name.c_str(), it->value.c_str(), 1);
      else ::unsetenv(it->name.c_str());
    }
  }
  FreshStores(const FreshStores&) = delete;
  FreshStores& operator=(const FreshStores&) = delete;
  // The private folder; the data root is <folder>/data/melnis.
  std::string folder() const { return dir_.path().toStdString(); }

 private:
  void set(const char* name, const std::string& value) {
    const char* old = std::getenv(name);
    saved_.push_back({name, old ? old : "", old != nullptr});
    ::setenv(name, value.c_str(), 1);
  }
  struct Saved {
    std::string name, value;
    bool wasSet;
  };
  QTemporaryDir dir_;
  std::vector<Saved> saved_;
};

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
