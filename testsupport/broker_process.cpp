#include "testsupport/broker_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "kbus/client/registry.h"
#include "platform/registry.h"

extern char** environ;

namespace kbusd_test {
namespace fs = std::filesystem;

std::string brokerConfigXml(const BrokerOptions& o) {
  std::ostringstream x;
  x << "<acceptor><port>" << o.port << "</port><use>" << (o.fixedPort ? 1 : 0)
    << "</use></acceptor>\n"
    << "<port><ini>" << o.iniFolder << "</ini></port>\n"
    << "<login><username>" << kUser << "</username><password>" << kPassword
    << "</password></login>\n"
    << "<mutex><name>" << o.mutexName << "</name></mutex>\n"
    << "<registry><path1>" << o.registryPath1 << "</path1><path2>" << o.registryPath2
    << "</path2></registry>\n"
    << "<log><print>" << o.logPrint << "</print><report>0</report></log>\n"
    << o.limitsXml << "\n";
  return x.str();
}

BrokerProcess::BrokerProcess(const std::string& folder) : folder_(folder) {
  fs::create_directories(folder_ + "/config");
  program_ = folder_ + "/kbusd";
  if (!fs::exists(program_)) {
    // A hard link keeps the copy cheap; the program finds its configuration beside
    // the path it was started through.
    if (::link(KBUSD_PATH, program_.c_str()) != 0) {
      fs::copy_file(KBUSD_PATH, program_, fs::copy_options::overwrite_existing);
      ::chmod(program_.c_str(), 0755);
    }
  }
}

BrokerProcess::~BrokerProcess() {
  if (pid_ > 0) stop();
}

void BrokerProcess::writeConfig(const char* configText) {
  const std::string file = folder_ + "/config/config.xml";
  if (!configText) {
    std::error_code ec;
    fs::remove(file, ec);
    return;
  }
  std::ofstream(file, std::ios::trunc) << configText;
}

bool BrokerProcess::spawn() {
  char* argv[] = {program_.data(), nullptr};
  pid_t pid = -1;
  if (::posix_spawn(&pid, program_.c_str(), nullptr, nullptr, argv, environ) != 0) return false;
  pid_ = pid;
  return true;
}

bool BrokerProcess::start(const BrokerOptions& options) {
  writeConfig(brokerConfigXml(options).c_str());
  if (!spawn()) return false;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    int port = publishedRegistryPort(options.registryPath2);
    if (port > 0) {
      port_ = port;
      return true;
    }
    if (!running()) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

bool BrokerProcess::running() {
  if (pid_ <= 0) return false;
  int status = 0;
  pid_t r = ::waitpid(pid_, &status, WNOHANG);
  if (r == 0) return true;
  pid_ = -1;
  return false;
}

int BrokerProcess::waitExit(int timeoutMs) {
  if (pid_ <= 0) return -1;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    int status = 0;
    pid_t r = ::waitpid(pid_, &status, WNOHANG);
    if (r == pid_) {
      pid_ = -1;
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    if (std::chrono::steady_clock::now() >= deadline) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

int BrokerProcess::stop() {
  if (pid_ <= 0) return -1;
  ::kill(pid_, SIGTERM);
  int code = waitExit(20000);
  if (code == -1 && pid_ > 0) {
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
  }
  return code;
}

std::string BrokerProcess::logText() const {
  std::ifstream in(folder_ + "/log/kbusd.log");
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

int publishedRegistryPort(const std::string& registryPath) {
  auto key = platform::RegistryKey::open(KBUS::parseRootKey(registryPath),
                                         KBUS::registrySubKey(registryPath), false);
  uint32_t value = 0;
  if (!key || !key->get_dword("mq_listen_port", value)) return -1;
  return static_cast<int>(value);
}

}  // namespace kbusd_test
