#pragma once
// Render targets, brushes and bitmaps. A target paints with QPainter into a
// premultiplied ARGB QImage: the window target into an image of its own that EndDraw
// puts into the X11 window, the DC target into a rectangle of a host-owned image.
// Drawing happens between BeginDraw and EndDraw; a draw call outside a frame is
// dropped, and EndDraw without BeginDraw reports D2DERR_WRONG_STATE. Coordinates are device-independent pixels,
// scaled by the target's DPI / 96.
#include <QBrush>
#include <QImage>
#include <QPainter>
#include <cstdint>
#include <memory>

#include "d2canvas/d2d/geometry.h"
#include "d2canvas/d2d/object.h"
#include "d2canvas/d2d/types.h"

class IDWriteTextFormat;
class IWICBitmap;

class D2CANVAS_API ID2D1Brush : public D2DObject {
 public:
  void SetOpacity(float opacity) { opacity_ = opacity; }
  float GetOpacity() const { return opacity_; }
  // The brush as Qt paints with it, in target coordinates.
  virtual QBrush ToQBrush() const = 0;

 protected:
  ID2D1Brush() = default;

 private:
  float opacity_ = 1.0f;
};

class D2CANVAS_API ID2D1SolidColorBrush : public ID2D1Brush {
 public:
  explicit ID2D1SolidColorBrush(const D2D1_COLOR_F& color) : color_(color) {}
  void SetColor(const D2D1_COLOR_F& color) { color_ = color; }
  D2D1_COLOR_F GetColor() const { return color_; }
  QBrush ToQBrush() const override;

 private:
  D2D1_COLOR_F color_;
};

// A device bitmap: premultiplied ARGB pixels.
class D2CANVAS_API ID2D1Bitmap : public D2DObject {
 public:
  explicit ID2D1Bitmap(QImage image);
  D2D1_SIZE_U GetPixelSize() const;
  D2D1_SIZE_F GetSize() const;  // at 96 DPI, the pixel size
  const QImage& Image() const { return image_; }

 private:
  QImage image_;
};

// Paints a bitmap anchored at the target's origin, repeated beyond its edges as the
// extend modes say (mirror: a 2 x 2 tile of the bitmap and its reflections; clamp is
// painted as a repeat). Holds a reference to the bitmap; a brush without bitmap paints
// nothing.
class D2CANVAS_API ID2D1BitmapBrush : public ID2D1Brush {
 public:
  explicit ID2D1BitmapBrush(ID2D1Bitmap* bitmap);
  ~ID2D1BitmapBrush() override;
  void SetBitmap(ID2D1Bitmap* bitmap);
  void GetBitmap(ID2D1Bitmap** bitmap) const;  // with a reference added
  void SetExtendModeX(D2D1_EXTEND_MODE mode);
  void SetExtendModeY(D2D1_EXTEND_MODE mode);
  D2D1_EXTEND_MODE GetExtendModeX() const { return modeX_; }
  D2D1_EXTEND_MODE GetExtendModeY() const { return modeY_; }
  QBrush ToQBrush() const override;

 private:
  void UpdateTile();

  ID2D1Bitmap* bitmap_ = nullptr;
  D2D1_EXTEND_MODE modeX_ = D2D1_EXTEND_MODE_CLAMP;
  D2D1_EXTEND_MODE modeY_ = D2D1_EXTEND_MODE_CLAMP;
  QImage tile_;
};

class D2CANVAS_API ID2D1RenderTarget : public D2DObject {
 public:
  ~ID2D1RenderTarget() override;

  HRESULT CreateSolidColorBrush(const D2D1_COLOR_F& color, ID2D1SolidColorBrush** brush);
  // A null bitmap makes a brush that paints nothing until it gets one.
  HRESULT CreateBitmapBrush(ID2D1Bitmap* bitmap, ID2D1BitmapBrush** brush);
  HRESULT CreateBitmapFromWicBitmap(IWICBitmap* source, ID2D1Bitmap** bitmap);

  void SetAntialiasMode(D2D1_ANTIALIAS_MODE mode) { antialias_ = mode; }
  D2D1_ANTIALIAS_MODE GetAntialiasMode() const { return antialias_; }
  void SetTransform(const D2D1_MATRIX_3X2_F& transform) { transform_ = transform; }
  void GetTransform(D2D1_MATRIX_3X2_F* transform) const { *transform = transform_; }
  void GetDpi(float* dpiX, float* dpiY) const;
  D2D1_SIZE_U GetPixelSize() const;
  D2D1_SIZE_F GetSize() const;  // in device-independent pixels

  void BeginDraw();
  // Ends the frame: the first failure since BeginDraw, or what presenting reports.
  HRESULT EndDraw();

  // The whole target becomes the colour (transparent black for null), blending nothing.
  void Clear(const D2D1_COLOR_F* color);
  void DrawLine(D2D1_POINT_2F p0, D2D1_POINT_2F p1, ID2D1Brush* brush, float strokeWidth = 1.0f,
                ID2D1StrokeStyle* strokeStyle = nullptr);
  void DrawRectangle(const D2D1_RECT_F& rect, ID2D1Brush* brush, float strokeWidth = 1.0f,
                     ID2D1StrokeStyle* strokeStyle = nullptr);
  void FillRectangle(const D2D1_RECT_F& rect, ID2D1Brush* brush);
  void DrawRoundedRectangle(const D2D1_ROUNDED_RECT& rect, ID2D1Brush* brush,
                            float strokeWidth = 1.0f, ID2D1StrokeStyle* strokeStyle = nullptr);
  void FillRoundedRectangle(const D2D1_ROUNDED_RECT& rect, ID2D1Brush* brush);
  void DrawEllipse(const D2D1_ELLIPSE& ellipse, ID2D1Brush* brush, float strokeWidth = 1.0f,
                   ID2D1StrokeStyle* strokeStyle = nullptr);
  void FillEllipse(const D2D1_ELLIPSE& ellipse, ID2D1Brush* brush);
  void DrawGeometry(ID2D1Geometry* geometry, ID2D1Brush* brush, float strokeWidth = 1.0f,
                    ID2D1StrokeStyle* strokeStyle = nullptr);
  void FillGeometry(ID2D1Geometry* geometry, ID2D1Brush* brush,
                    ID2D1Brush* opacityBrush = nullptr);
  // Draws the bitmap (or its source rectangle) into the destination rectangle (the
  // bitmap's own size at the origin when null).
  void DrawBitmap(ID2D1Bitmap* bitmap, const D2D1_RECT_F* destination = nullptr,
                  float opacity = 1.0f,
                  D2D1_BITMAP_INTERPOLATION_MODE mode = D2D1_BITMAP_INTERPOLATION_MODE_LINEAR,
                  const D2D1_RECT_F* source = nullptr);
  // Lays the text out in the rectangle with the format's font and alignments, wrapping
  // at word boundaries.
  void DrawText(const wchar_t* text, std::uint32_t length, IDWriteTextFormat* format,
                const D2D1_RECT_F& layoutRect, ID2D1Brush* brush);

 protected:
  explicit ID2D1RenderTarget(float dpi);
  // Where the frame paints and the part of it the target covers (device pixels).
  virtual QImage* Surface() = 0;
  virtual QRect Area() const = 0;
  // Called by EndDraw after painting stopped.
  virtual HRESULT Present() { return S_OK; }
  bool Drawing() const { return painter_ != nullptr; }

 private:
  QPainter* Painter();  // the frame's painter set for a draw; null outside a frame
  void FillPath(const QPainterPath& path, ID2D1Brush* brush);
  void StrokePath(const QPainterPath& path, ID2D1Brush* brush, float width,
                  ID2D1StrokeStyle* style);

  float dpi_;
  D2D1_ANTIALIAS_MODE antialias_ = D2D1_ANTIALIAS_MODE_PER_PRIMITIVE;
  D2D1_MATRIX_3X2_F transform_ = {1, 0, 0, 1, 0, 0};
  std::unique_ptr<QPainter> painter_;
  HRESULT frameError_ = S_OK;
};

// Draws into a host-owned image (our device context) within a bound rectangle.
class D2CANVAS_API ID2D1DCRenderTarget : public ID2D1RenderTarget {
 public:
  explicit ID2D1DCRenderTarget(float dpi) : ID2D1RenderTarget(dpi) {}
  // The image must outlive the drawing; E_INVALIDARG for a null image.
  HRESULT BindDC(HDC dc, const RECT* rect);

 protected:
  QImage* Surface() override { return dc_; }
  QRect Area() const override { return area_; }

 private:
  HDC dc_ = nullptr;
  QRect area_;
};

// Draws into an image of its own and puts it into an X11 window at EndDraw.
class D2CANVAS_API ID2D1HwndRenderTarget : public ID2D1RenderTarget {
 public:
  // Connects to the display and checks the window: E_FAIL without a display,
  // E_INVALIDARG for an unknown window.
  static HRESULT Create(HWND hwnd, D2D1_SIZE_U pixelSize, float dpi,
                        ID2D1HwndRenderTarget** target);
  ~ID2D1HwndRenderTarget() override;

  // A new, transparent image of the size.
  HRESULT Resize(const D2D1_SIZE_U* pixelSize);
  HWND GetHwnd() const { return hwnd_; }
  // The image the frames paint into (premultiplied ARGB).
  const QImage& Image() const { return image_; }

 protected:
  QImage* Surface() override { return &image_; }
  QRect Area() const override { return image_.rect(); }
  HRESULT Present() override;

 private:
  struct Display;
  ID2D1HwndRenderTarget(HWND hwnd, D2D1_SIZE_U size, float dpi, Display* display);

  HWND hwnd_;
  QImage image_;
  Display* display_;
};
