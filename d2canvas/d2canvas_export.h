#pragma once
// Symbols are hidden by default; what the drawing host and the tests use is marked
// with D2CANVAS_API and exported from the shared library.
#define D2CANVAS_API __attribute__((visibility("default")))
