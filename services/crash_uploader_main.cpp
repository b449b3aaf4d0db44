// Sends one crash dump to the crash-report service. Started by a crashing program:
//   crash_uploader <upload url> <dump path>
#include <cstdio>
#include <cstdlib>

#include "services/crash_dump.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: crash_uploader <url> <dump>\n");
    return 2;
  }
  int result = upload_crash_dump(argv[1], argv[2]);
  std::fflush(nullptr);
  // An upload still running after the wait is abandoned here.
  std::_Exit(result == 0 ? 0 : 1);
}
