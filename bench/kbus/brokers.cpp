#include "bench/kbus/brokers.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sched.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace kbench {
namespace {

int freePort() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  ::close(fd);
  return ntohs(addr.sin_port);
}

bool accepts(int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  ::close(fd);
  return ok;
}

std::string commandOutput(const std::string& cmd) {
  std::string out;
  if (FILE* p = ::popen(cmd.c_str(), "r")) {
    char buf[256];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    ::pclose(p);
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

}  // namespace

long processRssKiB(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line))
    if (line.compare(0, 6, "VmRSS:") == 0) return std::stol(line.substr(6));
  return -1;
}

void pinTo(const std::vector<int>& cpus) {
  cpu_set_t set;
  CPU_ZERO(&set);
  for (int c : cpus) CPU_SET(c, &set);
  ::sched_setaffinity(0, sizeof set, &set);
}

void useHome(const std::string& folder) {
  for (const char* var : {"HOME", "APPDATA", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR", "TMPDIR"})
    ::setenv(var, folder.c_str(), 1);
  ::setenv("FOLIO_REGISTRY_DIR", (folder + "/registry").c_str(), 1);
}

BrokerServer::BrokerServer(Kind kind, const std::vector<int>& cpus) : kind_(kind), cpus_(cpus) {
  char templ[] = "/tmp/kbus-bench-XXXXXX";
  folder_ = ::mkdtemp(templ);
}

BrokerServer::~BrokerServer() {
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    int status = 0;
    for (int i = 0; i < 50 && ::waitpid(pid_, &status, WNOHANG) == 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (::waitpid(pid_, &status, WNOHANG) == 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, &status, 0);
    }
  }
  if (!folder_.empty()) std::system(("rm -rf '" + folder_ + "'").c_str());
}

std::string BrokerServer::describe() const {
  switch (kind_) {
    case Kind::Kbus: return "kbusd (this tree)";
    case Kind::Mqtt: return commandOutput("dpkg-query -W -f='mosquitto ${Version}' mosquitto");
    case Kind::Nats: return commandOutput("dpkg-query -W -f='nats-server ${Version}' nats-server");
    case Kind::Redis: return commandOutput("dpkg-query -W -f='redis-server ${Version}' redis-server");
  }
  return "";
}

bool BrokerServer::start() {
  port_ = freePort();
  std::vector<std::string> args;
  const std::string p = std::to_string(port_);
  switch (kind_) {
    case Kind::Kbus: {
      // The broker reads config/config.xml beside its program file: a copy of the
      // program with a fixed-port configuration, errors-only logging.
      ::mkdir((folder_ + "/bin").c_str(), 0755);
      ::mkdir((folder_ + "/bin/config").c_str(), 0755);
      std::system(("cp '" KBUSD_PATH "' '" + folder_ + "/bin/kbusd'").c_str());
      std::ofstream(folder_ + "/bin/config/config.xml")
          << "<acceptor><port>" << port_ << "</port><use>1</use></acceptor>\n"
          << "<port><ini>kbusbench</ini></port>\n"
          << "<login><username>" << kKbusUser << "</username><password>" << kKbusPassword
          << "</password></login>\n"
          << "<mutex><name>_kbusbench</name></mutex>\n"
          << "<registry><path1>HKEY_CURRENT_USER\\Software\\KbusBench\\kbus</path1>"
          << "<path2>HKEY_LOCAL_MACHINE\\Software\\KbusBench\\kbus</path2></registry>\n"
          << "<log><print>2</print><report>0</report></log>\n"
          << "<limits><sendQueue>100000</sendQueue><retained>1000</retained></limits>\n";
      args = {folder_ + "/bin/kbusd"};
      break;
    }
    case Kind::Mqtt:
      std::ofstream(folder_ + "/mosquitto.conf") << "listener " << port_ << " 127.0.0.1\n"
                                                 << "allow_anonymous true\npersistence false\n"
                                                 << "max_queued_messages 100000\nlog_dest none\n";
      args = {"/usr/sbin/mosquitto", "-c", folder_ + "/mosquitto.conf"};
      break;
    case Kind::Nats:
      args = {"/usr/sbin/nats-server", "-a", "127.0.0.1", "-p", p};
      break;
    case Kind::Redis:
      args = {"/usr/bin/redis-server", "--port", p, "--bind", "127.0.0.1", "--save", "",
              "--appendonly", "no", "--dir", folder_, "--logfile", folder_ + "/redis.log"};
      break;
  }
  pid_ = ::fork();
  if (pid_ == 0) {
    pinTo(cpus_);
    useHome(folder_);
    ::chdir(folder_.c_str());
    int devnull = ::open("/dev/null", O_WRONLY);
    ::dup2(devnull, 1);
    ::dup2(devnull, 2);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(&a[0]);
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  for (int i = 0; i < 100; ++i) {
    if (accepts(port_)) return true;
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

long BrokerServer::rssKiB() const { return processRssKiB(pid_); }

}  // namespace kbench
