#pragma once
// The boards' one-instance hand-over: a later start writes one word to the
// first instance's local socket and ends. Plain sockets, so it works before any
// Qt object exists.
#include <string>

// Connects to the local socket at `path` and writes `text`; false when nobody
// listens or the write fails. Each step gives up after `timeoutMs`.
bool sendToLocalServer(const std::string& path, const std::string& text, int timeoutMs = 500);
