#pragma once
// Helpers shared by the tests: a scratch folder and a collector that keeps
// its store in memory and runs no threads.
#include <memory>
#include <string>

#include "board/canvas/collector.h"

class ScratchDir {
 public:
    ScratchDir();
    ~ScratchDir();
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    void write(const std::string& name, const std::string& text) const;

 private:
    std::string path_;
};

std::unique_ptr<Collector> quietCollector(const std::string& programDir = std::string());
