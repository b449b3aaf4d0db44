#include "apps/classbar/src/toolbar/qml/data_model.h"

#include <QFileInfo>
#include <QUrl>
#include <QVariant>

#include "apps/classbar/src/toolbar/store/class_status.h"
#include "apps/classbar/src/toolbar/store/config_manager.h"
#include "apps/classbar/src/toolbar/store/interact_manager.h"
#include "apps/classbar/src/toolbar/wnd/wnd_controller.h"

DataModel& DataModel::instance() {
  static DataModel* model = new DataModel;  // lives as long as the page
  return *model;
}

QVariantList DataModel::classList() const {
  std::lock_guard<std::mutex> lock(mutex_);
  QVariantList out;
  for (const auto& entry : UserManager::instance().classes()) out.append(QVariant::fromValue(entry.second));
  return out;
}

std::vector<QPptInfo> DataModel::selectPpts(const std::vector<PptWindowInfo>& list) {
  QString shown;
  for (auto it = list.rbegin(); it != list.rend(); ++it)
    if (it->playHwnd != 0) {
      shown = it->id;
      break;
    }
  std::vector<QPptInfo> out;
  for (auto it = list.rbegin(); it != list.rend() && out.size() < 2; ++it) {
    if (it->id == shown) shown.clear();
    if (shown.isEmpty() || out.empty()) out.push_back(QPptInfo{it->id, it->name});
  }
  return out;
}

QVariantList DataModel::pptInfoList() const {
  std::lock_guard<std::mutex> lock(mutex_);
  // The hub's copy is taken under the hub's own lock: the bus thread rewrites it.
  QVariantList out;
  for (const QPptInfo& p : selectPpts(WndController::instance().pptList())) out.append(QVariant::fromValue(p));
  return out;
}

UserInfo DataModel::loginUserInfo() const { return UserManager::instance().loginUserInfo(); }

QString DataModel::avatarSource() const {
  const QString name = UserManager::instance().loginUserInfo().avatarFileName;
  const QFileInfo file(name);
  if (name.isEmpty() || !file.isFile() || file.size() == 0) return QString();
  return QUrl::fromLocalFile(file.absoluteFilePath()).toString();
}

QString DataModel::subjectName() const {
  return QString::fromStdString(UserManager::instance().subjectKey());
}

QString DataModel::currentClassId() const { return UserManager::instance().currentClassId(); }

QString DataModel::classState() const {
  const ServiceStatus s = ClassStatus::instance().serviceStatus();
  if ((s.justSinkRequired && (s.justSinkStatus == 0 || s.justSinkStatus == 1)) ||
      (s.pollboxRequired && s.pollboxReadyStatus == 0))
    return "error";
  switch (ClassStatus::instance().teachState()) {
    case 1: return "in";
    case 2: return "connecting";
    default: return "over";
  }
}

QString DataModel::freezeState() const {
  return ClassStatus::instance().serviceStatus().justSinkIsPaused ? "freeze" : "unfreeze";
}

bool DataModel::isClassTeaching() const { return ClassStatus::instance().isTeaching(); }
int DataModel::clientMode() const { return ConfigManager::instance().clientMode(); }
int DataModel::assistantMode() const { return ConfigManager::instance().assistantMode(); }
QString DataModel::markState() const { return ConfigManager::instance().interactMark() == 1 ? "on" : "off"; }

namespace {
QString onOff(int state) { return state == 1 ? "on" : state == 0 ? "off" : "none"; }
}  // namespace

QString DataModel::lockScreenState() const { return onOff(InteractManager::instance().lockScreenState()); }
QString DataModel::screenBroadcastState() const {
  return onOff(InteractManager::instance().screenBroadcastState());
}
bool DataModel::isDraftBoxShow() const { return InteractManager::instance().draftBoxShow(); }
bool DataModel::isQuizShow() const { return InteractManager::instance().quizShow(); }
bool DataModel::isScreenMonitorShow() const { return InteractManager::instance().screenMonitorShow(); }
bool DataModel::isScreenBroadcastShow() const { return InteractManager::instance().screenBroadcastShow(); }
bool DataModel::isLockScreenControlShow() const {
  return InteractManager::instance().lockScreenControlShow();
}
bool DataModel::isShareShow() const { return InteractManager::instance().shareShow(); }
bool DataModel::isDiscussShow() const { return InteractManager::instance().discussShow(); }
bool DataModel::isInteractShow() const { return InteractManager::instance().interactionShown(); }
bool DataModel::isInteractExShow() const { return InteractManager::instance().extInteractionShown(); }
int DataModel::interactExMode() const { return InteractManager::instance().extInteractionKind(); }
