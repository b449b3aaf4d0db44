#include "bench/folioboard/startup_probe.h"

#include <signal.h>

#include <chrono>
#include <fstream>
#include <thread>

namespace boardbench {

namespace {

using Clock = std::chrono::steady_clock;

long rssKb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}

template <typename Field>
double mean(const std::vector<StartupSample>& samples, Field field) {
    double sum = 0;
    for (const auto& s : samples)
        sum += field(s);
    return samples.empty() ? 0 : sum / samples.size();
}

}  // namespace

StartupSample measureStartup(boardtest::BoardProcess& program, platform::DesktopWindows& desktop,
                             const std::string& title, const std::vector<std::string>& args, int idleSeconds) {
    StartupSample s;
    const auto start = Clock::now();
    const pid_t pid = program.start({"QT_QPA_PLATFORM=xcb"}, args);
    if (pid <= 0)
        return s;
    while (Clock::now() - start < std::chrono::seconds(30)) {
        bool shown = false;
        for (const auto& w : desktop.topLevelWindows())
            shown = shown || (w.title == title && w.visible);
        if (shown) {
            s.shownMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    std::this_thread::sleep_for(std::chrono::seconds(idleSeconds));
    s.rssKb = rssKb(pid);
    ::kill(pid, SIGTERM);
    if (program.waitExit(pid, 10000) < 0)
        ::kill(pid, SIGKILL);
    return s;
}

double meanShownMs(const std::vector<StartupSample>& samples) {
    return mean(samples, [](const StartupSample& s) { return s.shownMs; });
}

double meanRssKb(const std::vector<StartupSample>& samples) {
    return mean(samples, [](const StartupSample& s) { return static_cast<double>(s.rssKb); });
}

}  // namespace boardbench
