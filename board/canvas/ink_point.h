#pragma once
// One pen or eraser sample handed to the vector model, and one output point of
// the ink engine handed back by it.
#include <cstdint>

struct InkPoint {
    float x = 0;
    float y = 0;
    // Pen input: the input state (2.0 asks the engine for point status 2).
    // Engine output: the width the engine gives this point, used as the
    // stroke's radius there.
    float w = 0;
    int64_t time = 0;  // time stamp of the sample
    int id = -1;       // point id passed to the engine
    // Last-point mark: last output point of a finished stroke, last sample of
    // a pen stroke or an eraser path, closing point of an envelope contour.
    bool end = false;
};
