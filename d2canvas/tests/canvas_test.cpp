// The canvas on DC targets: its result and error-code rules, pixels of every primitive,
// images, text, erasing with the mirrored bitmap, DPI, and references across copies.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <functional>

#include "d2canvas/canvas.h"
#include "d2canvas/tests/test_app.h"
#include "platform/qt/display_info.h"

namespace {

// The canvas with its protected parts in reach.
class TestCanvas : public CD2Canvas {
 public:
  using CD2Canvas::LoadImageFile;
  using CD2Canvas::m_bitmap;
  using CD2Canvas::m_bitmapBrush;
  using CD2Canvas::m_bitmapRect;
  using CD2Canvas::m_d2dFactory;
  using CD2Canvas::m_dcTarget;
  using CD2Canvas::m_dpiScale;
  using CD2Canvas::m_renderType;
  using CD2Canvas::m_solidBrush;
  using CD2Canvas::m_wicBitmap;
  using CD2Canvas::TranslateDPI;
};

constexpr RECT kFull{0, 0, 200, 200};

class D2CanvasTest : public ::testing::Test {
 protected:
  // The desktop is 96 DPI whatever screen the tests run on (a GUI application on the
  // offscreen platform reports 100).
  void SetUp() override {
    d2d::UseDisplayInfo(&display_);
    ASSERT_EQ(D2DObject::LiveObjects(), 0);
    image_ = QImage(200, 200, QImage::Format_ARGB32_Premultiplied);
    image_.fill(Qt::transparent);
  }
  void TearDown() override {
    canvas_.ReleaseResource();
    EXPECT_EQ(D2DObject::LiveObjects(), 0);
    d2d::UseDisplayInfo(nullptr);
  }

  // A DC target over image_ with a red solid brush, in a frame.
  void Ready() {
    HDC dc = &image_;
    ASSERT_EQ(canvas_.CreateDcRenderTarget(dc, kFull), 0);
    ASSERT_EQ(canvas_.CreateSolidColorBrush(D2D1::ColorF(0xff0000)), 0);
    ASSERT_EQ(canvas_.BeginDraw(), 0);
  }
  bool Painted(int x, int y) const { return image_.pixel(x, y) == qRgb(255, 0, 0); }
  bool Clear(int x, int y) const { return qAlpha(image_.pixel(x, y)) == 0; }

  platform::FakeDisplayInfo display_{QRect(0, 0, 1920, 1080), 96.0};
  QImage image_;
  TestCanvas canvas_;
};

TEST_F(D2CanvasTest, ResultsAndErrorCodesFollowTheThreeTargetRules) {
  HDC dc = &image_;
  ID2D1RectangleGeometry* shape = nullptr;
  struct Case {
    const char* name;
    std::function<void(TestCanvas&)> setup;
    std::function<long(TestCanvas&)> op;
    long result;
    ErrorCode code;
  };
  auto none = [](TestCanvas&) {};
  auto dcReady = [&](TestCanvas& c) {
    c.CreateDcRenderTarget(dc, kFull);
    c.CreateSolidColorBrush(D2D1::ColorF(0xff0000));
  };
  // A DC target under a render type that is neither 0 nor 1: the strict and brush
  // rules find nothing, the non-zero rule finds the DC target.
  auto dcOddType = [&](TestCanvas& c) {
    dcReady(c);
    c.m_renderType = static_cast<RenderType>(5);
  };
  // The window target failed (no such window): render type 0 with only a DC target.
  auto hwndFailed = [&](TestCanvas& c) {
    dcReady(c);
    c.CreateHwndRenderTarget(0, kFull);
  };
  auto line = [](TestCanvas& c) { return c.DrawLine(0, 0, 10, 10, 1); };
  const Case cases[] = {
      {"begin without target", none, [](TestCanvas& c) { return c.BeginDraw(); }, 1,
       ErrorNoRenderTarget},
      {"end without target", none, [](TestCanvas& c) { return c.EndDraw(); }, 1,
       ErrorNoRenderTarget},
      {"clear without target", none, [](TestCanvas& c) { return c.Clear(0, 1); }, 1,
       ErrorNoRenderTarget},
      {"line without target", none, line, 1, ErrorNoRenderTarget},
      {"brush without target", none,
       [](TestCanvas& c) { return c.CreateSolidColorBrush(D2D1::ColorF(0)); }, 1,
       ErrorNoRenderTarget},
      {"null geometry before target", none,
       [](TestCanvas& c) { return c.DrawGeometry(nullptr, 1, true); }, 1, ErrorNullGeometry},
      {"null erase before target", none, [](TestCanvas& c) { return c.EraseGeometry(nullptr); },
       1, ErrorNullGeometry},
      {"geometry without target", none,
       [&](TestCanvas& c) { return c.DrawGeometry(shape, 1, true); }, 1, ErrorNoRenderTarget},
      {"window target that fails", none,
       [](TestCanvas& c) { return c.CreateHwndRenderTarget(0, kFull) < 0 ? 1L : 0L; }, 1,
       ErrorCreateRenderTarget},
      {"line on a DC target", dcReady, line, 0, ErrorNone},
      {"later success resets the code", hwndFailed,
       [&](TestCanvas& c) {
         c.CreateDcRenderTarget(dc, kFull);
         return line(c);
       },
       0, ErrorNone},
      {"odd type: strict rule", dcOddType, line, 1, ErrorNoRenderTarget},
      {"odd type: brush rule", dcOddType,
       [](TestCanvas& c) { return c.CreateSolidColorBrush(D2D1::ColorF(0)); }, 1,
       ErrorNoRenderTarget},
      {"odd type: non-zero rule", dcOddType, [](TestCanvas& c) { return c.BeginDraw(); }, 0,
       ErrorNone},
      {"type 0 with a DC target only", hwndFailed, [](TestCanvas& c) { return c.BeginDraw(); },
       1, ErrorNoRenderTarget},
      // The failed brush creation has dropped the old brush: drawing refuses.
      {"line after the brush was lost", hwndFailed,
       [&](TestCanvas& c) {
         EXPECT_EQ(c.CreateSolidColorBrush(D2D1::ColorF(0)), 1);
         EXPECT_EQ(c.m_solidBrush, nullptr);
         c.CreateDcRenderTarget(dc, kFull);
         return line(c);
       },
       1, ErrorCreateBrush},
      {"text before any brush", [&](TestCanvas& c) { c.CreateDcRenderTarget(dc, kFull); },
       [](TestCanvas& c) {
         void* format = c.CreateTextFormat(12, L"Sans");
         wchar_t text[] = L"x";
         const long r = c.DrawTextW(text, format, kFull, 0, AlignLeft);
         static_cast<IDWriteTextFormat*>(format)->Release();
         return r;
       },
       1, ErrorCreateBrush},
      {"bitmap without target", none,
       [](TestCanvas& c) {
         ID2D1Bitmap* bitmap = new ID2D1Bitmap(QImage(2, 2, QImage::Format_ARGB32_Premultiplied));
         const long r = c.DrawImage(bitmap, D2D1::RectF(0, 0, 2, 2));
         bitmap->Release();
         return r;
       },
       1, ErrorNoRenderTarget},
      {"move without factory", none,
       [&](TestCanvas& c) {
         ID2D1TransformedGeometry* moved = nullptr;
         return c.TranslateGeometry(shape, D2D1::IdentityMatrix(), &moved);
       },
       1, ErrorNone},
      {"erase without bitmap brush", dcReady,
       [&](TestCanvas& c) { return c.EraseGeometry(shape); }, 1, ErrorCreateBrush},
  };
  for (const Case& c : cases) {
    ID2D1Factory* factory = nullptr;
    D2D1CreateFactory(D2D1_FACTORY_TYPE_MULTI_THREADED, &factory);
    factory->CreateRectangleGeometry(D2D1::RectF(0, 0, 5, 5), &shape);
    factory->Release();
    {
      TestCanvas canvas;
      c.setup(canvas);
      EXPECT_EQ(c.op(canvas), c.result) << c.name;
      EXPECT_EQ(canvas.GetErrorCode(), c.code) << c.name;
    }
    SafeRelease(&shape);
    EXPECT_EQ(D2DObject::LiveObjects(), 0) << c.name;
  }
  image_.fill(Qt::transparent);
}

// Outlines beyond the polygon clipper's range combine to nothing: a failure the
// stroke drawer keeps its stroke on, not an empty outline that would replace it.
TEST_F(D2CanvasTest, CombineGeometryFailsWhereTheClipperCannotTakeTheOutlines) {
  Ready();
  ID2D1EllipseGeometry* dot = nullptr;
  canvas_.m_d2dFactory->CreateEllipseGeometry(D2D1::Ellipse({20, 20}, 5, 5), &dot);
  for (const float away : {6e15f, 1e16f}) {
    ID2D1TransformedGeometry* far = nullptr;
    ASSERT_EQ(canvas_.TranslateGeometry(dot, D2D1::TranslationMatrix(away, 0), &far), S_OK);
    ID2D1PathGeometry* out = nullptr;
    canvas_.m_d2dFactory->CreatePathGeometry(&out);
    EXPECT_EQ(canvas_.CombineGeometry(dot, far, D2D1_COMBINE_MODE_EXCLUDE, out), E_FAIL) << away;
    std::uint32_t figures = 1;
    out->GetFigureCount(&figures);
    EXPECT_EQ(figures, 0u) << away;
    out->Release();
    far->Release();
  }
  dot->Release();
  EXPECT_EQ(canvas_.EndDraw(), S_OK);
}

TEST_F(D2CanvasTest, ResizeRefusesADcTargetAndNeedsNoTargetForGeometry) {
  Ready();
  EXPECT_EQ(canvas_.ResizeRenderTarget(50, 50), 1);
  EXPECT_EQ(canvas_.m_dcTarget->GetPixelSize().width, 200u);
  EXPECT_EQ(canvas_.CombineGeometry(nullptr, nullptr, D2D1_COMBINE_MODE_UNION, nullptr), 1);
  ID2D1EllipseGeometry* dot = nullptr;
  canvas_.m_d2dFactory->CreateEllipseGeometry(D2D1::Ellipse({20, 20}, 5, 5), &dot);
  ID2D1TransformedGeometry* moved = nullptr;
  EXPECT_EQ(canvas_.TranslateGeometry(dot, D2D1::TranslationMatrix(100, 0), &moved), S_OK);
  ID2D1PathGeometry* both = nullptr;
  canvas_.m_d2dFactory->CreatePathGeometry(&both);
  EXPECT_EQ(canvas_.CombineGeometry(dot, moved, D2D1_COMBINE_MODE_UNION, both), S_OK);
  D2D1_RECT_F b{};
  both->GetBounds(nullptr, &b);
  EXPECT_NEAR(b.left, 15, 0.3);
  EXPECT_NEAR(b.right, 125, 0.3);
  EXPECT_EQ(canvas_.CombineGeometry(dot, moved, D2D1_COMBINE_MODE_UNION, both),
            D2DERR_WRONG_STATE);  // a path geometry is written once
  both->Release();
  moved->Release();
  dot->Release();
  EXPECT_EQ(canvas_.EndDraw(), S_OK);
}

TEST_F(D2CanvasTest, ClearOnADcTargetIsTransparentWhateverTheColour) {
  image_.fill(qRgb(128, 128, 128));
  HDC dc = &image_;
  ASSERT_EQ(canvas_.CreateDcRenderTarget(dc, RECT{10, 10, 110, 110}), 0);
  canvas_.BeginDraw();
  EXPECT_EQ(canvas_.Clear(0x00ff00, 1.0f), 0);
  EXPECT_EQ(canvas_.EndDraw(), S_OK);
  EXPECT_EQ(image_.pixel(50, 50), 0u);
  EXPECT_EQ(image_.pixel(109, 109), 0u);
  EXPECT_EQ(image_.pixel(5, 5), qRgb(128, 128, 128));    // outside the bound rectangle
  EXPECT_EQ(image_.pixel(110, 50), qRgb(128, 128, 128));
}

TEST_F(D2CanvasTest, PrimitivesFillOrOutlineWhereTheyShould) {
  struct Probe {
    int x, y;
    bool painted;
  };
  struct Case {
    const char* name;
    std::function<long(TestCanvas&)> draw;
    std::vector<Probe> probes;
  };
  const Case cases[] = {
      {"rectangle filled", [](TestCanvas& c) { return c.DrawRectangle(40, 40, 160, 120, 6, true); },
       {{42, 42, true}, {157, 117, true}, {100, 80, true}, {37, 80, false}, {100, 123, false}}},
      {"rectangle outlined",
       [](TestCanvas& c) { return c.DrawRectangle(40, 40, 160, 120, 6, false); },
       {{40, 80, true}, {100, 40, true}, {160, 100, true}, {100, 80, false}, {34, 80, false}}},
      {"rounded rectangle filled",
       [](TestCanvas& c) { return c.DrawRoundedRectangle(40, 40, 160, 120, 20, 20, 4, true); },
       {{100, 80, true}, {43, 80, true}, {42, 42, false}, {157, 117, false}}},
      {"rounded rectangle outlined",
       [](TestCanvas& c) { return c.DrawRoundedRectangle(40, 40, 160, 120, 20, 20, 4, false); },
       {{40, 80, true}, {100, 40, true}, {100, 80, false}, {43, 43, false}}},
      {"ellipse filled", [](TestCanvas& c) { return c.DrawEllipse(100, 80, 60, 40, 6, true); },
       {{100, 80, true}, {44, 80, true}, {37, 80, false}, {100, 36, false}, {50, 45, false}}},
      {"ellipse outlined", [](TestCanvas& c) { return c.DrawEllipse(100, 80, 60, 40, 6, false); },
       {{40, 80, true}, {100, 40, true}, {100, 80, false}, {33, 80, false}}},
      {"line, flat caps", [](TestCanvas& c) { return c.DrawLine(40, 100, 160, 100, 10); },
       {{42, 96, true}, {157, 103, true}, {37, 100, false}, {162, 100, false}, {100, 107, false}}},
      {"quadratic Bezier",
       [](TestCanvas& c) { return c.DrawQuadraticBezier(40, 150, 100, 50, 160, 150, 6); },
       {{100, 100, true}, {100, 94, false}, {100, 106, false}, {100, 60, false}}},
      // Point i is the control of the piece from i to i + 1: the pieces come out straight.
      {"quadratic Beziers",
       [](TestCanvas& c) {
         return c.DrawQuadraticBeziers({{40, 60}, {160, 60}, {160, 140}}, 6);
       },
       {{100, 60, true}, {160, 100, true}, {120, 90, false}, {100, 66, false}}},
      {"quadratic Beziers, one point", [](TestCanvas& c) { return c.DrawQuadraticBeziers({{40, 60}}, 6); },
       {{40, 60, false}}},
  };
  for (const Case& c : cases) {
    image_.fill(Qt::transparent);
    Ready();
    EXPECT_EQ(c.draw(canvas_), 0) << c.name;
    EXPECT_EQ(canvas_.EndDraw(), S_OK);
    for (const Probe& p : c.probes) {
      if (p.painted) {
        EXPECT_TRUE(Painted(p.x, p.y)) << c.name << " at " << p.x << "," << p.y;
      } else {
        EXPECT_TRUE(Clear(p.x, p.y)) << c.name << " at " << p.x << "," << p.y;
      }
    }
    canvas_.ReleaseResource();
  }
  EXPECT_EQ(canvas_.DrawQuadraticBeziers({}, 6), 0);  // nothing to draw needs no target
}

TEST_F(D2CanvasTest, GeometriesFillOrOutline) {
  Ready();
  ID2D1EllipseGeometry* disc = nullptr;
  canvas_.m_d2dFactory->CreateEllipseGeometry(D2D1::Ellipse({50, 50}, 30, 30), &disc);
  EXPECT_EQ(canvas_.DrawGeometry(disc, 4, true), 0);
  ID2D1TransformedGeometry* moved = nullptr;
  canvas_.TranslateGeometry(disc, D2D1::TranslationMatrix(100, 100), &moved);
  EXPECT_EQ(canvas_.DrawGeometry(moved, 4, false), 0);
  EXPECT_EQ(canvas_.EndDraw(), S_OK);
  EXPECT_TRUE(Painted(50, 50));
  EXPECT_TRUE(Painted(150, 120));  // on the ring
  EXPECT_TRUE(Clear(150, 150));
  EXPECT_TRUE(Clear(150, 115));
  moved->Release();
  disc->Release();
}

// A 2 x 2 image of four colours written to a temporary file.
class ImageFile {
 public:
  static constexpr QRgb kColours[2][2] = {{0xffff0000, 0xff00ff00}, {0xff0000ff, 0xffffffff}};
  ImageFile(int w = 2, int h = 2) {
    QImage image(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) image.setPixel(x, y, kColours[y * 2 / h][x * 2 / w]);
    path_ = dir_.filePath("tile.png").toStdWString();
    image.save(dir_.filePath("tile.png"));
  }
  const wchar_t* path() const { return path_.c_str(); }
  std::wstring missing() const { return dir_.filePath("missing.png").toStdWString(); }

 private:
  QTemporaryDir dir_;
  std::wstring path_;
};

TEST_F(D2CanvasTest, DrawImageMakesTheCurrentBitmapWithoutShowingIt) {
  ImageFile file(30, 20);
  struct Case {
    float w, h;
    std::uint32_t expectW, expectH;
  };
  Ready();
  for (const Case& c : {Case{0, 0, 30, 20}, Case{60, 0, 30, 20}, Case{0, 9, 30, 20},
                        Case{45.9f, 10.7f, 45, 10}}) {
    EXPECT_EQ(canvas_.DrawImage(file.path(), 5, 6, c.w, c.h), S_OK);
    ASSERT_NE(canvas_.m_bitmap, nullptr);
    EXPECT_EQ(canvas_.m_bitmap->GetPixelSize().width, c.expectW);
    EXPECT_EQ(canvas_.m_bitmap->GetPixelSize().height, c.expectH);
    std::uint32_t w = 0, h = 0;
    canvas_.m_wicBitmap->GetSize(&w, &h);
    EXPECT_EQ(w, c.expectW);
    EXPECT_EQ(canvas_.m_bitmapRect.right, 5 + c.w);
    EXPECT_EQ(canvas_.m_bitmapRect.bottom, 6 + c.h);
  }
  EXPECT_EQ(canvas_.DrawImage(file.missing().c_str(), 0, 0, 0, 0), E_FILE_NOT_FOUND);
  EXPECT_EQ(canvas_.m_bitmap->GetPixelSize().width, 45u);  // kept
  // A bitmap drawn itself shows at full opacity.
  EXPECT_EQ(canvas_.DrawImage(canvas_.m_bitmap, D2D1::RectF(100, 100, 145, 110)), 0);
  EXPECT_EQ(canvas_.DrawImage(nullptr, D2D1::RectF(0, 0, 1, 1)), 0);
  EXPECT_EQ(canvas_.EndDraw(), S_OK);
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 100; ++x) ASSERT_TRUE(Clear(x, y)) << x << "," << y;
  EXPECT_EQ(image_.pixel(102, 102), ImageFile::kColours[0][0]);
  EXPECT_EQ(image_.pixel(142, 108), ImageFile::kColours[1][1]);

  TestCanvas bare;
  EXPECT_EQ(bare.DrawImage(file.path(), 0, 0, 0, 0), 1);
  EXPECT_EQ(bare.GetErrorCode(), ErrorNoRenderTarget);
  EXPECT_EQ(bare.m_bitmap, nullptr);
}

TEST_F(D2CanvasTest, EraseGeometryPaintsTheBitmapMirroredFromTheOrigin) {
  ImageFile file;
  Ready();
  // Placed at (3, 3), the bitmap still tiles from the target's origin.
  ASSERT_EQ(canvas_.DrawImage(file.path(), 3, 3, 0, 0), S_OK);
  ASSERT_EQ(canvas_.CreateBitmapBrush(), S_OK);
  ID2D1RectangleGeometry* area = nullptr;
  canvas_.m_d2dFactory->CreateRectangleGeometry(D2D1::RectF(0, 0, 12, 12), &area);
  EXPECT_EQ(canvas_.EraseGeometry(area), 0);
  EXPECT_EQ(canvas_.EndDraw(), S_OK);
  area->Release();
  const int src[4] = {0, 1, 1, 0};
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 12; ++x)
      ASSERT_EQ(image_.pixel(x, y), ImageFile::kColours[src[y % 4]][src[x % 4]]) << x << "," << y;
  EXPECT_TRUE(Clear(13, 13));
}

TEST_F(D2CanvasTest, TextDrawsInTheRectangleAndKeepsItsColourOnTheBrush) {
  d2test::EnsureGuiApplication();
  Ready();
  void* format = canvas_.CreateTextFormat(24, L"DejaVu Sans");
  ASSERT_NE(format, nullptr);
  EXPECT_EQ(static_cast<IDWriteTextFormat*>(format)->GetFontWeight(), DWRITE_FONT_WEIGHT_NORMAL);
  EXPECT_EQ(static_cast<IDWriteTextFormat*>(format)->GetLocaleName(), "en-us");
  wchar_t text[] = L"Ink ink";
  EXPECT_EQ(canvas_.DrawTextW(text, format, RECT{20, 20, 180, 60}, 0x0000ff, AlignCenter), 0);
  EXPECT_EQ(canvas_.DrawTextW(nullptr, format, kFull, 0, AlignLeft), 1);
  EXPECT_EQ(canvas_.DrawRectangle(150, 150, 160, 160, 1, true), 0);  // still blue
  EXPECT_EQ(canvas_.EndDraw(), S_OK);
  static_cast<IDWriteTextFormat*>(format)->Release();
  int inside = 0, outside = 0;
  for (int y = 0; y < 140; ++y) {
    for (int x = 0; x < 200; ++x) {
      if (qAlpha(image_.pixel(x, y)) == 0) continue;
      EXPECT_EQ(qRed(image_.pixel(x, y)), 0);
      (x >= 20 && x < 180 && y >= 20 && y < 60 ? inside : outside)++;
    }
  }
  EXPECT_GT(inside, 50);
  EXPECT_EQ(outside, 0);
  EXPECT_EQ(image_.pixel(155, 155), qRgb(0, 0, 255));
}

TEST_F(D2CanvasTest, DpiScaleComesFromTheDesktopAndTranslateDpiKeepsValues) {
  for (auto [dpi, scale] : {std::pair{96.0, 1.0f}, std::pair{144.0, 1.5f}}) {
    platform::FakeDisplayInfo display(QRect(0, 0, 1920, 1080), dpi);
    d2d::UseDisplayInfo(&display);
    TestCanvas canvas;
    EXPECT_EQ(canvas.m_dpiScale, 0.0f);
    ASSERT_EQ(canvas.CreateD2dFactory(), S_OK);
    EXPECT_EQ(canvas.m_dpiScale, scale);
    EXPECT_EQ(canvas.TranslateDPI(12.5f), 12.5f);
    // The target works in 1/96 inch: a 10 x 10 square covers 15 x 15 pixels at 144 DPI.
    image_.fill(Qt::transparent);
    HDC dc = &image_;
    canvas.CreateDcRenderTarget(dc, kFull);
    canvas.CreateSolidColorBrush(D2D1::ColorF(0xff0000));
    canvas.BeginDraw();
    canvas.DrawRectangle(10, 10, 20, 20, 1, true);
    EXPECT_EQ(canvas.EndDraw(), S_OK);
    EXPECT_EQ(qAlpha(image_.pixel(static_cast<int>(10 * scale), static_cast<int>(10 * scale))), 255);
    EXPECT_EQ(qAlpha(image_.pixel(static_cast<int>(20 * scale), 15)), 0);
    EXPECT_EQ(qAlpha(image_.pixel(static_cast<int>(20 * scale) - 1, 15)), 255);
  }
  d2d::UseDisplayInfo(&display_);
}

TEST_F(D2CanvasTest, CopiesHoldTheirOwnReferences) {
  ImageFile file;
  Ready();
  canvas_.CreateWriteFactory();
  canvas_.CreateImageFactory();
  canvas_.DrawImage(file.path(), 0, 0, 0, 0);
  canvas_.CreateBitmapBrush();
  canvas_.EndDraw();
  const long live = D2DObject::LiveObjects();
  {
    CD2Canvas copy(canvas_);
    CD2Canvas assigned;
    assigned.CreateD2dFactory();  // replaced by the assignment
    assigned = canvas_;
    assigned = assigned;
    EXPECT_EQ(D2DObject::LiveObjects(), live);
    // The original lets go; the copies still draw.
    canvas_.ReleaseResource();
    EXPECT_EQ(D2DObject::LiveObjects(), live);
    image_.fill(Qt::transparent);
    EXPECT_EQ(copy.BeginDraw(), 0);
    EXPECT_EQ(copy.DrawRectangle(0, 0, 10, 10, 1, true), 0);
    EXPECT_EQ(copy.EndDraw(), S_OK);
    EXPECT_TRUE(Painted(5, 5));
    copy.ReleaseResource();
    EXPECT_EQ(D2DObject::LiveObjects(), live);
  }
  EXPECT_EQ(D2DObject::LiveObjects(), 0);
}

}  // namespace
