#pragma once
/* The overlay library's C interface, for the presentation add-in that loads it.
 *
 * The host creates the Qt application object, then calls init with its process id
 * (the add-in's port file is named after it), createWindows with the X11 id of the
 * slide show's window on the application's thread, showAllWindows when the show
 * runs and exec to run the event loop. A window handle is an X11 window id.
 * Calls made before init or after uninit, and window calls before createWindows,
 * only write a log line. */
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

void init(int processId);
void createWindows(int parent);
/* 0 end-show, 1 page control, 2 thumbnail strip, 3 switch-side button; 0 when there
 * is no such window. */
uintptr_t getWindowHWND(unsigned index);
void showAllWindows(void);
void hideAllWindows(void);
void deleteAllWindows(void);
void uninit(void);
int exec(void);

#ifdef __cplusplus
}
#endif
