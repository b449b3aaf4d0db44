// Start-up of the whiteboard as a process, against the board gallery started the
// same way (the baseline: one board view, no bus, no single-instance guard):
// - time from the start of the process until its window is shown on the X desktop;
// - resident memory 10 s later, idle.
// Runs on a private Xvfb desktop with openbox and a broker, as the process tests do.
//
//   folioboard_startup_bench [runs]    (default 3)
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "apps/folioboard/tests/board_process.h"
#include "testsupport/broker_process.h"
#include "platform/x11/x11_desktop_windows.h"
#include "testsupport/x_session.h"

namespace {

using Clock = std::chrono::steady_clock;

long rssKb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}

struct Sample {
    double shownMs = -1;
    long rssKb = -1;
};

// Starts the program, waits for its window titled `title`, then 10 s idle.
Sample measure(boardtest::BoardProcess& board, platform::DesktopWindows& desktop, const std::string& title) {
    Sample s;
    const auto start = Clock::now();
    const pid_t pid = board.start({"QT_QPA_PLATFORM=xcb"});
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
    std::this_thread::sleep_for(std::chrono::seconds(10));
    s.rssKb = rssKb(pid);
    ::kill(pid, SIGTERM);
    if (board.waitExit(pid, 10000) < 0)
        ::kill(pid, SIGKILL);
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    testsupport::XSession x;
    if (!x.start()) {
        std::fprintf(stderr, "no X desktop: %s\n", x.error().c_str());
        return 1;
    }
    auto desktop = platform::make_x11_desktop_windows();
    kbusd_test::TempHome home;
    kbusd_test::BrokerProcess broker(home.path() + "/kbusd");
    if (!desktop || !broker.start()) {
        std::fprintf(stderr, "no desktop windows or no broker\n");
        return 1;
    }
    boardtest::BoardProcess folioboard(home.path());
    boardtest::BoardProcess gallery(home.path() + "/gallery", false, BOARD_GALLERY_PATH, "board_gallery");

    std::vector<Sample> boards, galleries;
    for (int i = 0; i < runs; ++i) {
        galleries.push_back(measure(gallery, *desktop, "Board gallery"));
        boards.push_back(measure(folioboard, *desktop, "SolvantaVexa-白板"));
    }
    auto mean = [](const std::vector<Sample>& v, auto field) {
        double sum = 0;
        for (const auto& s : v)
            sum += field(s);
        return sum / v.size();
    };
    const double bMs = mean(boards, [](const Sample& s) { return s.shownMs; });
    const double gMs = mean(galleries, [](const Sample& s) { return s.shownMs; });
    const double bRss = mean(boards, [](const Sample& s) { return double(s.rssKb); });
    const double gRss = mean(galleries, [](const Sample& s) { return double(s.rssKb); });
    std::printf("runs: %d each, alternating\n", runs);
    std::printf("%-14s %14s %16s\n", "program", "shown (ms)", "idle RSS (MiB)");
    std::printf("%-14s %14.0f %16.1f\n", "board_gallery", gMs, gRss / 1024);
    std::printf("%-14s %14.0f %16.1f\n", "folioboard", bMs, bRss / 1024);
    std::printf("folioboard / board_gallery: start-up %.2fx, idle memory %.2fx\n", bMs / gMs, bRss / gRss);
    broker.stop();
    return 0;
}
