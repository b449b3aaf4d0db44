#pragma once
// CD2Canvas: one drawing surface of the library. It holds the geometry, text and image
// factories, a render target bound either to a window (render type 0) or to a
// host-owned image (render type 1), one solid brush, one bitmap brush and the current
// bitmap. Operations return 0 on success, a negative code from the drawing layer, or 1
// for the canvas's own refusals, and record an ErrorCode the host can query.
//
// Which target an operation uses follows one of three rules:
//   strict   - type 0 with a window target, type 1 with a DC target, else none;
//   brush    - type 1 the DC target, any other type the window target;
//   non-zero - type 0 the window target, any other type the DC target.
#include <functional>
#include <vector>

#include "d2canvas/d2canvas_export.h"
#include "d2canvas/d2d/d2d.h"

enum RenderType : std::int32_t {
  RenderHwnd = 0,
  RenderDc = 1,
};

enum ErrorCode : std::int32_t {
  ErrorNone = 0,
  ErrorCreateFactory = 1,
  ErrorCreateRenderTarget = 2,
  ErrorNoRenderTarget = 3,
  ErrorCreateBrush = 4,  // also: a draw found no brush to paint with
  ErrorNullGeometry = 5,
};

// Taken by DrawTextW; the text format's own alignment places the text.
enum AlignType : std::int32_t {
  AlignLeft = 0,
  AlignCenter = 1,
  AlignRight = 2,
};

class D2CANVAS_API CD2Canvas {
 public:
  CD2Canvas();
  // Both canvases then share the drawing objects, each holding its own references.
  CD2Canvas(const CD2Canvas& other);
  CD2Canvas& operator=(const CD2Canvas& other);
  virtual ~CD2Canvas();

  // --- set-up and resources ---
  long CreateD2dFactory();
  long CreateWriteFactory();
  long CreateImageFactory();
  long CreateRenderTarget(const HWND& hwnd, const HDC& hdc, RECT rect, RenderType type);
  long CreateHwndRenderTarget(HWND hwnd, RECT rect);
  long CreateDcRenderTarget(const HDC& hdc, RECT rect);
  long ResizeRenderTarget(unsigned width, unsigned height);
  long CreateSolidColorBrush(const D2D1_COLOR_F& color);
  long CreateBitmapBrush();
  // A new IDWriteTextFormat (the caller releases it), or null.
  void* CreateTextFormat(float size, const wchar_t* family);
  void ReleaseResource();
  ErrorCode GetErrorCode() const { return m_errorCode; }

  // --- frame ---
  long BeginDraw();
  long EndDraw();
  long Clear(unsigned long rgb, float alpha);

  // --- primitives: filled with the solid brush, or outlined with it at `width` ---
  long DrawLine(D2D_POINT_2F p0, D2D_POINT_2F p1, float width);
  long DrawLine(float x1, float y1, float x2, float y2, float width);
  long DrawRectangle(D2D_RECT_F rect, float width, bool fill);
  long DrawRectangle(float left, float top, float right, float bottom, float width, bool fill);
  long DrawRoundedRectangle(D2D1_ROUNDED_RECT rect, float width, bool fill);
  long DrawRoundedRectangle(float left, float top, float right, float bottom, float radiusX,
                            float radiusY, float width, bool fill);
  long DrawEllipse(D2D1_ELLIPSE ellipse, float width, bool fill);
  long DrawEllipse(float x, float y, float radiusX, float radiusY, float width, bool fill);
  long DrawQuadraticBezier(D2D_POINT_2F p0, D2D_POINT_2F p1, D2D_POINT_2F p2, float width);
  long DrawQuadraticBezier(float x0, float y0, float x1, float y1, float x2, float y2,
                           float width);
  // One open path: piece i runs from point i to point i + 1 with point i as control.
  long DrawQuadraticBeziers(std::vector<D2D_POINT_2F> points, float width);
  long DrawGeometry(ID2D1Geometry* geometry, float width, bool fill);
  // Fills the geometry with the bitmap brush (the current bitmap, mirrored).
  long EraseGeometry(ID2D1Geometry* geometry);

  // --- geometry (no target needed) ---
  long CombineGeometry(ID2D1Geometry* a, ID2D1Geometry* b, D2D1_COMBINE_MODE mode,
                       ID2D1PathGeometry* out);
  long TranslateGeometry(ID2D1Geometry* geometry, D2D_MATRIX_3X2_F matrix,
                         ID2D1TransformedGeometry** out);

  // --- images and text ---
  // Makes the file the current bitmap (w x h, or its own size when either is 0) and
  // draws it at opacity 0, which leaves the target as it was.
  long DrawImage(const wchar_t* file, float x, float y, float w, float h);
  long DrawImage(ID2D1Bitmap* bitmap, D2D_RECT_F rect);
  long DrawTextW(wchar_t* text, void* textFormat, RECT rect, unsigned long rgb, AlignType align);

 protected:
  long LoadImageFile(const wchar_t* file, float x, float y, float w, float h, ID2D1Bitmap** out);
  long LoadImageFile(IWICImagingFactory* factory, const wchar_t* file, float w, float h,
                     ID2D1Bitmap** out);
  float TranslateDPI(float value) const { return value; }

  ID2D1RenderTarget* StrictTarget() const;
  ID2D1RenderTarget* BrushTarget() const;
  ID2D1RenderTarget* NonZeroTarget() const;
  // The strict target and the solid brush, or the refusal (1) recorded.
  ID2D1RenderTarget* TargetWithBrush(long* refusal);

  ID2D1Factory* m_d2dFactory;
  IDWriteFactory* m_writeFactory;
  IWICImagingFactory* m_imageFactory;
  ID2D1HwndRenderTarget* m_hwndTarget;
  ID2D1DCRenderTarget* m_dcTarget;
  ID2D1Bitmap* m_bitmap;
  D2D_RECT_F m_bitmapRect;
  IWICBitmap* m_wicBitmap;
  ID2D1SolidColorBrush* m_solidBrush;
  ID2D1BitmapBrush* m_bitmapBrush;
  RenderType m_renderType;
  ErrorCode m_errorCode;
  float m_dpiScale;

 private:
  void AddRefAll();
  // Runs `paint` on the strict target when it and the solid brush are there (error
  // code 0, result 0), else records the refusal and returns 1.
  long PaintWithSolidBrush(const std::function<void(ID2D1RenderTarget*)>& paint);
  // Outlines one open figure of quadratic pieces with the solid brush (strict rule).
  long OutlineQuadraticPath(D2D_POINT_2F start,
                            const std::vector<D2D1_QUADRATIC_BEZIER_SEGMENT>& segments,
                            float width);
};
