#pragma once
// A scripted stand-in for the ink engine's C interface, installed into the
// engine client for the length of a test. It records every column input and
// parameter, and answers each sample with output the test chose (or, by
// default, one output point per sample).
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "board/canvas/ink_engine.h"

struct FakeEngine {
    FakeEngine();
    ~FakeEngine();

    std::vector<std::pair<int, std::string>> inputs;  // (column, text)
    std::map<std::string, std::string> params;
    std::vector<std::string> paramLog;  // "key=value" in call order
    int createCalls = 0;
    std::vector<HWBInst> destroyed;  // the handles given back, in order

    // Result codes to answer; 0 by default.
    int createResult = 0;
    int destroyResult = 0;
    int versionResult = 0;
    int failInputColumn = -1;  // this column's input fails with 1004
    int getResultCode = 0;
    // The next getResult calls (this many) fault as a broken engine would: a
    // read of memory the process may not touch.
    int faultingResults = 0;
    int lastResultType = -1;

    // Data of the following getResult calls, one vector per call; when none is
    // queued a sample gives one point (x, y, w 3) or, for brush types 2 and 4,
    // a closed three-point contour around it.
    std::vector<std::vector<float>> queuedResults;
    bool emptyResults = false;  // every sample gives no output

    // The six column texts fed for the n-th sample.
    std::vector<std::string> sampleColumns(std::size_t n) const;

    static FakeEngine* current;

};
