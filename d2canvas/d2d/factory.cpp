#include "d2canvas/d2d/factory.h"

#include <QFileInfo>
#include <QImageReader>
#include <algorithm>

#include "platform/qt/display_info.h"

// --- geometry and target factory ---

void d2d::UseDisplayInfo(platform::DisplayInfo* source) {
  platform::DisplayInfo::install(source);
}

HRESULT D2D1CreateFactory(D2D1_FACTORY_TYPE type, ID2D1Factory** factory) {
  if (!factory) return E_INVALIDARG;
  *factory = nullptr;
  if (type > D2D1_FACTORY_TYPE_MULTI_THREADED) return E_INVALIDARG;
  *factory = new ID2D1Factory;
  return S_OK;
}

HRESULT ID2D1Factory::CreatePathGeometry(ID2D1PathGeometry** geometry) {
  if (!geometry) return E_INVALIDARG;
  *geometry = new ID2D1PathGeometry;
  return S_OK;
}

HRESULT ID2D1Factory::CreateEllipseGeometry(const D2D1_ELLIPSE& ellipse,
                                            ID2D1EllipseGeometry** geometry) {
  if (!geometry) return E_INVALIDARG;
  *geometry = new ID2D1EllipseGeometry(ellipse);
  return S_OK;
}

HRESULT ID2D1Factory::CreateRectangleGeometry(const D2D1_RECT_F& rect,
                                              ID2D1RectangleGeometry** geometry) {
  if (!geometry) return E_INVALIDARG;
  *geometry = new ID2D1RectangleGeometry(rect);
  return S_OK;
}

HRESULT ID2D1Factory::CreateRoundedRectangleGeometry(const D2D1_ROUNDED_RECT& rect,
                                                     ID2D1RoundedRectangleGeometry** geometry) {
  if (!geometry) return E_INVALIDARG;
  *geometry = new ID2D1RoundedRectangleGeometry(rect);
  return S_OK;
}

HRESULT ID2D1Factory::CreateGeometryGroup(D2D1_FILL_MODE mode, ID2D1Geometry** geometries,
                                          std::uint32_t count, ID2D1GeometryGroup** group) {
  if (!group) return E_INVALIDARG;
  *group = nullptr;
  if (count > 0 && !geometries) return E_INVALIDARG;
  *group = new ID2D1GeometryGroup(mode, geometries, count);
  return S_OK;
}

HRESULT ID2D1Factory::CreateTransformedGeometry(ID2D1Geometry* source,
                                                const D2D1_MATRIX_3X2_F& transform,
                                                ID2D1TransformedGeometry** geometry) {
  if (!geometry) return E_INVALIDARG;
  *geometry = nullptr;
  if (!source) return E_INVALIDARG;
  *geometry = new ID2D1TransformedGeometry(source, transform);
  return S_OK;
}

HRESULT ID2D1Factory::CreateHwndRenderTarget(HWND hwnd, D2D1_SIZE_U pixelSize, float dpi,
                                             ID2D1HwndRenderTarget** target) {
  if (!(dpi > 0.0f)) GetDesktopDpi(&dpi, nullptr);
  return ID2D1HwndRenderTarget::Create(hwnd, pixelSize, dpi, target);
}

HRESULT ID2D1Factory::CreateDCRenderTarget(float dpi, ID2D1DCRenderTarget** target) {
  if (!target) return E_INVALIDARG;
  if (!(dpi > 0.0f)) GetDesktopDpi(&dpi, nullptr);
  *target = new ID2D1DCRenderTarget(dpi);
  return S_OK;
}

void ID2D1Factory::GetDesktopDpi(float* dpiX, float* dpiY) const {
  const platform::DisplayInfo* display = platform::DisplayInfo::instance();
  if (dpiX) *dpiX = static_cast<float>(display->logicalDpiX());
  if (dpiY) *dpiY = static_cast<float>(display->logicalDpiY());
}

// --- text ---

IDWriteTextFormat::IDWriteTextFormat(const QString& family, DWRITE_FONT_WEIGHT weight,
                                     DWRITE_FONT_STYLE style, float size, const QString& locale)
    : family_(family), weight_(weight), style_(style), size_(size), locale_(locale) {}

HRESULT IDWriteTextFormat::SetTextAlignment(DWRITE_TEXT_ALIGNMENT alignment) {
  if (alignment > DWRITE_TEXT_ALIGNMENT_CENTER) return E_INVALIDARG;
  textAlignment_ = alignment;
  return S_OK;
}

HRESULT IDWriteTextFormat::SetParagraphAlignment(DWRITE_PARAGRAPH_ALIGNMENT alignment) {
  if (alignment > DWRITE_PARAGRAPH_ALIGNMENT_CENTER) return E_INVALIDARG;
  paragraphAlignment_ = alignment;
  return S_OK;
}

QFont IDWriteTextFormat::Font(qreal deviceDpi) const {
  QFont font(family_);
  font.setPointSizeF(size_ * 72.0 / (deviceDpi > 0 ? deviceDpi : 96.0));
  // Weights 100..900 onto Qt's 0..99 scale.
  static const int kQtWeights[] = {0, 12, 25, 50, 57, 63, 75, 81, 87};
  const int step = std::clamp(static_cast<int>((weight_ + 50) / 100), 1, 9);
  font.setWeight(kQtWeights[step - 1]);
  font.setStyle(style_ == DWRITE_FONT_STYLE_NORMAL ? QFont::StyleNormal
                : style_ == DWRITE_FONT_STYLE_ITALIC ? QFont::StyleItalic
                                                     : QFont::StyleOblique);
  return font;
}

HRESULT IDWriteFactory::CreateTextFormat(const wchar_t* family, void* fontCollection,
                                         DWRITE_FONT_WEIGHT weight, DWRITE_FONT_STYLE style,
                                         DWRITE_FONT_STRETCH stretch, float size,
                                         const wchar_t* locale, IDWriteTextFormat** format) {
  (void)stretch;
  if (!format) return E_INVALIDARG;
  *format = nullptr;
  if (fontCollection || !family || !*family || !(size > 0.0f)) return E_INVALIDARG;
  *format = new IDWriteTextFormat(QString::fromWCharArray(family), weight, style, size,
                                  locale ? QString::fromWCharArray(locale) : QString());
  return S_OK;
}

HRESULT DWriteCreateFactory(DWRITE_FACTORY_TYPE type, IDWriteFactory** factory) {
  if (!factory) return E_INVALIDARG;
  *factory = nullptr;
  if (type > DWRITE_FACTORY_TYPE_ISOLATED) return E_INVALIDARG;
  *factory = new IDWriteFactory;
  return S_OK;
}

// --- images ---

HRESULT IWICBitmap::GetSize(std::uint32_t* width, std::uint32_t* height) const {
  if (!width || !height) return E_INVALIDARG;
  *width = static_cast<std::uint32_t>(image_.width());
  *height = static_cast<std::uint32_t>(image_.height());
  return S_OK;
}

HRESULT IWICImagingFactory::CreateBitmapFromFile(const wchar_t* file, std::uint32_t width,
                                                 std::uint32_t height, IWICBitmap** bitmap) {
  if (!bitmap) return E_INVALIDARG;
  *bitmap = nullptr;
  if (!file) return E_INVALIDARG;
  const QString path = QString::fromWCharArray(file);
  if (!QFileInfo(path).isFile()) return E_FILE_NOT_FOUND;
  QImageReader reader(path);
  reader.setAutoTransform(false);
  if (!reader.canRead()) return E_UNKNOWN_IMAGE_FORMAT;
  reader.jumpToImage(0);
  QImage frame = reader.read();
  if (frame.isNull()) return E_FAIL;
  if (width != 0 && height != 0) {
    frame = frame.scaled(static_cast<int>(width), static_cast<int>(height), Qt::IgnoreAspectRatio,
                         Qt::SmoothTransformation);
  }
  frame = frame.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  if (frame.isNull()) return E_OUTOFMEMORY;
  *bitmap = new IWICBitmap(std::move(frame));
  return S_OK;
}

HRESULT CreateImagingFactory(IWICImagingFactory** factory) {
  if (!factory) return E_INVALIDARG;
  *factory = new IWICImagingFactory;
  return S_OK;
}
