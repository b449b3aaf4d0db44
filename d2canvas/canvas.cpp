#include "d2canvas/canvas.h"

#include <cwchar>

namespace {

// A size in pixels: fractions truncated; what is not a positive number is 0.
std::uint32_t PixelCount(float value) {
  return value >= 1.0f && value < 2147483648.0f ? static_cast<std::uint32_t>(value) : 0u;
}

D2D1_SIZE_U RectSize(const RECT& rect) {
  const auto extent = [](std::int32_t from, std::int32_t to) {
    return to > from ? static_cast<std::uint32_t>(static_cast<std::int64_t>(to) - from) : 0u;
  };
  return {extent(rect.left, rect.right), extent(rect.top, rect.bottom)};
}

}  // namespace

CD2Canvas::CD2Canvas()
    : m_d2dFactory(nullptr),
      m_writeFactory(nullptr),
      m_imageFactory(nullptr),
      m_hwndTarget(nullptr),
      m_dcTarget(nullptr),
      m_bitmap(nullptr),
      m_bitmapRect{0, 0, 0, 0},
      m_wicBitmap(nullptr),
      m_solidBrush(nullptr),
      m_bitmapBrush(nullptr),
      m_renderType(RenderHwnd),
      m_errorCode(ErrorNone),
      m_dpiScale(0.0f) {}

CD2Canvas::CD2Canvas(const CD2Canvas& other)
    : m_d2dFactory(other.m_d2dFactory),
      m_writeFactory(other.m_writeFactory),
      m_imageFactory(other.m_imageFactory),
      m_hwndTarget(other.m_hwndTarget),
      m_dcTarget(other.m_dcTarget),
      m_bitmap(other.m_bitmap),
      m_bitmapRect(other.m_bitmapRect),
      m_wicBitmap(other.m_wicBitmap),
      m_solidBrush(other.m_solidBrush),
      m_bitmapBrush(other.m_bitmapBrush),
      m_renderType(other.m_renderType),
      m_errorCode(other.m_errorCode),
      m_dpiScale(other.m_dpiScale) {
  AddRefAll();
}

CD2Canvas& CD2Canvas::operator=(const CD2Canvas& other) {
  if (this == &other) return *this;
  CD2Canvas copy(other);  // holds the new references while the old ones go
  ReleaseResource();
  m_d2dFactory = copy.m_d2dFactory;
  m_writeFactory = copy.m_writeFactory;
  m_imageFactory = copy.m_imageFactory;
  m_hwndTarget = copy.m_hwndTarget;
  m_dcTarget = copy.m_dcTarget;
  m_bitmap = copy.m_bitmap;
  m_bitmapRect = copy.m_bitmapRect;
  m_wicBitmap = copy.m_wicBitmap;
  m_solidBrush = copy.m_solidBrush;
  m_bitmapBrush = copy.m_bitmapBrush;
  m_renderType = copy.m_renderType;
  m_errorCode = copy.m_errorCode;
  m_dpiScale = copy.m_dpiScale;
  AddRefAll();
  return *this;  // `copy` releases its own references
}

CD2Canvas::~CD2Canvas() { ReleaseResource(); }

void CD2Canvas::AddRefAll() {
  D2DObject* objects[] = {m_d2dFactory, m_writeFactory, m_imageFactory, m_hwndTarget,
                          m_dcTarget,   m_bitmap,       m_wicBitmap,    m_solidBrush,
                          m_bitmapBrush};
  for (D2DObject* object : objects) {
    if (object) object->AddRef();
  }
}

// --- target rules ---

ID2D1RenderTarget* CD2Canvas::StrictTarget() const {
  if (m_renderType == RenderHwnd && m_hwndTarget) return m_hwndTarget;
  if (m_renderType == RenderDc && m_dcTarget) return m_dcTarget;
  return nullptr;
}

ID2D1RenderTarget* CD2Canvas::BrushTarget() const {
  if (m_renderType == RenderDc) return m_dcTarget;
  return m_hwndTarget;
}

ID2D1RenderTarget* CD2Canvas::NonZeroTarget() const {
  if (m_renderType == RenderHwnd) return m_hwndTarget;
  return m_dcTarget;
}

ID2D1RenderTarget* CD2Canvas::TargetWithBrush(long* refusal) {
  ID2D1RenderTarget* target = StrictTarget();
  if (!target) {
    m_errorCode = ErrorNoRenderTarget;
    *refusal = 1;
    return nullptr;
  }
  if (!m_solidBrush) {
    m_errorCode = ErrorCreateBrush;
    *refusal = 1;
    return nullptr;
  }
  return target;
}

// --- set-up and resources ---

long CD2Canvas::CreateD2dFactory() {
  SafeRelease(&m_d2dFactory);
  const HRESULT hr = D2D1CreateFactory(D2D1_FACTORY_TYPE_MULTI_THREADED, &m_d2dFactory);
  if (FAILED(hr)) {
    m_errorCode = ErrorCreateFactory;
    return hr;
  }
  float dpiX = 96.0f;
  m_d2dFactory->GetDesktopDpi(&dpiX, nullptr);
  m_dpiScale = dpiX / 96.0f;
  m_errorCode = ErrorNone;
  return hr;
}

long CD2Canvas::CreateWriteFactory() {
  SafeRelease(&m_writeFactory);
  const HRESULT hr = DWriteCreateFactory(DWRITE_FACTORY_TYPE_SHARED, &m_writeFactory);
  m_errorCode = FAILED(hr) ? ErrorCreateFactory : ErrorNone;
  return hr;
}

long CD2Canvas::CreateImageFactory() {
  SafeRelease(&m_imageFactory);
  const HRESULT hr = CreateImagingFactory(&m_imageFactory);
  m_errorCode = FAILED(hr) ? ErrorCreateFactory : ErrorNone;
  return hr;
}

long CD2Canvas::CreateRenderTarget(const HWND& hwnd, const HDC& hdc, RECT rect,
                                   RenderType type) {
  m_renderType = type;
  if (type == RenderHwnd) return CreateHwndRenderTarget(hwnd, rect);
  return CreateDcRenderTarget(hdc, rect);
}

long CD2Canvas::CreateHwndRenderTarget(HWND hwnd, RECT rect) {
  m_renderType = RenderHwnd;
  if (!m_d2dFactory) {
    const HRESULT hr = CreateD2dFactory();
    if (FAILED(hr)) return hr;
  }
  SafeRelease(&m_hwndTarget);
  const HRESULT hr = m_d2dFactory->CreateHwndRenderTarget(hwnd, RectSize(rect), 0.0f,
                                                          &m_hwndTarget);
  if (FAILED(hr)) {
    m_errorCode = ErrorCreateRenderTarget;
    return hr;
  }
  m_hwndTarget->SetAntialiasMode(D2D1_ANTIALIAS_MODE_PER_PRIMITIVE);
  m_errorCode = ErrorNone;
  return hr;
}

long CD2Canvas::CreateDcRenderTarget(const HDC& hdc, RECT rect) {
  m_renderType = RenderDc;
  if (!m_dcTarget) {
    if (!m_d2dFactory) {
      const HRESULT hr = CreateD2dFactory();
      if (FAILED(hr)) return hr;
    }
    const HRESULT hr = m_d2dFactory->CreateDCRenderTarget(0.0f, &m_dcTarget);
    if (FAILED(hr)) {
      m_errorCode = ErrorCreateRenderTarget;
      return hr;
    }
  }
  m_dcTarget->SetAntialiasMode(D2D1_ANTIALIAS_MODE_PER_PRIMITIVE);
  // A failed bind is reported: the target would otherwise paint into the old image.
  const HRESULT hr = m_dcTarget->BindDC(hdc, &rect);
  m_errorCode = FAILED(hr) ? ErrorCreateRenderTarget : ErrorNone;
  return hr;
}

long CD2Canvas::ResizeRenderTarget(unsigned width, unsigned height) {
  if (m_renderType != RenderHwnd || !m_hwndTarget) return 1;
  const D2D1_SIZE_U size{width, height};
  return m_hwndTarget->Resize(&size);
}

long CD2Canvas::CreateSolidColorBrush(const D2D1_COLOR_F& color) {
  SafeRelease(&m_solidBrush);
  ID2D1RenderTarget* target = BrushTarget();
  if (!target) {
    m_errorCode = ErrorNoRenderTarget;
    return 1;
  }
  const HRESULT hr = target->CreateSolidColorBrush(color, &m_solidBrush);
  m_errorCode = FAILED(hr) ? ErrorCreateBrush : ErrorNone;
  return hr;
}

long CD2Canvas::CreateBitmapBrush() {
  SafeRelease(&m_bitmapBrush);
  ID2D1RenderTarget* target = NonZeroTarget();
  if (!target) return 1;
  const HRESULT hr = target->CreateBitmapBrush(m_bitmap, &m_bitmapBrush);
  if (SUCCEEDED(hr)) {
    m_bitmapBrush->SetExtendModeX(D2D1_EXTEND_MODE_MIRROR);
    m_bitmapBrush->SetExtendModeY(D2D1_EXTEND_MODE_MIRROR);
  }
  return hr;
}

void* CD2Canvas::CreateTextFormat(float size, const wchar_t* family) {
  if (!m_writeFactory && FAILED(CreateWriteFactory())) return nullptr;
  IDWriteTextFormat* format = nullptr;
  const HRESULT hr = m_writeFactory->CreateTextFormat(
      family, nullptr, DWRITE_FONT_WEIGHT_NORMAL, DWRITE_FONT_STYLE_NORMAL,
      DWRITE_FONT_STRETCH_NORMAL, size, L"en-us", &format);
  return SUCCEEDED(hr) ? format : nullptr;
}

void CD2Canvas::ReleaseResource() {
  SafeRelease(&m_d2dFactory);
  SafeRelease(&m_writeFactory);
  SafeRelease(&m_imageFactory);
  SafeRelease(&m_hwndTarget);
  SafeRelease(&m_dcTarget);
  SafeRelease(&m_bitmap);
  SafeRelease(&m_wicBitmap);
  SafeRelease(&m_solidBrush);
  SafeRelease(&m_bitmapBrush);
}

// --- frame ---

long CD2Canvas::BeginDraw() {
  ID2D1RenderTarget* target = NonZeroTarget();
  if (!target) {
    m_errorCode = ErrorNoRenderTarget;
    return 1;
  }
  target->BeginDraw();
  m_errorCode = ErrorNone;
  return 0;
}

long CD2Canvas::EndDraw() {
  ID2D1RenderTarget* target = NonZeroTarget();
  if (!target) {
    m_errorCode = ErrorNoRenderTarget;
    return 1;
  }
  const HRESULT hr = target->EndDraw();
  m_errorCode = ErrorNone;
  return hr;
}

long CD2Canvas::Clear(unsigned long rgb, float alpha) {
  ID2D1RenderTarget* target = StrictTarget();
  if (!target) {
    m_errorCode = ErrorNoRenderTarget;
    return 1;
  }
  // A DC target is always cleared to transparent: the host composes its image.
  const D2D1_COLOR_F color =
      m_renderType == RenderHwnd ? D2D1::ColorF(static_cast<std::uint32_t>(rgb), alpha)
                                 : D2D1::ColorF(0.0f, 0.0f, 0.0f, 0.0f);
  target->Clear(&color);
  m_errorCode = ErrorNone;
  return 0;
}

// --- primitives ---

long CD2Canvas::PaintWithSolidBrush(const std::function<void(ID2D1RenderTarget*)>& paint) {
  long refusal = 0;
  ID2D1RenderTarget* target = TargetWithBrush(&refusal);
  if (!target) return refusal;
  paint(target);
  m_errorCode = ErrorNone;
  return 0;
}

long CD2Canvas::DrawLine(D2D_POINT_2F p0, D2D_POINT_2F p1, float width) {
  return PaintWithSolidBrush(
      [&](ID2D1RenderTarget* target) { target->DrawLine(p0, p1, m_solidBrush, width); });
}

long CD2Canvas::DrawLine(float x1, float y1, float x2, float y2, float width) {
  return DrawLine(D2D1::Point2F(x1, y1), D2D1::Point2F(x2, y2), width);
}

long CD2Canvas::DrawRectangle(D2D_RECT_F rect, float width, bool fill) {
  return PaintWithSolidBrush([&](ID2D1RenderTarget* target) {
    if (fill) {
      target->FillRectangle(rect, m_solidBrush);
    } else {
      target->DrawRectangle(rect, m_solidBrush, width);
    }
  });
}

long CD2Canvas::DrawRectangle(float left, float top, float right, float bottom, float width,
                              bool fill) {
  return DrawRectangle(D2D1::RectF(left, top, right, bottom), width, fill);
}

long CD2Canvas::DrawRoundedRectangle(D2D1_ROUNDED_RECT rect, float width, bool fill) {
  return PaintWithSolidBrush([&](ID2D1RenderTarget* target) {
    if (fill) {
      target->FillRoundedRectangle(rect, m_solidBrush);
    } else {
      target->DrawRoundedRectangle(rect, m_solidBrush, width);
    }
  });
}

long CD2Canvas::DrawRoundedRectangle(float left, float top, float right, float bottom,
                                     float radiusX, float radiusY, float width, bool fill) {
  return DrawRoundedRectangle(
      D2D1::RoundedRect(D2D1::RectF(left, top, right, bottom), radiusX, radiusY), width, fill);
}

long CD2Canvas::DrawEllipse(D2D1_ELLIPSE ellipse, float width, bool fill) {
  return PaintWithSolidBrush([&](ID2D1RenderTarget* target) {
    if (fill) {
      target->FillEllipse(ellipse, m_solidBrush);
    } else {
      target->DrawEllipse(ellipse, m_solidBrush, width);
    }
  });
}

long CD2Canvas::DrawEllipse(float x, float y, float radiusX, float radiusY, float width,
                            bool fill) {
  return DrawEllipse(D2D1::Ellipse(D2D1::Point2F(x, y), radiusX, radiusY), width, fill);
}

long CD2Canvas::DrawQuadraticBezier(D2D_POINT_2F p0, D2D_POINT_2F p1, D2D_POINT_2F p2,
                                    float width) {
  return OutlineQuadraticPath(p0, {{p1, p2}}, width);
}

long CD2Canvas::DrawQuadraticBezier(float x0, float y0, float x1, float y1, float x2, float y2,
                                    float width) {
  return DrawQuadraticBezier(D2D1::Point2F(x0, y0), D2D1::Point2F(x1, y1), D2D1::Point2F(x2, y2),
                             width);
}

long CD2Canvas::DrawQuadraticBeziers(std::vector<D2D_POINT_2F> points, float width) {
  if (points.empty()) return 0;
  std::vector<D2D1_QUADRATIC_BEZIER_SEGMENT> segments;
  for (size_t i = 0; i + 1 < points.size(); ++i) segments.push_back({points[i], points[i + 1]});
  return OutlineQuadraticPath(points[0], segments, width);
}

long CD2Canvas::OutlineQuadraticPath(D2D_POINT_2F start,
                                     const std::vector<D2D1_QUADRATIC_BEZIER_SEGMENT>& segments,
                                     float width) {
  long refusal = 0;
  ID2D1RenderTarget* target = TargetWithBrush(&refusal);
  if (!target) return refusal;
  if (!m_d2dFactory) {
    m_errorCode = ErrorCreateFactory;
    return 1;
  }
  ID2D1PathGeometry* path = nullptr;
  HRESULT hr = m_d2dFactory->CreatePathGeometry(&path);
  if (FAILED(hr)) return hr;
  ID2D1GeometrySink* sink = nullptr;
  hr = path->Open(&sink);
  if (FAILED(hr)) {
    path->Release();
    return hr;
  }
  sink->SetFillMode(D2D1_FILL_MODE_WINDING);
  sink->BeginFigure(start, D2D1_FIGURE_BEGIN_FILLED);
  for (const D2D1_QUADRATIC_BEZIER_SEGMENT& segment : segments) sink->AddQuadraticBezier(&segment);
  sink->EndFigure(D2D1_FIGURE_END_OPEN);
  hr = sink->Close();
  sink->Release();
  if (SUCCEEDED(hr)) target->DrawGeometry(path, m_solidBrush, width);
  path->Release();
  if (FAILED(hr)) return hr;
  m_errorCode = ErrorNone;
  return 0;
}

long CD2Canvas::DrawGeometry(ID2D1Geometry* geometry, float width, bool fill) {
  if (!geometry) {
    m_errorCode = ErrorNullGeometry;
    return 1;
  }
  return PaintWithSolidBrush([&](ID2D1RenderTarget* target) {
    if (fill) {
      target->FillGeometry(geometry, m_solidBrush);
    } else {
      target->DrawGeometry(geometry, m_solidBrush, width);
    }
  });
}

long CD2Canvas::EraseGeometry(ID2D1Geometry* geometry) {
  if (!geometry) {
    m_errorCode = ErrorNullGeometry;
    return 1;
  }
  ID2D1RenderTarget* target = StrictTarget();
  if (!target) {
    m_errorCode = ErrorNoRenderTarget;
    return 1;
  }
  if (!m_bitmapBrush) {
    m_errorCode = ErrorCreateBrush;
    return 1;
  }
  target->FillGeometry(geometry, m_bitmapBrush);
  m_errorCode = ErrorNone;
  return 0;
}

// --- geometry ---

long CD2Canvas::CombineGeometry(ID2D1Geometry* a, ID2D1Geometry* b, D2D1_COMBINE_MODE mode,
                                ID2D1PathGeometry* out) {
  if (!a || !b || !out) return 1;
  ID2D1GeometrySink* sink = nullptr;
  HRESULT hr = out->Open(&sink);
  if (FAILED(hr)) return hr;
  hr = a->CombineWithGeometry(b, mode, nullptr, D2D1_DEFAULT_FLATTENING_TOLERANCE, sink);
  const HRESULT closed = sink->Close();
  sink->Release();
  return FAILED(hr) ? hr : closed;
}

long CD2Canvas::TranslateGeometry(ID2D1Geometry* geometry, D2D_MATRIX_3X2_F matrix,
                                  ID2D1TransformedGeometry** out) {
  if (!m_d2dFactory || !out) return 1;
  return m_d2dFactory->CreateTransformedGeometry(geometry, matrix, out);
}

// --- images and text ---

long CD2Canvas::LoadImageFile(const wchar_t* file, float x, float y, float w, float h,
                              ID2D1Bitmap** out) {
  (void)x;
  (void)y;
  if (!out) return 1;
  if (!m_imageFactory) {
    const HRESULT hr = CreateImageFactory();
    if (FAILED(hr)) return hr;
  }
  IWICBitmap* decoded = nullptr;
  HRESULT hr = m_imageFactory->CreateBitmapFromFile(file, PixelCount(w), PixelCount(h), &decoded);
  if (FAILED(hr)) return hr;
  ID2D1RenderTarget* target = NonZeroTarget();
  if (!target) {
    decoded->Release();
    m_errorCode = ErrorNoRenderTarget;
    return 1;
  }
  ID2D1Bitmap* bitmap = nullptr;
  hr = target->CreateBitmapFromWicBitmap(decoded, &bitmap);
  decoded->Release();
  if (FAILED(hr)) return hr;
  SafeRelease(out);
  *out = bitmap;
  return hr;
}

long CD2Canvas::LoadImageFile(IWICImagingFactory* factory, const wchar_t* file, float w, float h,
                              ID2D1Bitmap** out) {
  if (!factory || !out) return 1;
  IWICBitmap* decoded = nullptr;
  HRESULT hr = factory->CreateBitmapFromFile(file, PixelCount(w), PixelCount(h), &decoded);
  if (FAILED(hr)) return hr;
  ID2D1RenderTarget* target = StrictTarget();
  if (!target) {
    decoded->Release();
    m_errorCode = ErrorNoRenderTarget;
    return 1;
  }
  ID2D1Bitmap* bitmap = nullptr;
  hr = target->CreateBitmapFromWicBitmap(decoded, &bitmap);
  if (FAILED(hr)) {
    decoded->Release();
    return hr;
  }
  SafeRelease(out);
  *out = bitmap;
  // The imaging copy stays beside the bitmap, in memory.
  SafeRelease(&m_wicBitmap);
  m_wicBitmap = decoded;
  return hr;
}

long CD2Canvas::DrawImage(const wchar_t* file, float x, float y, float w, float h) {
  if (!m_imageFactory) {
    const HRESULT hr = CreateImageFactory();
    if (FAILED(hr)) return hr;
  }
  const HRESULT hr = LoadImageFile(m_imageFactory, file, w, h, &m_bitmap);
  if (hr != S_OK) return hr;
  m_bitmapRect = D2D1::RectF(x, y, x + w, y + h);
  // Opacity 0: the image becomes the bitmap brush's source without being shown.
  if (ID2D1RenderTarget* target = NonZeroTarget()) {
    target->DrawBitmap(m_bitmap, &m_bitmapRect, 0.0f, D2D1_BITMAP_INTERPOLATION_MODE_LINEAR);
  }
  return hr;
}

long CD2Canvas::DrawImage(ID2D1Bitmap* bitmap, D2D_RECT_F rect) {
  if (!bitmap) return 0;
  ID2D1RenderTarget* target = NonZeroTarget();
  if (!target) {
    m_errorCode = ErrorNoRenderTarget;
    return 1;
  }
  target->DrawBitmap(bitmap, &rect, 1.0f, D2D1_BITMAP_INTERPOLATION_MODE_LINEAR);
  return 0;
}

long CD2Canvas::DrawTextW(wchar_t* text, void* textFormat, RECT rect, unsigned long rgb,
                          AlignType align) {
  (void)align;  // the format's own alignment places the text
  if (!text || !textFormat) return 1;
  if (!m_solidBrush) {
    m_errorCode = ErrorCreateBrush;
    return 1;
  }
  m_solidBrush->SetColor(D2D1::ColorF(static_cast<std::uint32_t>(rgb), 1.0f));
  ID2D1RenderTarget* target = StrictTarget();
  if (!target) {
    m_errorCode = ErrorNoRenderTarget;
    return 1;
  }
  const D2D1_RECT_F layout = D2D1::RectF(static_cast<float>(rect.left), static_cast<float>(rect.top),
                                         static_cast<float>(rect.right),
                                         static_cast<float>(rect.bottom));
  target->DrawText(text, static_cast<std::uint32_t>(std::wcslen(text)),
                   static_cast<IDWriteTextFormat*>(textFormat), layout, m_solidBrush);
  m_errorCode = ErrorNone;
  return 0;
}
