#pragma once
// Plain value types of the drawing layer: results, points, rectangles, colours,
// matrices and the enumerations its calls take. Coordinates are device-independent
// pixels (1/96 inch), y downward.
#include <cstdint>

#include "d2canvas/d2canvas_export.h"

// Results in the manner of the platform's 32-bit status codes: 0 success, negative
// failure, positive a success with a remark (the canvas uses 1 for its own refusals).
using HRESULT = long;

constexpr HRESULT MakeFailure(std::uint32_t code) {
  return static_cast<HRESULT>(static_cast<std::int32_t>(code));
}

constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_FAIL = MakeFailure(0x80004005u);
constexpr HRESULT E_POINTER = MakeFailure(0x80004003u);
constexpr HRESULT E_INVALIDARG = MakeFailure(0x80070057u);
constexpr HRESULT E_OUTOFMEMORY = MakeFailure(0x8007000Eu);
// The decoder found no file of that name.
constexpr HRESULT E_FILE_NOT_FOUND = MakeFailure(0x80070002u);
// The decoder knows no format that reads the file.
constexpr HRESULT E_UNKNOWN_IMAGE_FORMAT = MakeFailure(0x88982F07u);
// A call came outside BeginDraw/EndDraw, or a geometry was opened twice.
constexpr HRESULT D2DERR_WRONG_STATE = MakeFailure(0x88990001u);
// EndDraw: the window is gone or the display connection broke; make the target again.
constexpr HRESULT D2DERR_RECREATE_TARGET = MakeFailure(0x8899000Cu);

inline bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
inline bool FAILED(HRESULT hr) { return hr < 0; }

// An X11 window id (0 is no window).
using HWND = std::uint64_t;
// A device context is a host-owned image the DC target draws into.
class QImage;
using HDC = QImage*;

struct RECT {
  std::int32_t left;
  std::int32_t top;
  std::int32_t right;
  std::int32_t bottom;
};

struct POINT {
  std::int32_t x;
  std::int32_t y;
};

struct D2D_POINT_2F {
  float x;
  float y;
};
using D2D1_POINT_2F = D2D_POINT_2F;

struct D2D_RECT_F {
  float left;
  float top;
  float right;
  float bottom;
};
using D2D1_RECT_F = D2D_RECT_F;

struct D2D_SIZE_F {
  float width;
  float height;
};
using D2D1_SIZE_F = D2D_SIZE_F;

struct D2D_SIZE_U {
  std::uint32_t width;
  std::uint32_t height;
};
using D2D1_SIZE_U = D2D_SIZE_U;

// Straight (not premultiplied) colour, each channel 0..1.
struct D2D_COLOR_F {
  float r;
  float g;
  float b;
  float a;
};
using D2D1_COLOR_F = D2D_COLOR_F;

struct D2D1_ROUNDED_RECT {
  D2D1_RECT_F rect;
  float radiusX;
  float radiusY;
};

struct D2D1_ELLIPSE {
  D2D1_POINT_2F point;
  float radiusX;
  float radiusY;
};

// x' = x * _11 + y * _21 + _31, y' = x * _12 + y * _22 + _32.
struct D2D_MATRIX_3X2_F {
  float _11, _12;
  float _21, _22;
  float _31, _32;
};
using D2D1_MATRIX_3X2_F = D2D_MATRIX_3X2_F;

struct D2D1_QUADRATIC_BEZIER_SEGMENT {
  D2D1_POINT_2F point1;  // control
  D2D1_POINT_2F point2;  // end
};

struct D2D1_BEZIER_SEGMENT {
  D2D1_POINT_2F point1;  // first control
  D2D1_POINT_2F point2;  // second control
  D2D1_POINT_2F point3;  // end
};

enum D2D1_COMBINE_MODE : std::uint32_t {
  D2D1_COMBINE_MODE_UNION = 0,
  D2D1_COMBINE_MODE_INTERSECT = 1,
  D2D1_COMBINE_MODE_XOR = 2,
  D2D1_COMBINE_MODE_EXCLUDE = 3,
};

enum D2D1_FILL_MODE : std::uint32_t {
  D2D1_FILL_MODE_ALTERNATE = 0,
  D2D1_FILL_MODE_WINDING = 1,
};

enum D2D1_FIGURE_BEGIN : std::uint32_t {
  D2D1_FIGURE_BEGIN_FILLED = 0,
  D2D1_FIGURE_BEGIN_HOLLOW = 1,
};

enum D2D1_FIGURE_END : std::uint32_t {
  D2D1_FIGURE_END_OPEN = 0,
  D2D1_FIGURE_END_CLOSED = 1,
};

enum D2D1_EXTEND_MODE : std::uint32_t {
  D2D1_EXTEND_MODE_CLAMP = 0,
  D2D1_EXTEND_MODE_WRAP = 1,
  D2D1_EXTEND_MODE_MIRROR = 2,
};

enum D2D1_ANTIALIAS_MODE : std::uint32_t {
  D2D1_ANTIALIAS_MODE_PER_PRIMITIVE = 0,
  D2D1_ANTIALIAS_MODE_ALIASED = 1,
};

enum D2D1_BITMAP_INTERPOLATION_MODE : std::uint32_t {
  D2D1_BITMAP_INTERPOLATION_MODE_NEAREST_NEIGHBOR = 0,
  D2D1_BITMAP_INTERPOLATION_MODE_LINEAR = 1,
};

enum D2D1_FACTORY_TYPE : std::uint32_t {
  D2D1_FACTORY_TYPE_SINGLE_THREADED = 0,
  D2D1_FACTORY_TYPE_MULTI_THREADED = 1,
};

enum DWRITE_FACTORY_TYPE : std::uint32_t {
  DWRITE_FACTORY_TYPE_SHARED = 0,
  DWRITE_FACTORY_TYPE_ISOLATED = 1,
};

enum DWRITE_FONT_WEIGHT : std::uint32_t {
  DWRITE_FONT_WEIGHT_LIGHT = 300,
  DWRITE_FONT_WEIGHT_NORMAL = 400,
  DWRITE_FONT_WEIGHT_BOLD = 700,
};

enum DWRITE_FONT_STYLE : std::uint32_t {
  DWRITE_FONT_STYLE_NORMAL = 0,
  DWRITE_FONT_STYLE_OBLIQUE = 1,
  DWRITE_FONT_STYLE_ITALIC = 2,
};

enum DWRITE_FONT_STRETCH : std::uint32_t {
  DWRITE_FONT_STRETCH_NORMAL = 5,
};

enum DWRITE_TEXT_ALIGNMENT : std::uint32_t {
  DWRITE_TEXT_ALIGNMENT_LEADING = 0,
  DWRITE_TEXT_ALIGNMENT_TRAILING = 1,
  DWRITE_TEXT_ALIGNMENT_CENTER = 2,
};

enum DWRITE_PARAGRAPH_ALIGNMENT : std::uint32_t {
  DWRITE_PARAGRAPH_ALIGNMENT_NEAR = 0,
  DWRITE_PARAGRAPH_ALIGNMENT_FAR = 1,
  DWRITE_PARAGRAPH_ALIGNMENT_CENTER = 2,
};

// Small builders of the value types.
namespace D2D1 {

// 0xRRGGBB and an alpha, each channel divided by 255.
inline D2D1_COLOR_F ColorF(std::uint32_t rgb, float alpha = 1.0f) {
  return {((rgb >> 16) & 0xff) / 255.0f, ((rgb >> 8) & 0xff) / 255.0f, (rgb & 0xff) / 255.0f,
          alpha};
}
inline D2D1_COLOR_F ColorF(float r, float g, float b, float a = 1.0f) { return {r, g, b, a}; }
inline D2D1_POINT_2F Point2F(float x = 0.0f, float y = 0.0f) { return {x, y}; }
inline D2D1_RECT_F RectF(float left = 0.0f, float top = 0.0f, float right = 0.0f,
                         float bottom = 0.0f) {
  return {left, top, right, bottom};
}
inline D2D1_SIZE_F SizeF(float width = 0.0f, float height = 0.0f) { return {width, height}; }
inline D2D1_SIZE_U SizeU(std::uint32_t width = 0, std::uint32_t height = 0) {
  return {width, height};
}
inline D2D1_ELLIPSE Ellipse(D2D1_POINT_2F center, float radiusX, float radiusY) {
  return {center, radiusX, radiusY};
}
inline D2D1_ROUNDED_RECT RoundedRect(const D2D1_RECT_F& rect, float radiusX, float radiusY) {
  return {rect, radiusX, radiusY};
}
inline D2D1_MATRIX_3X2_F IdentityMatrix() { return {1, 0, 0, 1, 0, 0}; }
inline D2D1_MATRIX_3X2_F TranslationMatrix(float dx, float dy) { return {1, 0, 0, 1, dx, dy}; }
inline D2D1_MATRIX_3X2_F ScaleMatrix(float sx, float sy, D2D1_POINT_2F center = {0, 0}) {
  return {sx, 0, 0, sy, center.x - sx * center.x, center.y - sy * center.y};
}

}  // namespace D2D1
