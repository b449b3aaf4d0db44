#pragma once
// A loaded machine for the tests and benchmarks that must hold on one: processes that
// only spin, at the lowest priority (nice 19), so that they take every idle moment of
// the processors without holding back anything that wants to run. Each ends with the
// object (and with this process).
#include <sys/types.h>

#include <vector>

namespace testsupport {

class BusyLoad {
 public:
  explicit BusyLoad(int processes = 8);
  ~BusyLoad();
  BusyLoad(const BusyLoad&) = delete;
  BusyLoad& operator=(const BusyLoad&) = delete;

  int running() const { return static_cast<int>(pids_.size()); }

 private:
  std::vector<pid_t> pids_;
};

}  // namespace testsupport
