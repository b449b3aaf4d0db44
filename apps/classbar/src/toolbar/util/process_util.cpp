#include "apps/classbar/src/toolbar/util/process_util.h"

#include <sys/stat.h>

#include "platform/paths.h"
#include "platform/process/process.h"

namespace ProcessUtil {

std::vector<std::string> SplitCommandLine(const std::string& line) {
  std::vector<std::string> out;
  std::string current;
  bool inArg = false, quoted = false;
  for (size_t i = 0; i < line.size();) {
    const char c = line[i];
    if (!quoted && (c == ' ' || c == '\t')) {
      if (inArg) out.push_back(current);
      current.clear();
      inArg = false;
      ++i;
      continue;
    }
    inArg = true;
    if (c == '\\') {
      size_t n = 0;
      while (i < line.size() && line[i] == '\\') ++n, ++i;
      if (i < line.size() && line[i] == '"') {
        current.append(n / 2, '\\');
        if (n % 2) {
          current += '"';
          ++i;
        }
      } else {
        current.append(n, '\\');
      }
      continue;
    }
    if (c == '"') {
      if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
        current += '"';
        i += 2;
        continue;
      }
      quoted = !quoted;
      ++i;
      continue;
    }
    current += c;
    ++i;
  }
  if (inArg) out.push_back(current);
  return out;
}

bool StartProcess(const std::string& path, const std::vector<std::string>& args, bool show) {
  std::string program = platform::to_slash(path);
  if (!program.empty() && program.find('/') == std::string::npos) program = "./" + program;
  struct stat st;
  if (program.empty() || ::stat(program.c_str(), &st) != 0) return false;
  std::string tail;
  for (const std::string& a : args) tail += " " + a;
  platform::LaunchRequest request;
  request.program = program;
  request.args = SplitCommandLine(tail);
  std::string folder = program;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  const auto slash = folder.rfind('/');
  request.working_dir = slash == std::string::npos ? std::string() : folder.substr(0, slash == 0 ? 1 : slash);
  (void)show;  // every program opens its own windows as it sees fit
  return platform::process_launcher().start(request);
}

int FindProcessId(const std::string& name) {
  const std::vector<int> pids = platform::find_session_processes(name);
  return pids.empty() ? -1 : pids.front();
}

bool IsProcessRunning(const std::string& name) { return FindProcessId(name) != -1; }

}  // namespace ProcessUtil
