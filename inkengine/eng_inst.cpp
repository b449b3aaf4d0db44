#include "inkengine/eng_inst.h"

#include "inkengine/engine_log.h"
#include "inkengine/sys_config.h"
#include "inkengine/text_parse.h"

namespace inkengine {

void sys_context::init(const sys_config* config) {
    if (initialised_) {
        elog_error("sys_context::init | context already init.");
        return;
    }
    config_ = config;
    initialised_ = true;
}

int32_t eng_inst::init(const sys_context* context) {
    params_.clear();
    context_ = context;
    initialised_ = true;
    mask_ = 0;
    if (context && context->config()) {
        const sys_config& c = *context->config();
        beautifier_.set_config_values(c.brush_nature_accel, c.brush_nature_speed,
                                      c.brush_end_point_width, c.brush_param_width_limit,
                                      c.brush_param_end_width_limit);
    }
    return 0;
}

int32_t eng_inst::fini() {
    initialised_ = false;
    return 0;
}

int32_t eng_inst::set_param(const std::string& key, const std::string& value) {
    if (!initialised_) {
        elog_error("eng_inst.set_param | engine inst not created");
        return 1012;
    }
    int32_t ret = beautifier_.updata_param(key, value);
    if (ret != 0) {
        elog_error("eng_inst.set_param |error_code: %d", ret);
        return 1004;
    }
    // Only values the beautifier took are stored, so a read-back always
    // reports what the engine uses.
    params_[key] = value;
    return 0;
}

int32_t eng_inst::get_param(const std::string& key, const char** value) const {
    if (!initialised_) return 1012;
    auto it = params_.find(key);
    if (it == params_.end()) return 1017;
    *value = it->second.c_str();
    return 0;
}

int32_t eng_inst::input(int /*reserved*/, HWBDataType type, const char* text, int /*count*/,
                        const char* /*reserved_text*/) {
    if (!initialised_) {
        elog_error("eng_inst.input | inst not initialized");
        return 1010;
    }
    if (!text) return 1004;
    if (type < 0 || type > 5) return 1004;
    std::vector<std::string> tokens = split_tokens(text, ',');
    auto fill32 = [&tokens](std::vector<int32_t>& col) {
        col.clear();
        col.reserve(tokens.size());
        for (const std::string& t : tokens) col.push_back(parse_int32(t.c_str()));
    };
    switch (type) {
    case HWB_DATA_X: fill32(x_); break;
    case HWB_DATA_Y: fill32(y_); break;
    case HWB_DATA_POINT_ID: fill32(point_id_); break;
    case HWB_DATA_STATUS: fill32(status_); break;
    case HWB_DATA_TIME:
        time_.clear();
        time_.reserve(tokens.size());
        for (const std::string& t : tokens) time_.push_back(parse_int64(t.c_str()));
        break;
    case HWB_DATA_PRESSURE:
        pressure_.clear();
        pressure_.reserve(tokens.size());
        for (const std::string& t : tokens)
            pressure_.push_back(static_cast<float>(parse_double(t.c_str())));
        break;
    }
    mask_ |= 1 << (4 * type);
    return 0;
}

int32_t eng_inst::get_result(HWBResultType type, void** data, int* count, void** reserved) {
    if (!initialised_) {
        elog_error("eng_inst.get_result | inst not initialized");
        return 1010;
    }
    beautifier_.reset();
    if (mask_ != kAllColumns) return 0;
    mask_ = 0;
    const size_t n = x_.size();
    if (n == 0 || y_.size() != n || point_id_.size() != n || status_.size() != n ||
        time_.size() != n || pressure_.size() != n) {
        reset();
        return 1004;
    }
    std::vector<EngineInputPoint> points(n);
    for (size_t i = 0; i < n; ++i) {
        EngineInputPoint& p = points[i];
        p.x = x_[i];
        p.y = y_[i];
        p.point_id = point_id_[i];
        p.status = status_[i];
        p.time = time_[i];
        p.pressure = pressure_[i];
    }
    reset();
    int32_t out_count = 0;
    int32_t ret = beautifier_.process(type, points, data, &out_count, reserved);
    if (ret != 0) {
        elog_warn("eng_inst.picture_process | enhance fail, ret=%d", ret);
        return ret;
    }
    *count = out_count;
    return 0;
}

int32_t eng_inst::reset() {
    if (!initialised_) {
        elog_error("eng_inst.reset | engine inst not created");
        return 1010;
    }
    x_.clear();
    y_.clear();
    point_id_.clear();
    status_.clear();
    time_.clear();
    pressure_.clear();
    mask_ = 0;
    beautifier_.reset();
    return 0;
}

}  // namespace inkengine
