#include "board/canvas/tests/test_support.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "platform/paths.h"

ScratchDir::ScratchDir() {
    std::string tmpl = platform::temp_dir() + "/canvas-XXXXXX";
    char* p = mkdtemp(tmpl.data());
    path_ = p ? p : "";
}

ScratchDir::~ScratchDir() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
}

void ScratchDir::write(const std::string& name, const std::string& text) const {
    const std::string full = file(name);
    std::filesystem::create_directories(std::filesystem::path(full).parent_path());
    std::ofstream(full, std::ios::binary) << text;
}

std::unique_ptr<Collector> quietCollector(const std::string& programDir) {
    CollectorEnvironment env;
    env.programDir = programDir;
    env.defaultDbPath = ":memory:";
    env.startThreads = false;
    env.screen = InkScreenSize{1920, 1080, 531, 299};
    return std::make_unique<Collector>("", env);
}
