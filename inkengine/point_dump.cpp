// Debug dumps of the points a beautifier receives.
#include <cinttypes>
#include <cstdio>
#include <string>

#include "inkengine/track_besutifier.h"
#include "platform/c_numeric.h"

namespace inkengine {

int32_t track_besutifier::record_point_roi(int32_t mode, const std::vector<EngineInputPoint>& points) {
    const char* path = nullptr;
    switch (mode) {
    case 1: path = "./ihwb_problem.json"; break;
    case 2: path = "./ihwb_track.json"; break;
    case 3: path = "/sdcard/ihwb_track.json"; break;
    default: return 0;
    }
    if (points.empty()) return 0;
    FILE* f = std::fopen(path, "a");
    if (!f) return 0;  // a dump that cannot be written is skipped
    const platform::CNumericScope numbers;
    for (const EngineInputPoint& p : points) {
        float x = static_cast<float>(p.x) / prm_.scale;
        float y = static_cast<float>(p.y) / prm_.scale;
        char xs[64], ys[64], ids[32], sts[32], ts[32], ps[64];
        std::snprintf(xs, sizeof xs, "%g", static_cast<double>(x));
        std::snprintf(ys, sizeof ys, "%g", static_cast<double>(y));
        std::snprintf(ids, sizeof ids, "%d", p.point_id);
        std::snprintf(sts, sizeof sts, "%d", p.status);
        std::snprintf(ts, sizeof ts, "%" PRIu64, static_cast<uint64_t>(p.time));
        std::snprintf(ps, sizeof ps, "%g", static_cast<double>(p.pressure));
        std::string line = std::string("{\"x\":") + xs + ", \"y\":" + ys + ", \"point_id\":" + ids +
                           ", \"status\":" + sts + ",\"time\":" + ts + ", \"pressure\":" + ps +
                           "}, \n";
        std::fputs(line.c_str(), f);
    }
    std::fclose(f);
    return 0;
}

}  // namespace inkengine
