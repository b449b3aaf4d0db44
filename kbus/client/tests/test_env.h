#pragma once
// A private environment for the client tests: APPDATA, HOME, XDG_*, TMPDIR and the
// registry root point into one temporary folder made once per process.
#include <string>

namespace kbustest {

// The temporary folder (created on first use, with the variables set).
const std::string& root();
// Writes `content` to <root>/<name> and returns the path.
std::string writeFile(const std::string& name, const std::string& content);
// A complete client configuration; `appExit` empty leaves the element out.
std::string configXml(const std::string& appExit = "1", const std::string& clientId = "client-1",
                      const std::string& keepAlive = "5", const std::string& serverPort = "9000");
// The registry key the standard configuration reads first / second.
extern const char* const kRegistryPath1;
extern const char* const kRegistryPath2;
// Writes (or with -1 removes) mq_listen_port under the first registry path.
void publishPort(int port);

}  // namespace kbustest
