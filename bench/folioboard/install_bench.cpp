// Start-up and idle memory of the whiteboard as installed (`cmake --install` of this
// build into a temporary prefix) against the whiteboard of build/suite/, in one run and
// alike: each program folder copied into a home of its own with the libraries beside
// the program, on one private Xvfb desktop with openbox and a broker; the runs alternate.
//
//   folioboard_install_bench [runs]    (default 3)
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "bench/folioboard/startup_probe.h"

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const fs::path prefix = fs::temp_directory_path() / ("folioboard-install-bench-" + std::to_string(::getpid()));
    const std::string install = std::string("'") + CMAKE_PROGRAM + "' --install '" + SUITE_BUILD_DIR + "' --prefix '" +
                                prefix.string() + "' >/dev/null";
    if (std::system(install.c_str()) != 0) {
        std::cerr << "cmake --install failed\n";
        return 1;
    }
    int status = 1;
    {
        boardbench::StartupRig rig;
        if (rig.start()) {
            boardtest::BoardProcess layout(rig.home());
            boardtest::BoardProcess installed(rig.home() + "/installed", true,
                                              (prefix / "folioboard/bin/folioboard").string());
            std::vector<boardbench::StartupSample> layouts, installs;
            for (int i = 0; i < runs; ++i) {
                layouts.push_back(boardbench::measureStartup(layout, rig.desktop(), "SolvantaVexa-白板"));
                installs.push_back(boardbench::measureStartup(installed, rig.desktop(), "SolvantaVexa-白板"));
            }
            boardbench::printComparison("build/suite", layouts, "installed", installs);
            status = 0;
        }
    }
    fs::remove_all(prefix);
    return status;
}
