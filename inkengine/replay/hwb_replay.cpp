// hwb_replay: feeds a CSV of pen samples through the engine's C interface,
// exactly as a drawing surface does, and writes the result as JSON or as an
// SVG picture of the stroke.
//
//   hwb_replay [--brush 1|2|3|4] [--format json|svg] [--batch]
//              [--init TEXT] [--param key=value]... input.csv [output]
//
// Each CSV line holds x, y, point id, status, time, pressure (a first line
// that does not start with a number is taken as a header). Without --batch
// every sample is one call (six iHWBInput calls, then iHWBGetResult); with
// --batch the whole file is handed in at once.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "inkengine/hwb_api.h"

namespace {

struct Sample {
    std::string col[6];
};

struct Options {
    int brush = HWB_BRUSH_BRUSH;
    std::string format = "json";
    bool batch = false;
    std::string init;
    std::vector<std::pair<std::string, std::string>> params;
    std::string input;
    std::string output;
};

int usage() {
    std::fprintf(stderr,
                 "usage: hwb_replay [--brush 1|2|3|4] [--format json|svg] [--batch]\n"
                 "                  [--init TEXT] [--param key=value]... input.csv [output]\n");
    return 2;
}

bool parse_args(int argc, char** argv, Options& o) {
    std::vector<std::string> rest;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto next = [&](std::string& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        std::string v;
        if (a == "--brush") {
            if (!next(v)) return false;
            o.brush = std::atoi(v.c_str());
        } else if (a == "--format") {
            if (!next(o.format)) return false;
        } else if (a == "--batch") {
            o.batch = true;
        } else if (a == "--init") {
            if (!next(o.init)) return false;
        } else if (a == "--param") {
            if (!next(v)) return false;
            size_t eq = v.find('=');
            if (eq == std::string::npos) return false;
            o.params.emplace_back(v.substr(0, eq), v.substr(eq + 1));
        } else if (!a.empty() && a[0] == '-') {
            return false;
        } else {
            rest.push_back(a);
        }
    }
    if (rest.empty() || rest.size() > 2) return false;
    if (o.format != "json" && o.format != "svg") return false;
    o.input = rest[0];
    if (rest.size() == 2) o.output = rest[1];
    return true;
}

bool read_csv(const std::string& path, std::vector<Sample>& out) {
    std::ifstream in(path);
    if (!in) return false;
    std::string line;
    bool first = true;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        if (first) {
            first = false;
            char c = line[0];
            if (!(c == '-' || c == '+' || (c >= '0' && c <= '9'))) continue;  // header
        }
        Sample s;
        std::stringstream ss(line);
        for (int i = 0; i < 6; ++i)
            if (!std::getline(ss, s.col[i], ',')) s.col[i] = "0";
        out.push_back(s);
    }
    return true;
}

struct Collected {
    std::vector<std::string> json_calls;
    std::vector<float> floats;  // quadruples (pencil, brush) or triples (contours)
};

int run_call(HWBInst inst, const std::vector<Sample>& samples, size_t begin, size_t end,
             const Options& o, Collected& c) {
    for (int col = 0; col < 6; ++col) {
        std::string text;
        for (size_t i = begin; i < end; ++i) {
            if (i > begin) text += ',';
            text += samples[i].col[col];
        }
        int ret = iHWBInput(inst, 0, col, text.c_str(), static_cast<int>(end - begin), "");
        if (ret != 0) return ret;
    }
    const bool contours = o.brush == HWB_BRUSH_FOUNTAIN_PEN || o.brush == HWB_BRUSH_NIB;
    const int type = o.format == "json" ? HWB_RESULT_JSON
                     : contours         ? HWB_RESULT_ENVELOPE_ARRAY
                                        : HWB_RESULT_POINT_ARRAY;
    void* data = nullptr;
    int count = 0;
    void* reserved = nullptr;
    int ret = iHWBGetResult(inst, type, &data, &count, &reserved);
    if (ret != 0 || !data || count <= 0) return ret;
    if (type == HWB_RESULT_JSON) {
        c.json_calls.emplace_back(static_cast<const char*>(data));
    } else {
        const float* f = static_cast<const float*>(data);
        c.floats.insert(c.floats.end(), f, f + count);
    }
    return 0;
}

void write_json(std::ostream& os, const Collected& c) {
    os << "[\n";
    for (size_t i = 0; i < c.json_calls.size(); ++i) {
        os << c.json_calls[i];
        if (i + 1 < c.json_calls.size()) os << ",";
        os << "\n";
    }
    os << "]\n";
}

void write_svg(std::ostream& os, const Collected& c, bool contours) {
    float minx = 1e30f, miny = 1e30f, maxx = -1e30f, maxy = -1e30f;
    const size_t step = contours ? 3 : 4;
    for (size_t i = 0; i + step <= c.floats.size(); i += step) {
        float pad = contours ? 0.0f : c.floats[i + 2] / 2;
        minx = std::min(minx, c.floats[i] - pad);
        maxx = std::max(maxx, c.floats[i] + pad);
        miny = std::min(miny, c.floats[i + 1] - pad);
        maxy = std::max(maxy, c.floats[i + 1] + pad);
    }
    if (minx > maxx) minx = maxx = miny = maxy = 0;
    const float margin = 10;
    os << "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"" << minx - margin << " "
       << miny - margin << " " << maxx - minx + 2 * margin << " " << maxy - miny + 2 * margin
       << "\">\n";
    if (contours) {
        std::string pts;
        for (size_t i = 0; i + 3 <= c.floats.size(); i += 3) {
            pts += std::to_string(c.floats[i]) + "," + std::to_string(c.floats[i + 1]) + " ";
            if (static_cast<int>(c.floats[i + 2]) == 0) {
                os << "  <polygon fill=\"black\" fill-opacity=\"0.8\" points=\"" << pts << "\"/>\n";
                pts.clear();
            }
        }
    } else {
        for (size_t i = 0; i + 4 <= c.floats.size(); i += 4) {
            float x = c.floats[i], y = c.floats[i + 1], w = c.floats[i + 2];
            os << "  <circle fill=\"black\" cx=\"" << x << "\" cy=\"" << y << "\" r=\"" << w / 2
               << "\"/>\n";
            bool stroke_end = static_cast<int>(c.floats[i + 3]) < 1;
            if (!stroke_end && i + 8 <= c.floats.size()) {
                float w2 = c.floats[i + 6];
                os << "  <line stroke=\"black\" stroke-linecap=\"round\" x1=\"" << x << "\" y1=\""
                   << y << "\" x2=\"" << c.floats[i + 4] << "\" y2=\"" << c.floats[i + 5]
                   << "\" stroke-width=\"" << std::min(w, w2) << "\"/>\n";
            }
        }
    }
    os << "</svg>\n";
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!parse_args(argc, argv, o)) return usage();
    std::vector<Sample> samples;
    if (!read_csv(o.input, samples)) {
        std::fprintf(stderr, "hwb_replay: cannot read %s\n", o.input.c_str());
        return 1;
    }
    int ret = iHWBInitialize(o.init.c_str(), 0);
    if (ret != 0) {
        std::fprintf(stderr, "hwb_replay: iHWBInitialize failed, %d\n", ret);
        return 1;
    }
    HWBInst inst = nullptr;
    if ((ret = iHWBCreateInst(&inst, 0)) != 0) {
        std::fprintf(stderr, "hwb_replay: iHWBCreateInst failed, %d\n", ret);
        return 1;
    }
    std::string brush = std::to_string(o.brush);
    if ((ret = iHWBSetParam(inst, "brush_type", brush.c_str())) != 0) {
        std::fprintf(stderr, "hwb_replay: brush_type %s refused, %d\n", brush.c_str(), ret);
        return 1;
    }
    for (const auto& p : o.params) {
        if ((ret = iHWBSetParam(inst, p.first.c_str(), p.second.c_str())) != 0)
            std::fprintf(stderr, "hwb_replay: %s=%s refused, %d\n", p.first.c_str(),
                         p.second.c_str(), ret);
    }
    Collected c;
    ret = 0;
    if (o.batch) {
        if (!samples.empty()) ret = run_call(inst, samples, 0, samples.size(), o, c);
    } else {
        for (size_t i = 0; i < samples.size() && ret == 0; ++i)
            ret = run_call(inst, samples, i, i + 1, o, c);
    }
    if (ret != 0) std::fprintf(stderr, "hwb_replay: engine call failed, %d\n", ret);

    std::ofstream file;
    if (!o.output.empty()) {
        file.open(o.output);
        if (!file) {
            std::fprintf(stderr, "hwb_replay: cannot write %s\n", o.output.c_str());
            return 1;
        }
    }
    std::ostream& os = o.output.empty() ? std::cout : file;
    if (o.format == "json")
        write_json(os, c);
    else
        write_svg(os, c, o.brush == HWB_BRUSH_FOUNTAIN_PEN || o.brush == HWB_BRUSH_NIB);
    iHWBDestroyInst(inst);
    iHWBUninitialize();
    return ret == 0 ? 0 : 1;
}
