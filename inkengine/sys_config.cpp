#include "inkengine/sys_config.h"

#include <sys/stat.h>

#include <map>

#include "inkengine/cfg_reader.h"
#include "inkengine/engine_log.h"
#include "inkengine/text_parse.h"

namespace inkengine {

void sys_config::clamp() {
    if (log_max_size < 1) log_max_size = 1;
    if (log_max_size > 1024) log_max_size = 1024;
    if (log_level < 0) log_level = 0;
    if (log_level > 3) log_level = 3;
}

int32_t sys_config::load(const std::string& source, bool is_file) {
    return is_file ? load_file(source) : load_text(source);
}

int32_t sys_config::load_file(const std::string& path) {
    source_file.clear();
    struct stat st;
    if (path.empty() || ::stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) {
        elog_error("warn: config file not exists, use default");
        return 0;
    }
    cfg_reader reader;
    if (reader.open(path, "ihwb", nullptr) != 0) {
        elog_error("sys_config::load | open config file fail, file=%s", path.c_str());
        return 1015;
    }
    reader.get_text("work_dir", work_dir, nullptr);
    if (work_dir.empty()) work_dir = "../";
    reader.get_int("log_max_size", log_max_size, 1);
    reader.get_int("log_level", log_level, 0);
    reader.get_bool("log_on", log_on, true);
    reader.get_text("log_file", log_file, "");
    reader.get_float("brush_nature_accel", brush_nature_accel, brush_nature_accel);
    reader.get_float("brush_nature_speed", brush_nature_speed, brush_nature_speed);
    reader.get_float("brush_end_point_width", brush_end_point_width, brush_end_point_width);
    reader.get_float("brush_param_width_limit", brush_param_width_limit, brush_param_width_limit);
    reader.get_float("brush_param_end_width_limit", brush_param_end_width_limit,
                     brush_param_end_width_limit);
    reader.close();
    clamp();
    source_file = path;
    return 0;
}

int32_t sys_config::load_text(const std::string& text) {
    std::map<std::string, std::string> items;
    for (const std::string& item : split_tokens(text, ',')) {
        std::vector<std::string> kv = split_tokens(item, '=');
        if (kv.size() >= 2) items[kv[0]] = kv[1];
    }
    auto value = [&items](const char* key) -> const std::string* {
        auto it = items.find(key);
        return it == items.end() || it->second.empty() ? nullptr : &it->second;
    };
    const std::string* v;
    work_dir = (v = value("work_dir")) ? *v : std::string();
    if (work_dir.empty()) work_dir = "../";
    log_max_size = (v = value("log_max_size")) ? parse_int32(v->c_str()) : 1;
    log_level = (v = value("log_level")) ? parse_int32(v->c_str()) : 0;
    log_on = (v = value("log_on")) ? parse_int32(v->c_str()) != 0 : true;
    log_file = (v = value("log_file")) ? *v : std::string();
    clamp();
    return 0;
}

}  // namespace inkengine
