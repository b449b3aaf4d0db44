#include "bench/folioboard/startup_probe.h"

#include <signal.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>

#include "platform/x11/x11_desktop_windows.h"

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

double meanShownMs(const std::vector<StartupSample>& samples) {
    return mean(samples, [](const StartupSample& s) { return s.shownMs; });
}

double meanRssKb(const std::vector<StartupSample>& samples) {
    return mean(samples, [](const StartupSample& s) { return static_cast<double>(s.rssKb); });
}

}  // namespace

bool StartupRig::start() {
    if (!x_.start()) {
        std::fprintf(stderr, "no X desktop: %s\n", x_.error().c_str());
        return false;
    }
    desktop_ = platform::make_x11_desktop_windows();
    if (!desktop_ || !broker_.start()) {
        std::fprintf(stderr, "no desktop windows or no broker\n");
        return false;
    }
    return true;
}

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

void printComparison(const std::string& baseline, const std::vector<StartupSample>& baselineSamples,
                     const std::string& program, const std::vector<StartupSample>& programSamples) {
    const double bMs = meanShownMs(baselineSamples), pMs = meanShownMs(programSamples);
    const double bRss = meanRssKb(baselineSamples), pRss = meanRssKb(programSamples);
    std::printf("runs: %zu each, alternating\n", programSamples.size());
    std::printf("%-14s %14s %16s\n", "program", "shown (ms)", "idle RSS (MiB)");
    std::printf("%-14s %14.0f %16.1f\n", baseline.c_str(), bMs, bRss / 1024);
    std::printf("%-14s %14.0f %16.1f\n", program.c_str(), pMs, pRss / 1024);
    std::printf("%s / %s: start-up %.2fx, idle memory %.2fx\n", program.c_str(), baseline.c_str(), pMs / bMs,
                pRss / bRss);
}

}  // namespace boardbench
