#pragma once
// The hub's surroundings in offscreen tests: a root object that records the calls of
// its functions, a fake screen, a simulated desktop, a recording launcher, and the
// bus messages the toolbar queued (the bus is not connected in these tests).
#include <QApplication>
#include <QObject>
#include <QVariant>

#include <deque>
#include <string>
#include <vector>

#include "apps/classbar/src/toolbar/ipc/mq/mq_client_manager.h"
#include "apps/classbar/src/toolbar/store/user_manager.h"
#include "apps/classbar/src/toolbar/wnd/wnd_controller.h"
#include "apps/classbar/tests/test_support.h"
#include "platform/desktop/desktop_windows.h"
#include "platform/process/process.h"
#include "platform/qt/display_info.h"
#include "platform/qt/dpi_awareness.h"
#include "proto/kbusMsg.pb.h"

namespace tbtest {

struct RootCall {
  QString name;
  QVariantList args;
};

// Stands in for the page's root object: every function records its call.
class RecordingRoot : public QObject {
  Q_OBJECT
 public:
  std::vector<RootCall> calls;
  std::vector<QVariantList> callsOf(const QString& name) const {
    std::vector<QVariantList> out;
    for (const auto& c : calls)
      if (c.name == name) out.push_back(c.args);
    return out;
  }
  std::vector<QString> names() const {
    std::vector<QString> out;
    for (const auto& c : calls) out.push_back(c.name);
    return out;
  }

  Q_INVOKABLE void initDisplayScale(QVariant a) { rec("initDisplayScale", {a}); }
  Q_INVOKABLE void initDisplayHeight(QVariant a) { rec("initDisplayHeight", {a}); }
  Q_INVOKABLE void initDpiScale(QVariant a) { rec("initDpiScale", {a}); }
  Q_INVOKABLE void switchTools(QVariant a) { rec("switchTools", {a}); }
  Q_INVOKABLE void updatePenState(QVariant a, QVariant b, QVariant c, QVariant d) {
    rec("updatePenState", {a, b, c, d});
  }
  Q_INVOKABLE void destroyChildDlg() { rec("destroyChildDlg", {}); }
  Q_INVOKABLE void closeGuideDlg() { rec("closeGuideDlg", {}); }
  Q_INVOKABLE void setToolbarFoldState(QVariant a) { rec("setToolbarFoldState", {a}); }
  Q_INVOKABLE void setToolbarVisible(QVariant a) { rec("setToolbarVisible", {a}); }
  Q_INVOKABLE void setToolbarState(QVariant a, QVariant b) { rec("setToolbarState", {a, b}); }
  Q_INVOKABLE void updateSceneType(QVariant a) { rec("updateSceneType", {a}); }
  Q_INVOKABLE void rePosWindow(QVariant a) { rec("rePosWindow", {a}); }
  Q_INVOKABLE void updatePptInfo() { rec("updatePptInfo", {}); }
  Q_INVOKABLE void updateClassState(QVariant a) { rec("updateClassState", {a}); }
  Q_INVOKABLE void showGuideDlg() { rec("showGuideDlg", {}); }
  Q_INVOKABLE void showConfirm(QVariant a, QVariant b) { rec("showConfirm", {a, b}); }
  Q_INVOKABLE void updateLoginInfo(QVariant a, QVariant b, QVariant c, QVariant d) {
    rec("updateLoginInfo", {a, b, c, d});
  }
  Q_INVOKABLE void updateLogoAppNav(QVariant a) { rec("updateLogoAppNav", {a}); }
  Q_INVOKABLE void omraSetToolbarVisible(QVariant a) { rec("omraSetToolbarVisible", {a}); }
  Q_INVOKABLE void yarvDpiScale(QVariant a) { rec("yarvDpiScale", {a}); }
  // Signals of the data model go into the same record, as "DM.<signal>".
  void rec(const char* name, QVariantList args) { calls.push_back({name, std::move(args)}); }

};

struct Sent {
  std::string topic, type, data;
};

// What the toolbar queued for the bus, decoded, in order.
inline std::vector<Sent> queued() {
  std::vector<Sent> out;
  for (const PendingMsg& m : MqClientManager::instance().pendingMessages()) {
    KBUS::BusinessMsg msg;
    msg.ParseFromString(m.payload);
    out.push_back({m.topic, msg.type(), msg.data()});
  }
  return out;
}

inline std::vector<std::string> queuedData(const std::string& topic) {
  std::vector<std::string> out;
  for (const Sent& s : queued())
    if (s.topic == topic) out.push_back(s.data);
  return out;
}

class HubFixture {
 public:
  HubFixture() {
    platform::DisplayInfo::install(&display);
    platform::set_process_launcher(&launcher);
    WndController::instance().setRootObject(&root);
    WndController::instance().setDesktopWindows(&desktop);
    // The toolbar's singletons live as long as the test program: each case starts
    // from a fresh hub with nothing queued for the bus from the last.
    WndController::instance().resetState();
    MqClientManager::instance().clearPending();
    LogLines::install();
  }
  ~HubFixture() {
    // A login starts the avatar's download: it ends before the application goes, as
    // when the toolbar quits.
    UserManager::instance().avatarDownloader()->stop();
    WndController::instance().setRootObject(nullptr);
    platform::set_process_launcher(nullptr);
    platform::DisplayInfo::install(nullptr);
  }

  int argc = 1;
  char arg0[16] = "classbar";
  char* argv[2] = {arg0, nullptr};
  bool dpiAware = platform::make_dpi_aware();  // before the application, as the toolbar
  QApplication app{argc, argv};
  platform::FakeDisplayInfo display;
  platform::SimulatedDesktop desktop;
  platform::RecordingLauncher launcher;
  RecordingRoot root;
  FreshStores stores;
};

}  // namespace tbtest
