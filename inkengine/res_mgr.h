#pragma once
// The process-wide pool of engine instances. Handles are opaque values drawn
// from a counter: a destroyed handle is never handed out again, so a stale
// handle can never reach another live instance.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

#include "inkengine/eng_inst.h"
#include "inkengine/hwb_api.h"

namespace inkengine {

class res_mgr {
public:
    static constexpr uint32_t kMaxCount = 1024;

    static res_mgr& instance();

    // Called by iHWBInitialize.
    void start(const sys_context* context, uint32_t max_count);
    int32_t alloc_inst(HWBInst* out);
    int32_t destroy_inst(HWBInst handle);
    eng_inst* find_inst(HWBInst handle);
    int32_t release_all();
    size_t size();

    ~res_mgr();

private:
    res_mgr() = default;

    bool initialised_ = false;
    uint32_t max_count_ = kMaxCount;
    const sys_context* context_ = nullptr;
    std::map<uintptr_t, std::unique_ptr<eng_inst>> instances_;
    uintptr_t next_handle_ = 1;
    std::mutex lock_;
};

}  // namespace inkengine
