#pragma once
// Ending the program from any thread, also before its event loop runs: a queued
// QCoreApplication::exit that arrives while no loop runs (e.g. in a processEvents()
// during start-up) would be lost, so the request is remembered as well.
// Programs enter their loop through runEventLoop().

// Asks the event loop to end with `code` (the first request wins).
void requestAppExit(int code);
// The code of an earlier request without running the loop; else QCoreApplication::exec().
int runEventLoop();
