#include "apps/folioboard/tests/bus_peer.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "testsupport/broker_process.h"
#include "testsupport/child_process.h"
#include "testsupport/suite_layout.h"

extern char** environ;

namespace boardtest {

namespace {

pid_t spawnCli(std::vector<std::string> args, const std::string& out, const std::string& err) {
    // A copy in the test's output folder: its log goes there, not into the build's layout.
    static const std::string cli = [] {
        const std::string folder = testsupport::outputDir() + "/kbus-cli";
        testsupport::copyProgram(KBUS_CLI_PATH, folder);
        return folder + "/kbus-cli";
    }();
    args.insert(args.begin(), cli);
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!out.empty())
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (!err.empty())
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

int waitExit(pid_t pid, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        if (std::chrono::steady_clock::now() >= deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

}  // namespace

std::string clientConfigXml(const std::string& clientId) {
    using namespace kbusd_test;
    return std::string("<sdk><name>test</name><version>1.0</version></sdk>\n") + "<port><ini>" + kIniFolder +
           "</ini></port>\n"
           "<connector><serverAddr>127.0.0.1</serverAddr><serverPort>0</serverPort></connector>\n"
           "<login><username>" +
           kUser + "</username><password>" + kPassword + "</password><clientId>" + clientId +
           "</clientId></login>\n"
           "<appExit><value>0</value></appExit>\n"
           "<registry><path1>" +
           kRegistryPath1 + "</path1><path2>" + kRegistryPath2 +
           "</path2></registry>\n"
           "<keep_alive><value>5</value></keep_alive>\n"
           "<log><print>8</print><report>0</report></log>\n";
}

bool writeFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return static_cast<bool>(out);
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A configuration of its own for each peer: the broker lets one connection per client id.
std::string peerConfig(const std::string& folder, const std::string& id) {
    const std::string path = folder + "/" + id + ".xml";
    writeFile(path, clientConfigXml(id));
    return path;
}

bool publish(const std::string& folder, const std::string& topic, const std::string& type, const std::string& json) {
    static int serial = 0;
    const std::string id = "pub" + std::to_string(++serial);
    const pid_t pid = spawnCli({"--config", peerConfig(folder, id), "publish", topic, type, json}, "/dev/null",
                               "/dev/null");
    return pid > 0 && waitExit(pid, 10000) == 0;
}

Subscriber::Subscriber(const std::string& folder, const std::string& outFile, const std::vector<std::string>& topics,
                       bool persistent)
    : out_(outFile), topics_(topics.size()) {
    static int serial = 0;
    const std::string id = "sub" + std::to_string(++serial);
    std::vector<std::string> args{"--config", peerConfig(folder, id), "subscribe"};
    args.insert(args.end(), topics.begin(), topics.end());
    if (persistent)
        args.push_back("--persistent");
    pid_ = spawnCli(args, out_, out_ + ".err");
}

Subscriber::~Subscriber() {
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        if (waitExit(pid_, 5000) < 0)
            ::kill(pid_, SIGKILL);
    }
}

bool Subscriber::ready(int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < deadline) {
        size_t subscribed = 0;
        for (const auto& line : splitLines(readFile(out_ + ".err")))
            subscribed += line.rfind("subscribed ", 0) == 0;
        if (subscribed >= topics_)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

std::vector<std::string> Subscriber::lines() const { return splitLines(readFile(out_)); }

bool Subscriber::waitFor(const std::string& line, int timeoutMs) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < deadline) {
        for (const auto& l : lines())
            if (l == line)
                return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

}  // namespace boardtest
