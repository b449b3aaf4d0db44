#pragma once
// The factories of the drawing layer: geometries and render targets; text formats;
// decoded images.
#include <QFont>
#include <QImage>
#include <QString>
#include <cstdint>

#include "d2canvas/d2d/geometry.h"
#include "d2canvas/d2d/object.h"
#include "d2canvas/d2d/target.h"
#include "d2canvas/d2d/types.h"

class D2CANVAS_API ID2D1Factory : public D2DObject {
 public:
  ID2D1Factory() = default;

  HRESULT CreatePathGeometry(ID2D1PathGeometry** geometry);
  HRESULT CreateEllipseGeometry(const D2D1_ELLIPSE& ellipse, ID2D1EllipseGeometry** geometry);
  HRESULT CreateRectangleGeometry(const D2D1_RECT_F& rect, ID2D1RectangleGeometry** geometry);
  HRESULT CreateRoundedRectangleGeometry(const D2D1_ROUNDED_RECT& rect,
                                         ID2D1RoundedRectangleGeometry** geometry);
  // The group holds a reference to every (non-null) geometry of the array.
  HRESULT CreateGeometryGroup(D2D1_FILL_MODE mode, ID2D1Geometry** geometries,
                              std::uint32_t count, ID2D1GeometryGroup** group);
  HRESULT CreateTransformedGeometry(ID2D1Geometry* source, const D2D1_MATRIX_3X2_F& transform,
                                    ID2D1TransformedGeometry** geometry);

  // Targets at the desktop DPI when dpi is 0.
  HRESULT CreateHwndRenderTarget(HWND hwnd, D2D1_SIZE_U pixelSize, float dpi,
                                 ID2D1HwndRenderTarget** target);
  HRESULT CreateDCRenderTarget(float dpi, ID2D1DCRenderTarget** target);

  // The desktop's logical DPI (96 without a GUI application).
  void GetDesktopDpi(float* dpiX, float* dpiY) const;
};

D2CANVAS_API HRESULT D2D1CreateFactory(D2D1_FACTORY_TYPE type, ID2D1Factory** factory);

namespace platform {
class DisplayInfo;
}
namespace d2d {
// Where the library reads the desktop DPI: the given source (tests), or the screen
// again for nullptr. The source is not owned.
D2CANVAS_API void UseDisplayInfo(platform::DisplayInfo* source);
}  // namespace d2d

// A font, its size in device-independent pixels and how text sits in its rectangle.
class D2CANVAS_API IDWriteTextFormat : public D2DObject {
 public:
  IDWriteTextFormat(const QString& family, DWRITE_FONT_WEIGHT weight, DWRITE_FONT_STYLE style,
                    float size, const QString& locale);
  QString GetFontFamilyName() const { return family_; }
  float GetFontSize() const { return size_; }
  DWRITE_FONT_WEIGHT GetFontWeight() const { return weight_; }
  QString GetLocaleName() const { return locale_; }
  HRESULT SetTextAlignment(DWRITE_TEXT_ALIGNMENT alignment);
  HRESULT SetParagraphAlignment(DWRITE_PARAGRAPH_ALIGNMENT alignment);
  DWRITE_TEXT_ALIGNMENT GetTextAlignment() const { return textAlignment_; }
  DWRITE_PARAGRAPH_ALIGNMENT GetParagraphAlignment() const { return paragraphAlignment_; }
  // The font for a device of this logical DPI (the size is given in 1/96 inch).
  QFont Font(qreal deviceDpi) const;

 private:
  QString family_;
  DWRITE_FONT_WEIGHT weight_;
  DWRITE_FONT_STYLE style_;
  float size_;
  QString locale_;
  DWRITE_TEXT_ALIGNMENT textAlignment_ = DWRITE_TEXT_ALIGNMENT_LEADING;
  DWRITE_PARAGRAPH_ALIGNMENT paragraphAlignment_ = DWRITE_PARAGRAPH_ALIGNMENT_NEAR;
};

class D2CANVAS_API IDWriteFactory : public D2DObject {
 public:
  IDWriteFactory() = default;
  // The font collection is the system's (pass nullptr); E_INVALIDARG for a null or
  // empty family or a size not above 0.
  HRESULT CreateTextFormat(const wchar_t* family, void* fontCollection, DWRITE_FONT_WEIGHT weight,
                           DWRITE_FONT_STYLE style, DWRITE_FONT_STRETCH stretch, float size,
                           const wchar_t* locale, IDWriteTextFormat** format);
};

D2CANVAS_API HRESULT DWriteCreateFactory(DWRITE_FACTORY_TYPE type, IDWriteFactory** factory);

// A decoded image in memory, premultiplied ARGB.
class D2CANVAS_API IWICBitmap : public D2DObject {
 public:
  explicit IWICBitmap(QImage image) : image_(std::move(image)) {}
  HRESULT GetSize(std::uint32_t* width, std::uint32_t* height) const;
  const QImage& Image() const { return image_; }

 private:
  QImage image_;
};

class D2CANVAS_API IWICImagingFactory : public D2DObject {
 public:
  IWICImagingFactory() = default;
  // Decodes frame 0 of the file, scales it smoothly to width x height when both are
  // non-zero (else keeps its size) and converts it to premultiplied ARGB.
  // E_FILE_NOT_FOUND, E_UNKNOWN_IMAGE_FORMAT or E_FAIL when that fails.
  HRESULT CreateBitmapFromFile(const wchar_t* file, std::uint32_t width, std::uint32_t height,
                               IWICBitmap** bitmap);
};

D2CANVAS_API HRESULT CreateImagingFactory(IWICImagingFactory** factory);
