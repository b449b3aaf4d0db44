#include "board/canvas/collector_records.h"

namespace CollectorDataType {

int recordType(const Record& record) { return static_cast<int>(record.index()); }

namespace {

Json::Value headerJson(const Header& h) {
    Json::Value v(Json::objectValue);
    v["json_version"] = h.json_version;
    v["engine_version"] = h.engine_version;
    v["time_stamp"] = Json::Int64(h.time_stamp);
    v["user_id"] = h.user_id;
    v["screen_resolution"] = h.screen_resolution;
    v["screen_size"] = double(h.screen_size);
    v["brush_type"] = h.brush_type;
    v["stroke_max_width"] = double(h.stroke_max_width);
    v["stroke_min_width"] = double(h.stroke_min_width);
    v["speed_weight"] = double(h.speed_weight);
    v["speed_style"] = h.speed_style;
    v["pressure_style"] = h.pressure_style;
    return v;
}

Json::Value pageJson(const Page& p) {
    Json::Value v(Json::objectValue);
    v["id"] = p.index;
    Json::Value rect(Json::objectValue);
    rect["x"] = p.x1;
    rect["y"] = p.y1;
    rect["w"] = p.x2 - p.x1;
    rect["h"] = p.y2 - p.y1;
    v["rect"] = rect;
    return v;
}

Json::Value strokeJson(const Stroke& s) {
    Json::Value v(Json::objectValue);
    v["id"] = s.head.index;
    v["time_stamp"] = Json::Int64(s.head.first_time);
    v["type"] = s.head.stroke_type;
    Json::Value x(Json::arrayValue), y(Json::arrayValue), w(Json::arrayValue), t(Json::arrayValue),
        st(Json::arrayValue), f(Json::arrayValue);
    for (const StrokePoint& p : s.points) {
        x.append(p.x);
        y.append(p.y);
        w.append(p.w);
        t.append(p.t);
        st.append(p.s);
        f.append(double(p.f));
    }
    v["x"] = x;
    v["y"] = y;
    v["w"] = w;
    v["t"] = t;
    v["s"] = st;
    v["f"] = f;
    return v;
}

}  // namespace

Json::Value toJson(const Record& record) {
    if (const auto* h = std::get_if<Header>(&record)) return headerJson(*h);
    if (const auto* p = std::get_if<Page>(&record)) return pageJson(*p);
    return strokeJson(std::get<Stroke>(record));
}

Stroke makeStroke(int strokeIndex, const std::vector<InkPoint>& samples, int strokeType) {
    Stroke s;
    s.head.index = strokeIndex;
    s.head.count = static_cast<int>(samples.size());
    s.head.first_time = samples.empty() ? 0 : samples.front().time;
    s.head.stroke_type = strokeType;
    s.points.reserve(samples.size());
    for (const InkPoint& in : samples) {
        StrokePoint p;
        p.x = static_cast<int>(in.x);
        p.y = static_cast<int>(in.y);
        p.t = static_cast<int>(static_cast<uint32_t>(in.time - s.head.first_time));
        p.s = in.end ? 0 : 1;
        s.points.push_back(p);
    }
    return s;
}

}  // namespace CollectorDataType
