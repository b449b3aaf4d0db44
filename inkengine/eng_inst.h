#pragma once
// One engine instance: its parameters, the six input columns handed in since
// the last result, and its stroke beautifier.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "inkengine/hwb_api.h"
#include "inkengine/track_besutifier.h"

namespace inkengine {

struct sys_config;

// The context every instance reads the configuration record through.
class sys_context {
public:
    virtual ~sys_context() = default;
    void init(const sys_config* config);
    void clear() { initialised_ = false; }
    bool initialised() const { return initialised_; }
    const sys_config* config() const { return config_; }

private:
    bool initialised_ = false;
    const sys_config* config_ = nullptr;
};

class eng_inst {
public:
    static constexpr int32_t kAllColumns = 0x111111;

    int32_t init(const sys_context* context);
    int32_t fini();
    int32_t set_param(const std::string& key, const std::string& value);
    int32_t get_param(const std::string& key, const char** value) const;
    int32_t input(int reserved, HWBDataType type, const char* text, int count,
                  const char* reserved_text);
    int32_t get_result(HWBResultType type, void** data, int* count, void** reserved);
    int32_t reset();

    int32_t mask() const { return mask_; }
    const track_besutifier& beautifier() const { return beautifier_; }

private:
    bool initialised_ = false;
    const sys_context* context_ = nullptr;
    std::map<std::string, std::string> params_;
    std::vector<int32_t> x_, y_, point_id_, status_;
    std::vector<int64_t> time_;
    std::vector<float> pressure_;
    int32_t mask_ = 0;
    track_besutifier beautifier_;
};

}  // namespace inkengine
