// Result forms of one call: JSON text, point or envelope float arrays, point
// or envelope structures. Positions and widths go back to pixels.
#include <json/json.h>

#include "inkengine/engine_log.h"
#include "inkengine/track_besutifier.h"

namespace inkengine {

int32_t track_besutifier::build_result(int32_t result_type, const PointList& out,
                                       void** data_out, int32_t* count_out) {
    const int32_t n = static_cast<int32_t>(out.size());
    switch (result_type) {
    case 0:
        get_result_json(out);
        *data_out = const_cast<char*>(json_.c_str());
        *count_out = n;
        return 0;
    case 1:
        get_result_array_point(out);
        *data_out = floats_.data();
        *count_out = static_cast<int32_t>(floats_.size());
        return 0;
    case 2:
        get_result_array_envelope(out);
        *data_out = floats_.data();
        *count_out = static_cast<int32_t>(floats_.size());
        return 0;
    case 3:
        get_result_struct_point(out);
        *data_out = &point_struct_;
        *count_out = n;
        return 0;
    case 4:
        get_result_struct_envelope(out);
        *data_out = &envelope_struct_;
        *count_out = n;
        return 0;
    default:
        return 1020;
    }
}

void track_besutifier::get_result_array_point(const PointList& out) {
    const float s = prm_.scale;
    floats_.clear();
    floats_.reserve(out.size() * 4);
    for (const BeautPoint& p : out) {
        floats_.push_back(p.x / s);
        floats_.push_back(p.y / s);
        floats_.push_back(p.w / s);
        floats_.push_back(static_cast<float>(p.status));
    }
}

void track_besutifier::get_result_array_envelope(const PointList& out) {
    const float s = prm_.scale;
    floats_.clear();
    floats_.reserve(out.size() * 3);
    for (const BeautPoint& p : out) {
        floats_.push_back(p.x / s);
        floats_.push_back(p.y / s);
        floats_.push_back(static_cast<float>(p.status));
    }
}

void track_besutifier::get_result_struct_point(const PointList& out) {
    const float s = prm_.scale;
    for (const BeautPoint& p : out) {
        sp_x_.push_back(p.x / s);
        sp_y_.push_back(p.y / s);
        sp_status_.push_back(p.status);
        sp_w_.push_back(p.w / s);
    }
    point_struct_.count = static_cast<int32_t>(out.size());
    point_struct_.x = sp_x_.data();
    point_struct_.y = sp_y_.data();
    point_struct_.w = sp_w_.data();
    point_struct_.status = sp_status_.data();
}

void track_besutifier::get_result_struct_envelope(const PointList& out) {
    const float s = prm_.scale;
    for (const BeautPoint& p : out) {
        se_x_.push_back(p.x / s);
        se_y_.push_back(p.y / s);
        se_status_.push_back(p.status);
    }
    envelope_struct_.count = static_cast<int32_t>(out.size());
    envelope_struct_.x = se_x_.data();
    envelope_struct_.y = se_y_.data();
    envelope_struct_.status = se_status_.data();
}

void track_besutifier::get_result_json(const PointList& out) {
    const float s = prm_.scale;
    Json::Value root;
    root["engine_version"] = "1.0.1009";
    root["json_version"] = "1.9";
    if (prm_.brush_type == 2 || prm_.brush_type == 4) {
        Json::Value& contours = root["contours"];
        Json::Value running(Json::arrayValue);
        int k = 0;
        for (const BeautPoint& p : out) {
            Json::Value pt;
            pt["x"] = static_cast<double>(p.x / s);
            pt["y"] = static_cast<double>(p.y / s);
            running.append(pt);
            if (p.status == 0) {
                Json::Value c;
                c["id"] = k++;
                c["contour_points"] = running;
                contours.append(c);
                running = Json::Value(Json::arrayValue);
            }
        }
    } else {
        Json::Value& trace = root["trace_points"];
        for (const BeautPoint& p : out) {
            Json::Value pt;
            pt["x"] = static_cast<double>(p.x / s);
            pt["y"] = static_cast<double>(p.y / s);
            pt["w"] = static_cast<double>(p.w / s);
            pt["s"] = p.status;
            trace.append(pt);
        }
    }
    json_ = root.toStyledString();
}

}  // namespace inkengine
