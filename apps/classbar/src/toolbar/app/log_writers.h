#pragma once
// The toolbar's log writers, installed on the LogSink at start-up: levels 2, 4, 8,
// 16 and 32 go to the application log ("log/Orvo_VEXA_Toolbar.log"), which is
// flushed after levels 2, 4 and 8; every line, of any level, is also written to
// standard output. Without an open application log only standard output is written.
#include <string>

void logNarrowWriter(int level, std::string text);
void logWideWriter(unsigned level, std::wstring text);
