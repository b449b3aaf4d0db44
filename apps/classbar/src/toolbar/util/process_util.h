#pragma once
// Starting the suite's other programs and finding running ones.
#include <string>
#include <vector>

namespace ProcessUtil {

// Starts the program file at `path` in its own folder. The arguments are joined as
// one command line (each after a blank, unchanged) and split again as the programs
// have always received them: blanks separate, double quotes group, so
// " --processname=overlayboard" arrives as "--processname=overlayboard". `show` is
// a wish for the program's windows. False when the file does not exist or the
// launch failed. Never waits for the program.
bool StartProcess(const std::string& path, const std::vector<std::string>& args, bool show);

// The id of the first running process of that program name (letter case and a
// trailing ".exe" ignored) in this desktop session, or -1: a program of another user,
// display or bus neither sees this desktop nor hears this toolbar's bus.
int FindProcessId(const std::string& name);
bool IsProcessRunning(const std::string& name);

// Splits a command line into arguments: blanks and tabs separate, double quotes
// group (a doubled quote inside quotes is one quote), and backslashes are literal
// unless they precede a quote (2n backslashes and a quote: n backslashes and the
// quote groups; 2n+1: n backslashes and a literal quote).
std::vector<std::string> SplitCommandLine(const std::string& line);

}  // namespace ProcessUtil
