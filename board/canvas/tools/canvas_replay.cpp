// canvas_replay: replays a recorded point file through the canvas facade, as
// the board's scene does, and writes the shapes drawn on the page as an SVG
// picture.
//
//   canvas_replay [--brush 1|2|3|4|5] [--width W] [--page WxH] input.csv output.svg
//
// Each line of the input holds x, y, point id, status, time, pressure (the
// engine's replay format; a first line that does not start with a number is a
// header). A status below 1 ends the stroke.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "board/canvas/canvas_facade.h"
#include "board/canvas/tools/replay_svg.h"
#include "board/canvas/collector.h"

namespace {

struct Options {
    int brush = 3;
    float width = 6;
    float pageW = 1920;
    float pageH = 1080;
    std::string input;
    std::string output;
};

int usage() {
    std::fprintf(stderr,
                 "usage: canvas_replay [--brush 1|2|3|4|5] [--width W] [--page WxH] input.csv output.svg\n");
    return 2;
}

bool parseArgs(int argc, char** argv, Options& o) {
    std::vector<std::string> rest;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if ((a == "--brush" || a == "--width" || a == "--page") && i + 1 >= argc) return false;
        if (a == "--brush") {
            o.brush = std::atoi(argv[++i]);
        } else if (a == "--width") {
            o.width = static_cast<float>(std::atof(argv[++i]));
        } else if (a == "--page") {
            if (std::sscanf(argv[++i], "%fx%f", &o.pageW, &o.pageH) != 2) return false;
        } else {
            rest.push_back(a);
        }
    }
    if (rest.size() != 2) return false;
    o.input = rest[0];
    o.output = rest[1];
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!parseArgs(argc, argv, o)) return usage();

    std::vector<ReplaySample> samples;
    std::string error;
    if (!readReplaySamples(o.input, samples, error)) {
        std::fprintf(stderr, "canvas_replay: %s\n", error.c_str());
        return 1;
    }

    const int rc = InkEngine::initialize("log_level=0");
    if (rc != 0 && rc != HWB_ERR_ALREADY_INIT) {
        std::fprintf(stderr, "canvas_replay: engine initialisation failed: %d\n", rc);
        return 1;
    }

    // No ink data is kept: the collector's store lives in memory and it runs
    // no threads.
    CollectorEnvironment env;
    env.defaultDbPath = ":memory:";
    env.startThreads = false;
    CanvasFacade facade(std::make_unique<CanvasManager>(std::make_unique<Collector>("", env)));

    ReplayPicture picture;
    if (!replaySamples(facade, samples, o.brush, o.width, o.pageW, o.pageH, picture, error)) {
        std::fprintf(stderr, "canvas_replay: %s\n", error.c_str());
        return 1;
    }
    std::ofstream out(o.output, std::ios::binary);
    out << picture.svg();
    if (!out) {
        std::fprintf(stderr, "canvas_replay: cannot write %s\n", o.output.c_str());
        return 1;
    }
    return 0;
}
