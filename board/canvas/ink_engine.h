#pragma once
// The drawing core's client of the ink engine's C interface: one shared engine
// instance, one sample fed as six single-value column inputs, and the engine's
// output read back as InkPoints. Every failed engine call is reported once
// through the log hook (if one is installed) and its code returned.
#include <cstdint>
#include <string>
#include <vector>

#include "board/canvas/ink_point.h"
#include "inkengine/hwb_api.h"

// The engine functions the client calls. The default table holds the engine
// library's exports; tests install a table of their own.
struct InkEngineApi {
    int32_t (*initialize)(const char* params, int reserved);
    int32_t (*uninitialize)();
    int32_t (*createInst)(HWBInst* inst, int reserved);
    int32_t (*setParam)(HWBInst inst, const char* key, const char* value);
    int32_t (*getParam)(HWBInst inst, const char* key, const char** value);
    int32_t (*input)(HWBInst inst, int reserved, HWBDataType type, const char* data, int count,
                     const char* reserved2);
    int32_t (*getResult)(HWBInst inst, HWBResultType type, void** data, int* count, void** reserved);
    int32_t (*getVersion)(const char** version);
    int32_t (*destroyInst)(HWBInst inst);
};

class InkEngine {
 public:
    // Installs the engine functions to call; null restores the engine library.
    static void setApi(const InkEngineApi* api);
    // Receives the failure lines of every client in the process; null (the
    // default) keeps the client silent.
    using LogHook = void (*)(const char* line);
    static void setLogHook(LogHook hook);

    static int initialize(const std::string& params);
    static int uninitialize();

    int createInstance();
    // Gives the instance back to the engine; on success the client has none until
    // the next createInstance. The engine's code.
    int destroyInstance();
    int setParam(const std::string& key, const std::string& value);
    std::string getVersion();  // empty text on failure
    int input(int dataType, const char* text);
    int getResult(int resultType, void** data, int* count, void** reserved);

    // One sample as six column inputs: x, y, point id, status, time, pressure.
    int feedPoint(const InkPoint& point, bool last);
    // Feeds the sample and appends the engine's output for it to `out`.
    int processPoint(const InkPoint& point, bool last, std::vector<InkPoint>& out);
    // Reads the output of the last sample in the form that suits the engine's
    // brush type (envelope triples for 2 and 4, point quadruples otherwise).
    int collectResult(int brushType, std::vector<InkPoint>& out);

    HWBInst handle() const { return handle_; }
    bool hasInstance() const { return handle_ != nullptr; }

 private:
    HWBInst handle_ = nullptr;  // shared by every copy of the client
};
