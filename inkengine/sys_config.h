#pragma once
// The engine's configuration record, filled by iHWBInitialize from the
// configuration file (section "ihwb") and then from the caller's parameter
// text ("key=value" items separated by ",").
#include <cstdint>
#include <string>

namespace inkengine {

struct sys_config {
    int32_t log_level = 0;     // 0..3
    int32_t log_max_size = 1;  // 1..1024, kept only
    bool log_on = false;
    std::string log_file;
    std::string work_dir;  // kept only
    float brush_nature_accel = 0.3f;
    float brush_nature_speed = 0.5f;
    float brush_end_point_width = 0.8f;
    float brush_param_width_limit = 0.5f;
    float brush_param_end_width_limit = 0.3f;
    std::string source_file;  // the configuration file last read, empty when there was none

    // is_file: `source` is a file path, else a parameter text. 0, or 1015
    // when an existing configuration file cannot be read.
    int32_t load(const std::string& source, bool is_file);

private:
    int32_t load_file(const std::string& path);
    int32_t load_text(const std::string& text);
    void clamp();
};

}  // namespace inkengine
