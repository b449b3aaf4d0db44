#pragma once
// The lesson as the core service reports it: teaching state, the last full status
// report and the screen-freeze flag. Written from the bus thread, read on the GUI
// thread; every access holds the object's mutex.
#include <mutex>

struct ServiceStatus {
  int clientMode = 0;
  int deviceType = 0;  // 0 pad, 1 screen
  int teachStatus = 0;
  int pollboxReadyStatus = 0;
  int pollboxConnectStatus = 0;
  int pollboxOccupiedStatus = 0;
  bool pollboxRequired = false;
  int justSinkStatus = 0;
  bool justSinkIsPaused = false;
  bool justSinkRequired = false;
};

class ClassStatus {
 public:
  static ClassStatus& instance();

  void setServiceStatus(const ServiceStatus& status);
  // 0 class over (or none), 1 in class, 2 connecting.
  void setTeachState(int state);
  // 1 while the students' screens are not frozen, 0 while they are.
  void setFreezeState(int flag);
  int freezeState() const;
  bool isTeaching() const;
  int teachState() const;
  int deviceType() const;
  ServiceStatus serviceStatus() const;
  // Back to the state of a fresh process: no class, screens not frozen, no report.
  void reset();

 private:
  mutable std::mutex mutex_;
  int freeze_ = 1;
  int teachState_ = 0;
  ServiceStatus status_;
};
