// Crashes on purpose: "crash" installs the crash handler first, "plain" does not.
#include <cstring>

#include "services/crash_dump.h"

int main(int argc, char** argv) {
  appProcessName = "crashdemo";
  install_crash_handler(argc > 1 && std::strcmp(argv[1], "crash") == 0);
  volatile int* nowhere = nullptr;
  *nowhere = 1;
  return 0;
}
