#include "apps/folioboard/tests/board_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include "apps/folioboard/tests/bus_peer.h"
#include "testsupport/suite_layout.h"

extern char** environ;

namespace fs = std::filesystem;

namespace boardtest {

BoardProcess::BoardProcess(const std::string& home, bool withConfig, const std::string& program,
                           const std::string& name)
    : folder_(home + "/suite/folioboard/bin"), name_(name) {
    fs::create_directories(folder_ + "/config");
    testsupport::copyProgram(program, folder_, name_);
    if (withConfig)
        writeFile(folder_ + "/config/folio_config.xml", clientConfigXml("folioboard"));
}

BoardProcess::~BoardProcess() {
    for (pid_t pid : running_) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
}

pid_t BoardProcess::start(const std::vector<std::string>& env, const std::vector<std::string>& args) {
    std::vector<std::string> argvText{folder_ + "/" + name_};
    argvText.insert(argvText.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : argvText)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    std::vector<std::string> envText(env);
    for (char** e = environ; *e; ++e) {
        const std::string entry(*e);
        const std::string name = entry.substr(0, entry.find('=') + 1);
        if (std::none_of(env.begin(), env.end(), [&](const std::string& v) { return v.rfind(name, 0) == 0; }))
            envText.push_back(entry);
    }
    std::vector<char*> envp;
    for (auto& e : envText)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    static int serial = 0;
    const std::string err = folder_ + "/stderr-" + std::to_string(++serial) + ".txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The program's text log goes to the folder it starts in: its own.
    posix_spawn_file_actions_addchdir_np(&actions, folder_.c_str());
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    if (pid > 0) {
        running_.push_back(pid);
        fs::rename(err, folder_ + "/stderr-" + std::to_string(pid) + ".txt");
    }
    return pid;
}

int BoardProcess::waitExit(pid_t pid, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            running_.erase(std::remove(running_.begin(), running_.end(), pid), running_.end());
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        if (std::chrono::steady_clock::now() >= deadline)
            return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

std::string BoardProcess::stderrText(pid_t pid) const {
    return readFile(folder_ + "/stderr-" + std::to_string(pid) + ".txt");
}

}  // namespace boardtest
