#pragma once
// What the Qt layer of the board reaches outside itself: the vector model
// (through command records), the clock that stamps ink samples, and the usage
// reports sent through the whiteboard's bus glue.
#include <string>

#include "board/canvas/canvas_facade.h"
#include "platform/clock.h"

// The facade every scene, view and tool setting talks to: the process-wide
// one unless a caller (a test, the gallery) installed its own. Not owned.
CanvasFacade& boardFacade();
void setBoardFacade(CanvasFacade* facade);  // null restores the process-wide one

// Builds a command record and hands it to the facade on the calling thread.
void* sendCanvasMessage(int type, void* p = nullptr, void* q = nullptr, void* extra = nullptr);

// Milliseconds since the process started (a CPU-time counter would stand still
// while the pen rests and freeze the engine's speed model). Replaceable.
const platform::Clock& boardClock();
void setBoardClock(const platform::Clock* clock);  // null restores the default

// A usage report of the board (module "0000001C", oid the logged-in user).
void sendUsageEvent(const std::string& eventId, const std::string& ext = std::string());
