#pragma once
// The log writers of the toolbar and the focus tool, installed on the LogSink at
// start-up: levels 2, 4, 8, 16 and 32 go to the process's application log
// (log_open_file), which is flushed after levels 2, 4 and 8; every line, of any
// level, is also written to standard output. Without an open application log only
// standard output is written.
#include <string>

void logNarrowWriter(int level, std::string text);
void logWideWriter(unsigned level, std::wstring text);
