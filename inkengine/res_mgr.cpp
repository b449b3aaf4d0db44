#include "inkengine/res_mgr.h"

#include <cinttypes>

#include "inkengine/engine_log.h"

namespace inkengine {

res_mgr& res_mgr::instance() {
    static res_mgr pool;
    return pool;
}

res_mgr::~res_mgr() { release_all(); }

void res_mgr::start(const sys_context* context, uint32_t max_count) {
    std::lock_guard<std::mutex> g(lock_);
    context_ = context;
    max_count_ = max_count;
    initialised_ = true;
}

int32_t res_mgr::alloc_inst(HWBInst* out) {
    std::lock_guard<std::mutex> g(lock_);
    if (instances_.size() >= max_count_) {
        elog_error("res_mgr.alloc_inst | inst exceed max_count, max_count=%u", max_count_);
        return 1004;
    }
    elog_info("res_mgr.alloc_inst | new sve_inst");
    auto inst = std::make_unique<eng_inst>();
    inst->init(context_);
    // Never 0, never a value that was handed out before.
    uintptr_t h = next_handle_++;
    while (h == 0 || instances_.count(h)) h = next_handle_++;
    instances_.emplace(h, std::move(inst));
    *out = reinterpret_cast<HWBInst>(h);
    return 0;
}

int32_t res_mgr::destroy_inst(HWBInst handle) {
    std::lock_guard<std::mutex> g(lock_);
    auto it = instances_.find(reinterpret_cast<uintptr_t>(handle));
    if (it == instances_.end()) {
        elog_error("res_mgr.destroy_inst | inst not exists, inst = 0x%" PRIxPTR,
                   reinterpret_cast<uintptr_t>(handle));
        return 1005;
    }
    it->second->fini();
    instances_.erase(it);
    return 0;
}

eng_inst* res_mgr::find_inst(HWBInst handle) {
    std::lock_guard<std::mutex> g(lock_);
    auto it = instances_.find(reinterpret_cast<uintptr_t>(handle));
    return it == instances_.end() ? nullptr : it->second.get();
}

int32_t res_mgr::release_all() {
    std::lock_guard<std::mutex> g(lock_);
    if (!initialised_) return 0;
    for (auto& e : instances_) e.second->fini();
    instances_.clear();
    initialised_ = false;
    return 0;
}

size_t res_mgr::size() {
    std::lock_guard<std::mutex> g(lock_);
    return instances_.size();
}

}  // namespace inkengine
