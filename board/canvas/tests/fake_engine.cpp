#include "board/canvas/tests/fake_engine.h"

#include <sys/mman.h>

#include <cstdlib>

FakeEngine* FakeEngine::current = nullptr;

namespace {

int32_t fakeInitialize(const char*, int) { return 0; }
int32_t fakeUninitialize() { return 0; }

int32_t fakeCreate(HWBInst* inst, int) {
    FakeEngine& e = *FakeEngine::current;
    ++e.createCalls;
    if (e.createResult != 0) return e.createResult;
    *inst = reinterpret_cast<HWBInst>(0x1234);
    return 0;
}

int32_t fakeDestroy(HWBInst inst) {
    FakeEngine& e = *FakeEngine::current;
    e.destroyed.push_back(inst);
    return e.destroyResult;
}

int32_t fakeSetParam(HWBInst, const char* key, const char* value) {
    FakeEngine& e = *FakeEngine::current;
    e.params[key] = value;
    e.paramLog.push_back(std::string(key) + "=" + value);
    return 0;
}

int32_t fakeGetParam(HWBInst, const char* key, const char** value) {
    FakeEngine& e = *FakeEngine::current;
    auto it = e.params.find(key);
    if (it == e.params.end()) return HWB_ERR_PARAM_NOT_SET;
    *value = it->second.c_str();
    return 0;
}

int32_t fakeInput(HWBInst, int, HWBDataType type, const char* data, int, const char*) {
    FakeEngine& e = *FakeEngine::current;
    e.inputs.emplace_back(type, data);
    return type == e.failInputColumn ? HWB_ERR_ARGUMENT : 0;
}

int32_t fakeGetVersion(const char** version) {
    FakeEngine& e = *FakeEngine::current;
    if (e.versionResult != 0) return e.versionResult;
    *version = "9.9.9";
    return 0;
}

}  // namespace

// Defined outside the anonymous namespace to reach the private buffer.
static int32_t fakeGetResult(HWBInst, HWBResultType type, void** data, int* count, void** reserved) {
    FakeEngine& e = *FakeEngine::current;
    e.lastResultType = type;
    *reserved = nullptr;
    if (e.faultingResults > 0) {
        --e.faultingResults;
        static void* const forbidden = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        return *static_cast<volatile int32_t*>(forbidden);
    }
    if (e.getResultCode != 0) return e.getResultCode;
    std::vector<float> out;
    if (!e.queuedResults.empty()) {
        out = e.queuedResults.front();
        e.queuedResults.erase(e.queuedResults.begin());
    } else if (!e.emptyResults && e.inputs.size() >= 6) {
        const float x = std::atof(e.inputs[e.inputs.size() - 6].second.c_str());
        const float y = std::atof(e.inputs[e.inputs.size() - 5].second.c_str());
        if (type == HWB_RESULT_ENVELOPE_ARRAY) {
            out = {x - 1, y, 1, x, y - 1, 1, x + 1, y, 0};
        } else {
            out = {x, y, 3, 1};
        }
    }
    if (out.empty()) return 0;  // no output: data and count untouched
    static std::vector<float> buffer;
    buffer = out;
    *data = buffer.data();
    *count = static_cast<int>(buffer.size());
    return 0;
}

namespace {
const InkEngineApi kFakeApi = {fakeInitialize, fakeUninitialize, fakeCreate,     fakeSetParam, fakeGetParam,
                               fakeInput,      fakeGetResult,    fakeGetVersion, fakeDestroy};
}

FakeEngine::FakeEngine() {
    current = this;
    InkEngine::setApi(&kFakeApi);
}

FakeEngine::~FakeEngine() {
    InkEngine::setApi(nullptr);
    current = nullptr;
}

std::vector<std::string> FakeEngine::sampleColumns(std::size_t n) const {
    std::vector<std::string> cols;
    for (std::size_t i = n * 6; i < n * 6 + 6 && i < inputs.size(); ++i) cols.push_back(inputs[i].second);
    return cols;
}
