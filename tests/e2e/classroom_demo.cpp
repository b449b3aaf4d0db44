// classroom-demo: plays the scripted classroom on an X desktop of its own (Xvfb
// 1920x1080 with openbox and xcompmgr), so it needs no display. One line per step
// with its result; the screenshots, logs and bus record stay in the output folder.
//
//   classroom-demo OUTPUT_FOLDER
//
// Exit status 0 when every step passed, 1 when one failed, 2 when the desktop did
// not come up.
#include <cstdio>
#include <iostream>

#include "tests/e2e/classroom.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: classroom-demo OUTPUT_FOLDER\n";
    return 2;
  }
  testsupport::XSession x;
  if (const std::string e = e2e::startDesktop(x); !e.empty()) {
    std::cerr << "the X desktop did not come up: " << e << "\n";
    return 2;
  }
  std::cout << "output folder: " << argv[1] << std::endl;
  const bool passed = e2e::runClassroom(argv[1], [](const e2e::StepReport& r) {
    const std::string shot = r.screenshot.substr(r.screenshot.rfind('/') + 1);
    const std::string& said = r.error.empty() ? r.detail : r.error;
    std::printf("%02d %-9s %-6s %4.1f s  %s%s%s\n", r.number, r.name.c_str(), r.error.empty() ? "ok" : "FAILED",
                r.seconds, shot.c_str(), said.empty() ? "" : "  ", said.c_str());
    std::fflush(stdout);
  });
  std::cout << (passed ? "every step passed" : "a step failed") << std::endl;
  return passed ? 0 : 1;
}
