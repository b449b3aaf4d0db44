#pragma once
// Temporary stand-in until the drawing layer lands.
#define D2CANVAS_API __attribute__((visibility("default")))
struct RECT { long left; long top; long right; long bottom; };
struct POINT { long x; long y; };
class ID2D1Geometry { public: virtual unsigned long Release() = 0; virtual unsigned long AddRef() = 0; protected: virtual ~ID2D1Geometry() = default; };
