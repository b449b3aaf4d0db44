#include "testsupport/qr_decode.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "testsupport/child_process.h"

extern char** environ;

namespace testsupport {

bool decodeQr(const std::string& imagePath, std::string& text, std::string* error, int timeoutMs) {
  const auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  // zbarimg complains about D-Bus on standard error: only standard output counts.
  char outTemplate[] = "/tmp/qr-decode-XXXXXX";
  const int fd = ::mkstemp(outTemplate);
  if (fd < 0) return fail("no temporary file");
  ::close(fd);
  const std::string outPath = outTemplate;
  std::vector<std::string> all{"zbarimg", "--raw", "-q", imagePath};
  std::vector<char*> argv;
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  const int rc = posix_spawnp(&pid, "zbarimg", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    ::unlink(outPath.c_str());
    return fail("zbarimg cannot be started (is zbar-tools installed?)");
  }
  int status = 0;
  if (!waitUntil([&] { return ::waitpid(pid, &status, WNOHANG) == pid; }, timeoutMs)) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    ::unlink(outPath.c_str());
    return fail("zbarimg took too long");
  }
  std::string out = readFile(outPath);
  ::unlink(outPath.c_str());
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return fail("zbarimg found no code (status " + std::to_string(status) + ")");
  if (!out.empty() && out.back() == '\n') out.pop_back();  // --raw ends the text with a newline
  text = out;
  return true;
}

}  // namespace testsupport
