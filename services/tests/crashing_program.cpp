// Crashes on purpose: "crash" installs the crash handler first, "plain" does not.
#include <cstdint>
#include <cstring>

#include "services/crash_dump.h"

int main(int argc, char** argv) {
  appProcessName = "crashdemo";
  install_crash_handler(argc > 1 && std::strcmp(argv[1], "crash") == 0);
  // An unmapped address just above null: a real fault, not a null store.
  volatile uintptr_t nowhere = 16;
  *reinterpret_cast<volatile int*>(nowhere) = 1;
  return 0;
}
