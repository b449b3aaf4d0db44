#include "apps/classbar/src/toolbar/store/interact_manager.h"

void InteractManager::reset() {
  std::lock_guard<std::mutex> lock(mutex_);
  draftBox_ = classQuiz_ = screenMonitor_ = screenBroadcast_ = false;
  lockScreenControl_ = fullScreenSharePic_ = discuss_ = false;
  interactionShown_ = extInteractionShown_ = false;
  lockScreenState_ = broadcastState_ = extInteractionKind_ = -1;
}

InteractManager& InteractManager::instance() {
  static InteractManager manager;
  return manager;
}

InteractManager::~InteractManager() = default;

int InteractManager::interactTypeOf(const std::string& word) {
  static const std::pair<const char*, int> table[] = {
      {"all", 0}, {"quick", 3}, {"vote", 2}, {"random", 5}, {"scShare", 10}, {"scLock", 11},
      {"scUnlock", 12}, {"boardcastingBegin", 13}, {"boardcastingEnd", 14}, {"exit", 16}};
  for (const auto& row : table)
    if (word == row.first) return row.second;
  return -1;
}

bool InteractManager::get(const bool& field) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return field;
}
int InteractManager::get(const int& field) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return field;
}
void InteractManager::set(bool& field, bool value) {
  std::lock_guard<std::mutex> lock(mutex_);
  field = value;
}
void InteractManager::set(int& field, int value) {
  std::lock_guard<std::mutex> lock(mutex_);
  field = value;
}

void InteractManager::setDraftBoxShow(bool on) { set(draftBox_, on); }
void InteractManager::setQuizShow(bool on) { set(classQuiz_, on); }
void InteractManager::setScreenMonitorShow(bool on) { set(screenMonitor_, on); }
void InteractManager::setScreenBroadcastShow(bool on) { set(screenBroadcast_, on); }
void InteractManager::setLockScreenControlShow(bool on) { set(lockScreenControl_, on); }
void InteractManager::setShareShow(bool on) { set(fullScreenSharePic_, on); }
void InteractManager::setDiscussShow(bool on) { set(discuss_, on); }
void InteractManager::setLockScreenState(int state) { set(lockScreenState_, state); }
void InteractManager::setScreenBroadcastState(int state) { set(broadcastState_, state); }

void InteractManager::setInteractionStatus(const InteractionStatus& s) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (s.mode == 1) {
    extInteractionKind_ = s.subMode;
    extInteractionShown_ = s.status == 1;
  } else {
    interactionShown_ = s.status == 1;
  }
}

bool InteractManager::draftBoxShow() const { return get(draftBox_); }
bool InteractManager::quizShow() const { return get(classQuiz_); }
bool InteractManager::screenMonitorShow() const { return get(screenMonitor_); }
bool InteractManager::screenBroadcastShow() const { return get(screenBroadcast_); }
bool InteractManager::lockScreenControlShow() const { return get(lockScreenControl_); }
bool InteractManager::shareShow() const { return get(fullScreenSharePic_); }
bool InteractManager::discussShow() const { return get(discuss_); }
bool InteractManager::interactionShown() const { return get(interactionShown_); }
bool InteractManager::extInteractionShown() const { return get(extInteractionShown_); }
int InteractManager::lockScreenState() const { return get(lockScreenState_); }
int InteractManager::screenBroadcastState() const { return get(broadcastState_); }
int InteractManager::extInteractionKind() const { return get(extInteractionKind_); }
