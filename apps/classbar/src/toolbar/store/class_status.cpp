#include "apps/classbar/src/toolbar/store/class_status.h"

void ClassStatus::reset() {
  std::lock_guard<std::mutex> lock(mutex_);
  freeze_ = 1;
  teachState_ = 0;
  status_ = ServiceStatus();
}

ClassStatus& ClassStatus::instance() {
  static ClassStatus status;
  return status;
}

void ClassStatus::setServiceStatus(const ServiceStatus& status) {
  std::lock_guard<std::mutex> lock(mutex_);
  status_ = status;
}

void ClassStatus::setTeachState(int state) {
  std::lock_guard<std::mutex> lock(mutex_);
  teachState_ = state;
}

void ClassStatus::setFreezeState(int flag) {
  std::lock_guard<std::mutex> lock(mutex_);
  freeze_ = flag;
}

int ClassStatus::freezeState() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return freeze_;
}

bool ClassStatus::isTeaching() const { return teachState() == 1; }

int ClassStatus::teachState() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return teachState_;
}

int ClassStatus::deviceType() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return status_.deviceType;
}

ServiceStatus ClassStatus::serviceStatus() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return status_;
}
