// C interface of the ink beautifier engine.
//
// A caller initialises the engine once per process, creates one instance per
// drawing surface, sets its parameters, and for every stretch of a stroke
// hands in the six point columns (one iHWBInput call per column, values as a
// comma-separated text) and asks for the beautified result with
// iHWBGetResult. Every function returns an HWBErrorCode (0 for success).
#ifndef INKENGINE_HWB_API_H
#define INKENGINE_HWB_API_H

#include <stdint.h>

#if defined(__GNUC__)
#define HWB_API __attribute__((visibility("default")))
#else
#define HWB_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

// Opaque, pointer-sized handle of one engine instance. 0 is never a live
// handle, and a destroyed handle's value is never handed out again.
typedef void* HWBInst;

// Input column selected by one iHWBInput call.
typedef int32_t HWBDataType;
enum {
    HWB_DATA_X = 0,         // signed 32-bit integers
    HWB_DATA_Y = 1,         // signed 32-bit integers
    HWB_DATA_POINT_ID = 2,  // signed 32-bit; below 1 marks a stroke's first point
    HWB_DATA_STATUS = 3,    // signed 32-bit; below 1 marks a stroke's last point
    HWB_DATA_TIME = 4,      // signed 64-bit integers
    HWB_DATA_PRESSURE = 5   // 32-bit floats
};

// Form in which iHWBGetResult hands out the output of a call.
typedef int32_t HWBResultType;
enum {
    HWB_RESULT_JSON = 0,             // NUL-terminated JSON text; count = points
    HWB_RESULT_POINT_ARRAY = 1,      // floats x, y, w, status per point; count = floats
    HWB_RESULT_ENVELOPE_ARRAY = 2,   // floats x, y, status per point; count = floats
    HWB_RESULT_POINT_STRUCT = 3,     // HWBPointStruct; count = points
    HWB_RESULT_ENVELOPE_STRUCT = 4   // HWBEnvelopeStruct; count = points
};

// Values of the instance parameter "brush_type".
typedef int32_t HWBBrushType;
enum {
    HWB_BRUSH_PENCIL = 1,
    HWB_BRUSH_FOUNTAIN_PEN = 2,
    HWB_BRUSH_BRUSH = 3,
    HWB_BRUSH_NIB = 4
};

// Result codes of the C interface.
typedef int32_t HWBErrorCode;
enum {
    HWB_OK = 0,
    HWB_ERR_ARGUMENT = 1004,         // null pointer, bad column/value, pool full
    HWB_ERR_INVALID_INST = 1005,     // handle not registered
    HWB_ERR_NOT_INIT = 1010,         // engine not initialised
    HWB_ERR_ALREADY_INIT = 1011,     // engine already initialised
    HWB_ERR_CONFIG = 1015,           // configuration file cannot be read
    HWB_ERR_PARAM_NOT_SET = 1017,    // iHWBGetParam of a key never set
    HWB_ERR_RESULT_TYPE = 1020       // unknown result type with output present
};

// Result type 3: a point count and four parallel arrays.
typedef struct HWBPointStruct {
    int32_t count;
    float* x;
    float* y;
    float* w;
    int32_t* status;
} HWBPointStruct;

// Result type 4: a point count and three parallel arrays.
typedef struct HWBEnvelopeStruct {
    int32_t count;
    float* x;
    float* y;
    int32_t* status;
} HWBEnvelopeStruct;

HWB_API int32_t iHWBInitialize(const char* params, int reserved);
HWB_API int32_t iHWBUninitialize(void);
HWB_API int32_t iHWBCreateInst(HWBInst* pInst, int reserved);
HWB_API int32_t iHWBDestroyInst(HWBInst pInst);
HWB_API int32_t iHWBResetInst(HWBInst pInst);
HWB_API int32_t iHWBSetParam(HWBInst pInst, const char* pszKey, const char* pszValue);
HWB_API int32_t iHWBGetParam(HWBInst pInst, const char* pszKey, const char** pszValue);
// pData: the column's values separated by ","; count and the two reserved
// arguments are not used (the number of values is the number of items).
HWB_API int32_t iHWBInput(HWBInst pInst, int reserved, HWBDataType type, const char* pData,
                          int count, const char* reserved2);
// The data stays valid until the next iHWBGetResult or iHWBResetInst on the
// instance. When the call produced no output, ppData and pCount are left
// untouched and *pReserved points to an empty text.
HWB_API int32_t iHWBGetResult(HWBInst pInst, HWBResultType type, void** ppData, int* pCount,
                              void** pReserved);
HWB_API int32_t iHWBGetVersion(const char** pszVersion);
HWB_API int32_t iHWBRegisterResultCallback(void* a, void* b, void* c, void* d);

#ifdef __cplusplus
}
#endif

#endif  // INKENGINE_HWB_API_H
