// The eleven exported functions: each checks the engine state and its
// arguments in a fixed order (initialised, pointer arguments, handle), logs
// every failure and forwards to the pool or the instance.
#include "inkengine/hwb_api.h"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>

#include "inkengine/eng_inst.h"
#include "inkengine/engine_log.h"
#include "inkengine/res_mgr.h"
#include "inkengine/sys_config.h"
#include "platform/paths.h"

using namespace inkengine;

namespace {

std::atomic<bool> g_initialised{false};
std::mutex g_init_lock;
sys_config g_config;
sys_context g_context;
const char g_empty_text[] = "";

constexpr size_t kMaxPath = 260;

int32_t null_arg(const char* func, const char* arg) {
    char buf[1024];
    std::snprintf(buf, sizeof buf, "%s | %s %s", func, arg, "is null");
    elog_error("%s", buf);
    return HWB_ERR_ARGUMENT;
}

// The parent of the folder that holds the engine library ("/" ends it).
std::string engine_base_dir() {
    std::string dir = platform::module_dir(reinterpret_cast<const void*>(&iHWBInitialize));
    std::string collapsed;
    for (char c : platform::to_slash(dir))
        if (!(c == '/' && !collapsed.empty() && collapsed.back() == '/')) collapsed += c;
    if (collapsed.empty() || collapsed.back() != '/') collapsed += '/';
    size_t last = collapsed.find_last_of('/', collapsed.size() - 2);
    if (last == std::string::npos) return collapsed;
    return collapsed.substr(0, last + 1);
}

std::string join_limited(const std::string& base, const std::string& part) {
    std::string r = base + part;
    return r.size() > kMaxPath ? std::string() : r;
}

const char* version_text() {
    static const std::string text = [] {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%d.%d.%d", 1, 0, 1009);
        return std::string(buf);
    }();
    return text.c_str();
}

}  // namespace

extern "C" {

HWB_API int32_t iHWBInitialize(const char* params, int /*reserved*/) {
    std::lock_guard<std::mutex> g(g_init_lock);
    if (g_initialised.load()) {
        elog_info("iHWBInitialize | engine already initialized");
        return HWB_ERR_ALREADY_INIT;
    }
    const std::string text = params ? params : "";
    const std::string base = engine_base_dir();
    int32_t ret = g_config.load(join_limited(base, "conf/ihwb.cfu"), true);
    if (ret != 0) {
        elog_error("iHWBInitialize | load config failed, %d", ret);
        return ret;
    }
    ret = g_config.load(text, false);
    if (ret != 0) {
        elog_error("iHWBInitialize | load config failed, %d", ret);
        return ret;
    }
    std::string log_file = g_config.log_file;
    if (g_config.log_on && log_file.empty()) {
        std::string log_dir = base + "log";
        platform::make_dirs(log_dir);
        log_file = log_dir + "/ihwb.log";
    }
    if (g_config.log_on && !log_file.empty()) engine_log_open(log_file, g_config.log_level);
    // Which file this engine took its settings from, and the values only the file sets.
    if (!g_config.source_file.empty())
        elog_info("iHWBInitialize | config %s, brush %.3f %.3f %.3f %.3f %.3f", g_config.source_file.c_str(),
                  g_config.brush_nature_accel, g_config.brush_nature_speed, g_config.brush_end_point_width,
                  g_config.brush_param_width_limit, g_config.brush_param_end_width_limit);
    g_context.init(&g_config);
    g_initialised.store(true);
    res_mgr::instance().start(&g_context, res_mgr::kMaxCount);
    return HWB_OK;
}

HWB_API int32_t iHWBUninitialize(void) {
    if (!g_initialised.load()) {
        elog_error("iHWBUninitialize | not initialized");
        return HWB_ERR_NOT_INIT;
    }
    res_mgr::instance().release_all();
    g_context.clear();
    g_initialised.store(false);
    engine_log_release();
    return HWB_OK;
}

HWB_API int32_t iHWBCreateInst(HWBInst* pInst, int /*reserved*/) {
    if (!g_initialised.load()) {
        elog_error("iHWBCreateInst | engine not init");
        return HWB_ERR_NOT_INIT;
    }
    if (!pInst) return null_arg("iHWBCreateInst", "pInst");
    int32_t ret = res_mgr::instance().alloc_inst(pInst);
    if (ret != 0) elog_error("iHWBCreateInst | create inst is NULL");
    return ret;
}

HWB_API int32_t iHWBDestroyInst(HWBInst pInst) {
    if (!g_initialised.load()) {
        elog_error("iHWBDestroyInst | engine not init");
        return HWB_ERR_NOT_INIT;
    }
    if (!pInst) return null_arg("iHWBDestroyInst", "pInst");
    if (!res_mgr::instance().find_inst(pInst)) {
        elog_error("iHWBDestroyInst | inst is invalid");
        return HWB_ERR_INVALID_INST;
    }
    int32_t ret = res_mgr::instance().destroy_inst(pInst);
    if (ret != 0) elog_error("iHWBDestroyInst | end session failed, %d", ret);
    return ret;
}

HWB_API int32_t iHWBResetInst(HWBInst pInst) {
    if (!g_initialised.load()) {
        elog_error("iHWBResetInst | engine not init");
        return HWB_ERR_NOT_INIT;
    }
    if (!pInst) return null_arg("iHWBResetInst", "pInst");
    eng_inst* inst = res_mgr::instance().find_inst(pInst);
    if (!inst) {
        elog_error("iHWBResetInst | inst is invalid");
        return HWB_ERR_INVALID_INST;
    }
    int32_t ret = inst->reset();
    if (ret != 0) elog_error("iHWBResetInst | begin session failed, %d", ret);
    return ret;
}

HWB_API int32_t iHWBSetParam(HWBInst pInst, const char* pszKey, const char* pszValue) {
    if (!g_initialised.load()) {
        elog_error("iHWBSetParam | engine not init");
        return HWB_ERR_NOT_INIT;
    }
    if (!pInst) return null_arg("iHWBSetParam", "pInst");
    if (!pszKey) return null_arg("iHWBSetParam", "pszKey");
    if (!pszValue) return null_arg("iHWBSetParam", "pszValue");
    eng_inst* inst = res_mgr::instance().find_inst(pInst);
    if (!inst) {
        elog_error("iHWBSetParam | inst is invalid");
        return HWB_ERR_INVALID_INST;
    }
    int32_t ret = inst->set_param(pszKey, pszValue);
    if (ret != 0) elog_error("iHWBSetParam | set_param failed, ret=%d", ret);
    return ret;
}

HWB_API int32_t iHWBGetParam(HWBInst pInst, const char* pszKey, const char** pszValue) {
    if (!g_initialised.load()) {
        elog_error("iHWBGetParam | engine not init");
        return HWB_ERR_NOT_INIT;
    }
    if (!pInst) return null_arg("iHWBGetParam", "pInst");
    if (!pszKey) return null_arg("iHWBGetParam", "pszKey");
    if (!pszValue) return null_arg("iHWBGetParam", "pszValue");
    eng_inst* inst = res_mgr::instance().find_inst(pInst);
    if (!inst) {
        elog_error("iHWBGetParam | inst is invalid");
        return HWB_ERR_INVALID_INST;
    }
    int32_t ret = inst->get_param(pszKey, pszValue);
    if (ret != 0) elog_error("iHWBGetParam | get_param failed, ret=%d", ret);
    return ret;
}

HWB_API int32_t iHWBInput(HWBInst pInst, int reserved, HWBDataType type, const char* pData,
                          int count, const char* reserved2) {
    if (!g_initialised.load()) {
        elog_error("iHWBInput | engine not init.");
        return HWB_ERR_NOT_INIT;
    }
    if (!pInst) return null_arg("iHWBInput", "pInst");
    if (!pData) return null_arg("iHWBInput", "pData");
    eng_inst* inst = res_mgr::instance().find_inst(pInst);
    if (!inst) {
        elog_error("iHWBInput | inst is invalid");
        return HWB_ERR_INVALID_INST;
    }
    int32_t ret = inst->input(reserved, type, pData, count, reserved2);
    if (ret != 0) elog_error("iHWBInput | input failed, ret=%d", ret);
    return ret;
}

HWB_API int32_t iHWBGetResult(HWBInst pInst, HWBResultType type, void** ppData, int* pCount,
                              void** pReserved) {
    if (!g_initialised.load()) {
        elog_error("iHWBGetResult | engine not init.");
        return HWB_ERR_NOT_INIT;
    }
    if (!pInst) return null_arg("iHWBGetResult", "pInst");
    if (!ppData) return null_arg("iHWBGetResult", "ppData");
    if (!pCount) return null_arg("iHWBGetResult", "pCount");
    if (!pReserved) return null_arg("iHWBGetResult", "pReserved");
    eng_inst* inst = res_mgr::instance().find_inst(pInst);
    if (!inst) {
        elog_error("iHWBGetResult | inst is invalid");
        return HWB_ERR_INVALID_INST;
    }
    void* slot = const_cast<char*>(g_empty_text);
    int32_t ret = inst->get_result(type, ppData, pCount, &slot);
    if (ret != 0) {
        elog_error("iHWBGetResult | get result failed, %d", ret);
        return ret;
    }
    *pReserved = slot;
    return HWB_OK;
}

HWB_API int32_t iHWBGetVersion(const char** pszVersion) {
    if (!pszVersion) return null_arg("iHWBGetVersion", "pszVersion");
    *pszVersion = version_text();
    return HWB_OK;
}

HWB_API int32_t iHWBRegisterResultCallback(void*, void*, void*, void*) { return HWB_OK; }

}  // extern "C"
