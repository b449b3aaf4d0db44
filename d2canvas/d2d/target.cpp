#include "d2canvas/d2d/target.h"

#include <QColor>
#include <QString>

#include "d2canvas/d2d/factory.h"

namespace {

QColor ToQColor(const D2D1_COLOR_F& c) {
  auto clamp = [](float v) { return v < 0.0f ? 0.0 : v > 1.0f ? 1.0 : static_cast<qreal>(v); };
  return QColor::fromRgbF(clamp(c.r), clamp(c.g), clamp(c.b), clamp(c.a));
}

QRectF ToQRect(const D2D1_RECT_F& r) {
  return QRectF(QPointF(r.left, r.top), QPointF(r.right, r.bottom));
}

QPainterPath RectPath(const D2D1_RECT_F& rect) {
  QPainterPath path;
  path.addRect(ToQRect(rect));
  return path;
}

QPainterPath RoundedRectPath(const D2D1_ROUNDED_RECT& rect) {
  QPainterPath path;
  path.addRoundedRect(ToQRect(rect.rect), rect.radiusX, rect.radiusY);
  return path;
}

QPainterPath EllipsePath(const D2D1_ELLIPSE& ellipse) {
  QPainterPath path;
  path.addEllipse(QPointF(ellipse.point.x, ellipse.point.y), ellipse.radiusX, ellipse.radiusY);
  return path;
}

}  // namespace

// --- brushes and bitmaps ---

QBrush ID2D1SolidColorBrush::ToQBrush() const { return QBrush(ToQColor(color_)); }

ID2D1Bitmap::ID2D1Bitmap(QImage image)
    : image_(image.convertToFormat(QImage::Format_ARGB32_Premultiplied)) {}

D2D1_SIZE_U ID2D1Bitmap::GetPixelSize() const {
  return {static_cast<std::uint32_t>(image_.width()), static_cast<std::uint32_t>(image_.height())};
}

D2D1_SIZE_F ID2D1Bitmap::GetSize() const {
  return {static_cast<float>(image_.width()), static_cast<float>(image_.height())};
}

ID2D1BitmapBrush::ID2D1BitmapBrush(ID2D1Bitmap* bitmap) { SetBitmap(bitmap); }

ID2D1BitmapBrush::~ID2D1BitmapBrush() { SafeRelease(&bitmap_); }

void ID2D1BitmapBrush::SetBitmap(ID2D1Bitmap* bitmap) {
  if (bitmap) bitmap->AddRef();
  SafeRelease(&bitmap_);
  bitmap_ = bitmap;
  UpdateTile();
}

void ID2D1BitmapBrush::GetBitmap(ID2D1Bitmap** bitmap) const {
  if (bitmap_) bitmap_->AddRef();
  *bitmap = bitmap_;
}

void ID2D1BitmapBrush::SetExtendModeX(D2D1_EXTEND_MODE mode) {
  modeX_ = mode;
  UpdateTile();
}

void ID2D1BitmapBrush::SetExtendModeY(D2D1_EXTEND_MODE mode) {
  modeY_ = mode;
  UpdateTile();
}

// Qt repeats a texture; mirroring is a repeat of the bitmap beside its reflections.
// Clamping is painted as a repeat.
void ID2D1BitmapBrush::UpdateTile() {
  tile_ = QImage();
  if (!bitmap_ || bitmap_->Image().isNull()) return;
  const QImage& image = bitmap_->Image();
  const bool mx = modeX_ == D2D1_EXTEND_MODE_MIRROR;
  const bool my = modeY_ == D2D1_EXTEND_MODE_MIRROR;
  if (!mx && !my) {
    tile_ = image;
    return;
  }
  const int w = image.width();
  const int h = image.height();
  tile_ = QImage(mx ? 2 * w : w, my ? 2 * h : h, QImage::Format_ARGB32_Premultiplied);
  tile_.fill(Qt::transparent);
  QPainter p(&tile_);
  p.setCompositionMode(QPainter::CompositionMode_Source);
  p.drawImage(0, 0, image);
  if (mx) p.drawImage(w, 0, image.mirrored(true, false));
  if (my) p.drawImage(0, h, image.mirrored(false, true));
  if (mx && my) p.drawImage(w, h, image.mirrored(true, true));
}

QBrush ID2D1BitmapBrush::ToQBrush() const {
  if (tile_.isNull()) return QBrush(Qt::NoBrush);
  QBrush brush;
  brush.setTextureImage(tile_);
  return brush;
}

// --- render target ---

ID2D1RenderTarget::ID2D1RenderTarget(float dpi) : dpi_(dpi > 0.0f ? dpi : 96.0f) {}

ID2D1RenderTarget::~ID2D1RenderTarget() {
  if (painter_ && painter_->isActive()) painter_->end();
}

HRESULT ID2D1RenderTarget::CreateSolidColorBrush(const D2D1_COLOR_F& color,
                                                 ID2D1SolidColorBrush** brush) {
  if (!brush) return E_INVALIDARG;
  *brush = new ID2D1SolidColorBrush(color);
  return S_OK;
}

HRESULT ID2D1RenderTarget::CreateBitmapBrush(ID2D1Bitmap* bitmap, ID2D1BitmapBrush** brush) {
  if (!brush) return E_INVALIDARG;
  *brush = new ID2D1BitmapBrush(bitmap);
  return S_OK;
}

HRESULT ID2D1RenderTarget::CreateBitmapFromWicBitmap(IWICBitmap* source, ID2D1Bitmap** bitmap) {
  if (!bitmap) return E_INVALIDARG;
  *bitmap = nullptr;
  if (!source || source->Image().isNull()) return E_INVALIDARG;
  *bitmap = new ID2D1Bitmap(source->Image());
  return S_OK;
}

void ID2D1RenderTarget::GetDpi(float* dpiX, float* dpiY) const {
  if (dpiX) *dpiX = dpi_;
  if (dpiY) *dpiY = dpi_;
}

D2D1_SIZE_U ID2D1RenderTarget::GetPixelSize() const {
  const QRect area = Area();
  return {static_cast<std::uint32_t>(area.width()), static_cast<std::uint32_t>(area.height())};
}

D2D1_SIZE_F ID2D1RenderTarget::GetSize() const {
  const QRect area = Area();
  const float scale = 96.0f / dpi_;
  return {area.width() * scale, area.height() * scale};
}

void ID2D1RenderTarget::BeginDraw() {
  if (painter_) {
    frameError_ = D2DERR_WRONG_STATE;
    return;
  }
  frameError_ = S_OK;
  QImage* surface = Surface();
  const QRect area = Area();
  auto painter = std::make_unique<QPainter>();
  if (!surface || surface->isNull() || area.isEmpty() || !painter->begin(surface)) {
    frameError_ = D2DERR_WRONG_STATE;
    painter_.reset(new QPainter);  // in a frame, painting nothing
    return;
  }
  painter->setClipRect(area);
  painter_ = std::move(painter);
}

HRESULT ID2D1RenderTarget::EndDraw() {
  if (!painter_) return D2DERR_WRONG_STATE;
  const bool painted = painter_->isActive();
  if (painted) painter_->end();
  painter_.reset();
  const HRESULT frame = frameError_;
  frameError_ = S_OK;
  if (FAILED(frame)) return frame;
  return painted ? Present() : S_OK;
}

QPainter* ID2D1RenderTarget::Painter() {
  if (!painter_ || !painter_->isActive()) return nullptr;  // outside a frame: dropped
  const QRect area = Area();
  const qreal scale = dpi_ / 96.0;
  QTransform t(transform_._11, transform_._12, transform_._21, transform_._22, transform_._31,
               transform_._32);
  t *= QTransform::fromScale(scale, scale);
  t *= QTransform::fromTranslate(area.left(), area.top());
  painter_->setTransform(t);
  painter_->setOpacity(1.0);
  painter_->setCompositionMode(QPainter::CompositionMode_SourceOver);
  const bool smooth = antialias_ == D2D1_ANTIALIAS_MODE_PER_PRIMITIVE;
  painter_->setRenderHint(QPainter::Antialiasing, smooth);
  painter_->setRenderHint(QPainter::TextAntialiasing, smooth);
  painter_->setPen(Qt::NoPen);
  return painter_.get();
}

void ID2D1RenderTarget::FillPath(const QPainterPath& path, ID2D1Brush* brush) {
  QPainter* p = Painter();
  if (!p || !brush) return;
  p->setOpacity(brush->GetOpacity());
  p->fillPath(path, brush->ToQBrush());
}

void ID2D1RenderTarget::StrokePath(const QPainterPath& path, ID2D1Brush* brush, float width,
                                   ID2D1StrokeStyle* style) {
  (void)style;  // the default stroke style only
  FillPath(d2d::StrokeOutline(path, width), brush);
}

void ID2D1RenderTarget::Clear(const D2D1_COLOR_F* color) {
  QPainter* p = Painter();
  if (!p) return;
  p->resetTransform();
  p->setCompositionMode(QPainter::CompositionMode_Source);
  p->fillRect(Area(), color ? ToQColor(*color) : QColor(Qt::transparent));
}

void ID2D1RenderTarget::DrawLine(D2D1_POINT_2F p0, D2D1_POINT_2F p1, ID2D1Brush* brush,
                                 float strokeWidth, ID2D1StrokeStyle* strokeStyle) {
  QPainterPath path;
  path.moveTo(p0.x, p0.y);
  path.lineTo(p1.x, p1.y);
  StrokePath(path, brush, strokeWidth, strokeStyle);
}

void ID2D1RenderTarget::DrawRectangle(const D2D1_RECT_F& rect, ID2D1Brush* brush,
                                      float strokeWidth, ID2D1StrokeStyle* strokeStyle) {
  StrokePath(RectPath(rect), brush, strokeWidth, strokeStyle);
}

void ID2D1RenderTarget::FillRectangle(const D2D1_RECT_F& rect, ID2D1Brush* brush) {
  FillPath(RectPath(rect), brush);
}

void ID2D1RenderTarget::DrawRoundedRectangle(const D2D1_ROUNDED_RECT& rect, ID2D1Brush* brush,
                                             float strokeWidth, ID2D1StrokeStyle* strokeStyle) {
  StrokePath(RoundedRectPath(rect), brush, strokeWidth, strokeStyle);
}

void ID2D1RenderTarget::FillRoundedRectangle(const D2D1_ROUNDED_RECT& rect, ID2D1Brush* brush) {
  FillPath(RoundedRectPath(rect), brush);
}

void ID2D1RenderTarget::DrawEllipse(const D2D1_ELLIPSE& ellipse, ID2D1Brush* brush,
                                    float strokeWidth, ID2D1StrokeStyle* strokeStyle) {
  StrokePath(EllipsePath(ellipse), brush, strokeWidth, strokeStyle);
}

void ID2D1RenderTarget::FillEllipse(const D2D1_ELLIPSE& ellipse, ID2D1Brush* brush) {
  FillPath(EllipsePath(ellipse), brush);
}

void ID2D1RenderTarget::DrawGeometry(ID2D1Geometry* geometry, ID2D1Brush* brush,
                                     float strokeWidth, ID2D1StrokeStyle* strokeStyle) {
  if (!geometry) return;
  StrokePath(geometry->Path(), brush, strokeWidth, strokeStyle);
}

void ID2D1RenderTarget::FillGeometry(ID2D1Geometry* geometry, ID2D1Brush* brush,
                                     ID2D1Brush* opacityBrush) {
  (void)opacityBrush;  // not supported: the geometry is filled with the brush alone
  if (!geometry) return;
  FillPath(geometry->Path(), brush);
}

void ID2D1RenderTarget::DrawBitmap(ID2D1Bitmap* bitmap, const D2D1_RECT_F* destination,
                                   float opacity, D2D1_BITMAP_INTERPOLATION_MODE mode,
                                   const D2D1_RECT_F* source) {
  QPainter* p = Painter();
  if (!p || !bitmap) return;
  const QImage& image = bitmap->Image();
  const QRectF src = source ? ToQRect(*source) : QRectF(image.rect());
  const QRectF dst = destination ? ToQRect(*destination) : QRectF(QPointF(0, 0), src.size());
  p->setOpacity(opacity);
  p->setRenderHint(QPainter::SmoothPixmapTransform,
                   mode == D2D1_BITMAP_INTERPOLATION_MODE_LINEAR);
  if (opacity > 0.0f) p->drawImage(dst, image, src);
}

void ID2D1RenderTarget::DrawText(const wchar_t* text, std::uint32_t length,
                                 IDWriteTextFormat* format, const D2D1_RECT_F& layoutRect,
                                 ID2D1Brush* brush) {
  QPainter* p = Painter();
  if (!p || !text || !format || !brush) return;
  int flags = Qt::TextWordWrap;
  switch (format->GetTextAlignment()) {
    case DWRITE_TEXT_ALIGNMENT_TRAILING:
      flags |= Qt::AlignRight;
      break;
    case DWRITE_TEXT_ALIGNMENT_CENTER:
      flags |= Qt::AlignHCenter;
      break;
    default:
      flags |= Qt::AlignLeft;
  }
  switch (format->GetParagraphAlignment()) {
    case DWRITE_PARAGRAPH_ALIGNMENT_FAR:
      flags |= Qt::AlignBottom;
      break;
    case DWRITE_PARAGRAPH_ALIGNMENT_CENTER:
      flags |= Qt::AlignVCenter;
      break;
    default:
      flags |= Qt::AlignTop;
  }
  // The font is sized in the painter's units, before its DPI scale.
  p->setFont(format->Font(p->device()->logicalDpiY()));
  p->setOpacity(brush->GetOpacity());
  p->setPen(QPen(brush->ToQBrush(), 1.0));
  p->drawText(ToQRect(layoutRect), flags,
              QString::fromWCharArray(text, static_cast<int>(length)));
}

// --- DC target ---

HRESULT ID2D1DCRenderTarget::BindDC(HDC dc, const RECT* rect) {
  if (!dc || !rect) return E_INVALIDARG;
  dc_ = dc;
  area_ = QRect(QPoint(rect->left, rect->top), QPoint(rect->right - 1, rect->bottom - 1));
  return S_OK;
}
