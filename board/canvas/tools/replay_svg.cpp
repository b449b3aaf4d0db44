#include "board/canvas/tools/replay_svg.h"

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "common/cm_string.h"

using namespace VirtualCanvas;

bool readReplaySamples(const std::string& path, std::vector<ReplaySample>& out, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    std::string line;
    bool first = true;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        std::size_t start = line.find_first_not_of(" \t\r");
        if (start == std::string::npos) continue;
        const char c = line[start];
        const bool numeric = std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '+' || c == '.';
        if (!numeric) {
            if (first) {
                first = false;
                continue;
            }
            error = cm_format_string("line %d: not a sample", lineNo);
            return false;
        }
        first = false;
        for (char& ch : line) {
            if (ch == ',') ch = ' ';
        }
        std::istringstream fields(line);
        ReplaySample s;
        double pressure = 0;
        if (!(fields >> s.x >> s.y >> s.id >> s.status >> s.time)) {
            error = cm_format_string("line %d: expected x, y, point id, status, time, pressure", lineNo);
            return false;
        }
        fields >> pressure;  // not used by the board
        out.push_back(s);
    }
    return true;
}

void ReplayPicture::add(const CGraphList& graphs) {
    for (std::size_t i = 0; i < graphs.size(); ++i) {
        const CGraph* g = graphs.at(i);
        switch (graphs.kindAt(i)) {
            case Rect: {
                const auto* r = static_cast<const CRectF*>(g);
                elements_.push_back(cm_format_string("<rect x=\"%g\" y=\"%g\" width=\"%g\" height=\"%g\"/>", r->x1,
                                                     r->y1, r->x2 - r->x1, r->y2 - r->y1));
                break;
            }
            case RoundRect: {
                const auto* r = static_cast<const CRoundRectF*>(g);
                elements_.push_back(cm_format_string(
                    "<rect x=\"%g\" y=\"%g\" width=\"%g\" height=\"%g\" rx=\"%g\"/>", r->rect.x1, r->rect.y1,
                    r->rect.x2 - r->rect.x1, r->rect.y2 - r->rect.y1, r->radius));
                break;
            }
            case Ellipse: {
                const auto* e = static_cast<const CEllipseF*>(g);
                elements_.push_back(cm_format_string("<ellipse cx=\"%g\" cy=\"%g\" rx=\"%g\" ry=\"%g\"/>", e->cx,
                                                     e->cy, e->rx, e->ry));
                break;
            }
            case Curve: {
                const auto* c = static_cast<const CCurveF*>(g);
                std::string pts;
                for (const CPointF& p : c->points) {
                    if (!pts.empty()) pts += ' ';
                    pts += cm_format_string("%g,%g", p.x, p.y);
                }
                elements_.push_back("<polygon points=\"" + pts + "\"/>");
                break;
            }
            default: break;
        }
    }
}

std::string ReplayPicture::svg() const {
    std::string s = cm_format_string(
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%g\" height=\"%g\" viewBox=\"0 0 %g %g\">\n"
        "<rect width=\"100%%\" height=\"100%%\" fill=\"white\"/>\n<g fill=\"black\" stroke=\"none\">\n",
        width_, height_, width_, height_);
    for (const std::string& e : elements_) s += e + "\n";
    s += "</g>\n</svg>\n";
    return s;
}

bool replaySamples(CanvasFacade& facade, const std::vector<ReplaySample>& samples, int brush, float width,
                   float pageW, float pageH, ReplayPicture& picture, std::string& error) {
    picture.setSize(pageW, pageH);
    CRectF rect(0, 0, pageW, pageH);
    CanvasMessage create;
    create.type = CreateCanvas;
    create.p = &rect;
    if (!facade.handleMessage(create)) {
        error = cm_format_string("no page: the engine answered %d", facade.lastError());
        return false;
    }
    CanvasMessage pen;
    pen.type = SetPen;
    pen.p = &brush;
    pen.q = &width;
    facade.handleMessage(pen);
    int mode = 1;
    CanvasMessage setMode;
    setMode.type = SetMode;
    setMode.p = &mode;
    facade.handleMessage(setMode);

    std::string strokeId;
    for (const ReplaySample& s : samples) {
        InkPoint point;
        point.x = s.x;
        point.y = s.y;
        point.id = s.id;
        point.time = s.time;
        if (s.status == 2) point.w = 2.0f;
        bool last = s.status < 1;
        CanvasMessage m;
        m.type = PenPoint;
        m.p = &point;
        m.q = &last;
        m.extra = &strokeId;
        auto* spirit = static_cast<CStrokeSpirit*>(facade.handleMessage(m));
        if (spirit) {
            picture.add(spirit->graphs());
            if (!strokeId.empty() && spirit->id() == strokeId) {
                delete spirit;  // a segment handed to us
            } else {
                strokeId = spirit->id();  // the stroke the page keeps
            }
        }
        if (last) strokeId.clear();
    }
    return true;
}
