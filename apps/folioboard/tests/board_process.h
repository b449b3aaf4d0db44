#pragma once
// A folioboard process started from a copy of its suite folder
// (<home>/suite/folioboard/bin/ with config/folio_config.xml for the test broker),
// so that its logs, dumps and ink store stay in the test's home.
#include <sys/types.h>

#include <string>
#include <vector>

namespace boardtest {

class BoardProcess {
 public:
    // `withConfig` false leaves the bus configuration out. Another program can be
    // started the same way (benchmark baselines).
    explicit BoardProcess(const std::string& home, bool withConfig = true, const std::string& program = FOLIOBOARD_PATH,
                          const std::string& name = "folioboard");
    ~BoardProcess();

    const std::string& folder() const { return folder_; }
    // Starts one more instance (extra environment entries "NAME=value"); its pid or -1.
    pid_t start(const std::vector<std::string>& env = {}, const std::vector<std::string>& args = {});
    // The exit status of that instance (128 + signal), -1 on time-out (then killed).
    int waitExit(pid_t pid, int timeoutMs = 10000);
    std::string stderrText(pid_t pid) const;

 private:
    std::string folder_;
    std::string name_;
    std::vector<pid_t> running_;
};

}  // namespace boardtest
