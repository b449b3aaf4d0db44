#include "board/canvas/ink_engine.h"

#include <atomic>
#include <charconv>
#include <cinttypes>
#include <cstdlib>

#include <cstdarg>
#include <cstdio>

#include "platform/c_numeric.h"
#include "platform/crash/fault_guard.h"

namespace {

const InkEngineApi kLibraryApi = {iHWBInitialize, iHWBUninitialize, iHWBCreateInst, iHWBSetParam, iHWBGetParam,
                                  iHWBInput,      iHWBGetResult,    iHWBGetVersion, iHWBDestroyInst};

std::atomic<const InkEngineApi*> g_api{&kLibraryApi};
std::atomic<InkEngine::LogHook> g_log{nullptr};

const InkEngineApi& api() { return *g_api.load(); }

// A number as the engine takes it: text as printf writes it with "%f" (six
// decimals) or "%d", made without printf's parsing of a format (a pen sample
// hands the engine six of them).
class NumberText {
 public:
    explicit NumberText(float value) {
        end(std::to_chars(text_, text_ + sizeof text_ - 1, static_cast<double>(value), std::chars_format::fixed, 6));
    }
    explicit NumberText(std::int64_t value) { end(std::to_chars(text_, text_ + sizeof text_ - 1, value)); }
    const char* c_str() const { return text_; }

 private:
    void end(std::to_chars_result r) { *r.ptr = '\0'; }
    char text_[64];  // room for any float in full
};

// Formats a failure line only when somebody listens.
void logLine(const char* format, ...) __attribute__((format(printf, 1, 2)));
void logLine(const char* format, ...) {
    const InkEngine::LogHook hook = g_log.load();
    if (!hook) return;
    char buf[512];
    const platform::CNumericScope numbers;
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(buf, sizeof buf, format, ap);
    va_end(ap);
    hook(buf);
}

}  // namespace

void InkEngine::setApi(const InkEngineApi* a) { g_api.store(a ? a : &kLibraryApi); }

void InkEngine::setLogHook(LogHook hook) { g_log.store(hook); }

int InkEngine::initialize(const std::string& params) {
    const int rc = api().initialize(params.c_str(), 0);
    if (rc != 0) logLine("HWBInitialize failed------>>%d", rc);
    return rc;
}

int InkEngine::uninitialize() {
    const int rc = api().uninitialize();
    if (rc != 0) logLine("Uninitialize failed:%d", rc);
    return rc;
}

int InkEngine::createInstance() {
    HWBInst inst = nullptr;
    const int rc = api().createInst(&inst, 0);
    if (rc != 0) {
        logLine("CreateInstance failed: %d", rc);
        return rc;
    }
    handle_ = inst;
    return 0;
}

int InkEngine::destroyInstance() {
    const int rc = api().destroyInst(handle_);
    if (rc != 0) {
        logLine("DestroyInstance failed: %d", rc);
        return rc;
    }
    handle_ = nullptr;
    return 0;
}

int InkEngine::setParam(const std::string& key, const std::string& value) {
    const int rc = api().setParam(handle_, key.c_str(), value.c_str());
    if (rc != 0) logLine("SetParam key = %s value = %s, falied: %d", key.c_str(), value.c_str(), rc);
    return rc;
}

std::string InkEngine::getVersion() {
    const char* text = nullptr;
    const int rc = api().getVersion(&text);
    if (rc != 0) {
        logLine("Get Version failed:%d", rc);
        return std::string();
    }
    return text ? std::string(text) : std::string();
}

int InkEngine::input(int dataType, const char* text) {
    const int rc = api().input(handle_, 0, dataType, text, 1, "");
    if (rc != 0) logLine("Input dataType = %d, failed = %d", dataType, rc);
    return rc;
}

int InkEngine::getResult(int resultType, void** data, int* count, void** reserved) {
    // An access violation or an exception inside the engine while it hands out
    // its outline costs this sample, not the process.
    int rc = -1;
    bool threw = false;
    auto read = [&] {
        try {
            rc = api().getResult(handle_, resultType, data, count, reserved);
        } catch (...) {
            threw = true;
        }
    };
    if (!platform::call_guarded(read) || threw) {
        logLine("TryGetResult exception");
        return -1;
    }
    return rc;
}

int InkEngine::feedPoint(const InkPoint& point, bool last) {
    int status = last ? 0 : 1;
    if (point.w == 2.0f) status = 2;

    int rc = input(HWB_DATA_X, NumberText(point.x).c_str());
    if (rc != 0) {
        logLine("Input Xdata = %f, failed: %d", point.x, rc);
        return rc;
    }
    rc = input(HWB_DATA_Y, NumberText(point.y).c_str());
    if (rc != 0) {
        logLine("Input Ydata = %f, failed: %d", point.y, rc);
        return rc;
    }
    rc = input(HWB_DATA_POINT_ID, NumberText(std::int64_t{point.id}).c_str());
    if (rc != 0) {
        logLine("Input point id = %d, failed: %d", point.id, rc);
        return rc;
    }
    rc = input(HWB_DATA_STATUS, NumberText(std::int64_t{status}).c_str());
    if (rc != 0) {
        logLine("Input status =%d, failed: %d", status, rc);
        return rc;
    }
    rc = input(HWB_DATA_TIME, NumberText(std::int64_t{point.time}).c_str());
    if (rc != 0) {
        logLine("Input time =%" PRId64 ", failed: %d", point.time, rc);
        return rc;
    }
    rc = input(HWB_DATA_PRESSURE, NumberText(0.0f).c_str());
    if (rc != 0) {
        logLine("Input pressure =%0.6f, failed: %d", 0.0, rc);
        return rc;
    }
    return 0;
}

int InkEngine::processPoint(const InkPoint& point, bool last, std::vector<InkPoint>& out) {
    const int rc = feedPoint(point, last);
    if (rc != 0) return rc;
    const char* text = nullptr;
    int brushType = 0;
    if (api().getParam(handle_, "brush_type", &text) == 0 && text) brushType = std::atoi(text);
    return collectResult(brushType, out);
}

int InkEngine::collectResult(int brushType, std::vector<InkPoint>& out) {
    const bool envelope = brushType == HWB_BRUSH_FOUNTAIN_PEN || brushType == HWB_BRUSH_NIB;
    void* data = nullptr;
    int count = 0;
    void* reserved = nullptr;
    const int rc = getResult(envelope ? HWB_RESULT_ENVELOPE_ARRAY : HWB_RESULT_POINT_ARRAY, &data, &count, &reserved);
    if (rc != 0) {
        logLine("Get Result failed:%d", rc);
        return rc;
    }
    if (!data || count <= 0) {
        logLine("Not return data");
        return rc;
    }
    const float* f = static_cast<const float*>(data);
    const int group = envelope ? 3 : 4;
    if (out.empty()) out.reserve(static_cast<std::size_t>(count / group));
    for (int i = 0; i + group <= count; i += group) {
        InkPoint p;
        p.x = f[i];
        p.y = f[i + 1];
        if (envelope) {
            p.end = static_cast<int>(f[i + 2]) == 0;
        } else {
            p.w = f[i + 2];
        }
        out.push_back(p);
    }
    return rc;
}
