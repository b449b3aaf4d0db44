// The drawing layer on its own: geometries and their sink, bounds, boolean operations
// against the raster oracle, stroking (caps and miters), bitmap brushes, images.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <memory>

#include "d2canvas/d2d/boolean_ops.h"
#include "d2canvas/d2d/d2d.h"
#include "d2canvas/tests/raster_oracle.h"

namespace {

// Every test ends with every object it made released.
class D2LayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(D2DObject::LiveObjects(), 0);
    ASSERT_EQ(D2D1CreateFactory(D2D1_FACTORY_TYPE_MULTI_THREADED, &factory_), S_OK);
  }
  void TearDown() override {
    SafeRelease(&factory_);
    EXPECT_EQ(D2DObject::LiveObjects(), 0);
  }

  ID2D1PathGeometry* Polyline(std::initializer_list<D2D1_POINT_2F> points, D2D1_FIGURE_END end) {
    ID2D1PathGeometry* path = nullptr;
    factory_->CreatePathGeometry(&path);
    ID2D1GeometrySink* sink = nullptr;
    path->Open(&sink);
    sink->SetFillMode(D2D1_FILL_MODE_WINDING);
    auto it = points.begin();
    sink->BeginFigure(*it, D2D1_FIGURE_BEGIN_FILLED);
    for (++it; it != points.end(); ++it) sink->AddLine(*it);
    sink->EndFigure(end);
    EXPECT_EQ(sink->Close(), S_OK);
    sink->Release();
    return path;
  }

  ID2D1Factory* factory_ = nullptr;
};

// A DC target over an image of its own, in one frame while the object lives.
struct Surface {
  explicit Surface(ID2D1Factory* factory, int w = 200, int h = 200)
      : image(w, h, QImage::Format_ARGB32_Premultiplied) {
    image.fill(Qt::transparent);
    factory->CreateDCRenderTarget(96.0f, &target);
    const RECT r{0, 0, w, h};
    target->BindDC(&image, &r);
    target->CreateSolidColorBrush(D2D1::ColorF(0xff0000), &red);
    target->BeginDraw();
  }
  ~Surface() {
    if (target) finish();
    SafeRelease(&red);
  }
  HRESULT finish() {
    const HRESULT hr = target->EndDraw();
    SafeRelease(&target);
    return hr;
  }
  bool painted(int x, int y) const { return qAlpha(image.pixel(x, y)) > 200; }
  bool clear(int x, int y) const { return qAlpha(image.pixel(x, y)) == 0; }

  QImage image;
  ID2D1DCRenderTarget* target = nullptr;
  ID2D1SolidColorBrush* red = nullptr;
};

TEST_F(D2LayerTest, SinkBuildsFiguresOnceAndOpenFiguresFillAsClosed) {
  ID2D1PathGeometry* path = Polyline({{10, 10}, {90, 10}, {90, 90}}, D2D1_FIGURE_END_OPEN);
  std::uint32_t figures = 0, segments = 0;
  EXPECT_EQ(path->GetFigureCount(&figures), S_OK);
  EXPECT_EQ(path->GetSegmentCount(&segments), S_OK);
  EXPECT_EQ(figures, 1u);
  EXPECT_EQ(segments, 2u);
  ID2D1GeometrySink* again = nullptr;
  EXPECT_EQ(path->Open(&again), D2DERR_WRONG_STATE);
  EXPECT_EQ(again, nullptr);

  bool inside = false;
  path->FillContainsPoint({70, 30}, nullptr, 0.25f, &inside);
  EXPECT_TRUE(inside);

  {
    Surface s(factory_);
    s.target->FillGeometry(path, s.red);
    EXPECT_EQ(s.finish(), S_OK);
    EXPECT_TRUE(s.painted(70, 30));
    EXPECT_TRUE(s.clear(30, 70));
  }
  {
    // Outlined, the open figure has no closing edge from (90, 90) back to (10, 10).
    Surface s(factory_);
    s.target->DrawGeometry(path, s.red, 4.0f);
    EXPECT_EQ(s.finish(), S_OK);
    EXPECT_TRUE(s.painted(50, 10));
    EXPECT_TRUE(s.painted(90, 50));
    EXPECT_TRUE(s.clear(50, 50));
  }
  path->Release();
}

TEST_F(D2LayerTest, SinkClosesOnceAndPathIsEmptyUntilClosed) {
  ID2D1PathGeometry* path = nullptr;
  factory_->CreatePathGeometry(&path);
  std::uint32_t count = 0;
  EXPECT_EQ(path->GetFigureCount(&count), D2DERR_WRONG_STATE);
  ID2D1GeometrySink* sink = nullptr;
  ASSERT_EQ(path->Open(&sink), S_OK);
  sink->BeginFigure({0, 0}, D2D1_FIGURE_BEGIN_FILLED);
  sink->AddLine({10, 0});
  EXPECT_TRUE(path->Path().isEmpty());
  sink->EndFigure(D2D1_FIGURE_END_CLOSED);
  EXPECT_EQ(sink->Close(), S_OK);
  EXPECT_EQ(sink->Close(), D2DERR_WRONG_STATE);
  sink->Release();
  EXPECT_FALSE(path->Path().isEmpty());
  path->Release();
}

TEST_F(D2LayerTest, BoundsFollowTheCurveAndWidenedBoundsTheOutline) {
  // Quadratic from (0, 0) with control (50, 100) to (100, 0): its lowest point is y 50.
  ID2D1PathGeometry* curve = nullptr;
  factory_->CreatePathGeometry(&curve);
  ID2D1GeometrySink* sink = nullptr;
  curve->Open(&sink);
  sink->BeginFigure({0, 0}, D2D1_FIGURE_BEGIN_FILLED);
  const D2D1_QUADRATIC_BEZIER_SEGMENT q{{50, 100}, {100, 0}};
  sink->AddQuadraticBezier(&q);
  sink->EndFigure(D2D1_FIGURE_END_OPEN);
  sink->Close();
  sink->Release();
  ID2D1PathGeometry* line = Polyline({{10, 10}, {110, 10}}, D2D1_FIGURE_END_OPEN);
  // A right-angled corner: the miter reaches the corner of the widened square.
  ID2D1PathGeometry* corner = Polyline({{10, 10}, {110, 10}, {110, 110}}, D2D1_FIGURE_END_OPEN);
  ID2D1EllipseGeometry* ellipse = nullptr;
  factory_->CreateEllipseGeometry(D2D1::Ellipse({50, 50}, 20, 10), &ellipse);
  ID2D1RectangleGeometry* rect = nullptr;
  factory_->CreateRectangleGeometry(D2D1::RectF(10, 20, 30, 60), &rect);

  struct Case {
    const char* name;
    ID2D1Geometry* geometry;
    float width;  // 0: plain bounds
    D2D1_RECT_F expected;
  };
  const Case cases[] = {
      {"curve", curve, 0, {0, 0, 100, 50}},
      // The flat caps stand across the end tangents (1, 2) and (1, -2).
      {"curve widened", curve, 10, {-4.47f, -2.24f, 104.47f, 55}},
      {"line widened, flat caps", line, 10, {10, 5, 110, 15}},
      {"corner widened, miter", corner, 10, {10, 5, 115, 110}},
      {"ellipse widened", ellipse, 10, {25, 35, 75, 65}},
      {"rectangle", rect, 0, {10, 20, 30, 60}},
      {"rectangle widened", rect, 4, {8, 18, 32, 62}},
  };
  for (const Case& c : cases) {
    D2D1_RECT_F b{};
    if (c.width > 0) {
      ASSERT_EQ(c.geometry->GetWidenedBounds(c.width, nullptr, nullptr, 0.25f, &b), S_OK);
    } else {
      ASSERT_EQ(c.geometry->GetBounds(nullptr, &b), S_OK);
    }
    EXPECT_NEAR(b.left, c.expected.left, 1.0) << c.name;
    EXPECT_NEAR(b.top, c.expected.top, 1.0) << c.name;
    EXPECT_NEAR(b.right, c.expected.right, 1.0) << c.name;
    EXPECT_NEAR(b.bottom, c.expected.bottom, 1.0) << c.name;
  }
  const D2D1_MATRIX_3X2_F shift = D2D1::TranslationMatrix(5, -5);
  D2D1_RECT_F b{};
  rect->GetBounds(&shift, &b);
  EXPECT_FLOAT_EQ(b.left, 15);
  EXPECT_FLOAT_EQ(b.top, 15);

  for (ID2D1Geometry* g : {static_cast<ID2D1Geometry*>(curve), static_cast<ID2D1Geometry*>(line),
                           static_cast<ID2D1Geometry*>(corner),
                           static_cast<ID2D1Geometry*>(ellipse),
                           static_cast<ID2D1Geometry*>(rect)}) {
    g->Release();
  }
}

TEST_F(D2LayerTest, GroupsAndTransformsHoldTheirSources) {
  ID2D1EllipseGeometry* left = nullptr;
  ID2D1RectangleGeometry* right = nullptr;
  factory_->CreateEllipseGeometry(D2D1::Ellipse({50, 50}, 20, 20), &left);
  factory_->CreateRectangleGeometry(D2D1::RectF(100, 30, 140, 70), &right);
  ID2D1Geometry* parts[] = {left, right};
  ID2D1GeometryGroup* group = nullptr;
  ASSERT_EQ(factory_->CreateGeometryGroup(D2D1_FILL_MODE_WINDING, parts, 2, &group), S_OK);
  left->Release();
  right->Release();
  ID2D1TransformedGeometry* moved = nullptr;
  ASSERT_EQ(factory_->CreateTransformedGeometry(group, D2D1::TranslationMatrix(0, 100), &moved),
            S_OK);
  group->Release();
  EXPECT_EQ(D2DObject::LiveObjects(), 5);  // factory, moved, group, two shapes

  Surface s(factory_);
  s.target->FillGeometry(moved, s.red);
  EXPECT_EQ(s.finish(), S_OK);
  EXPECT_TRUE(s.painted(50, 150));
  EXPECT_TRUE(s.painted(120, 150));
  EXPECT_TRUE(s.clear(50, 50));
  EXPECT_TRUE(s.clear(80, 150));
  moved->Release();
}

TEST_F(D2LayerTest, OverlappingFiguresOfAWindingGroupStayFilled) {
  // Two rectangles, the second drawn against the first: winding keeps the overlap
  // (counts +1 and +1) and alternate makes it a hole.
  ID2D1RectangleGeometry* a = nullptr;
  ID2D1RectangleGeometry* b = nullptr;
  factory_->CreateRectangleGeometry(D2D1::RectF(20, 20, 120, 120), &a);
  factory_->CreateRectangleGeometry(D2D1::RectF(70, 70, 170, 170), &b);
  ID2D1Geometry* parts[] = {a, b};
  for (auto [mode, overlapFilled] :
       {std::pair{D2D1_FILL_MODE_WINDING, true}, std::pair{D2D1_FILL_MODE_ALTERNATE, false}}) {
    ID2D1GeometryGroup* group = nullptr;
    factory_->CreateGeometryGroup(mode, parts, 2, &group);
    Surface s(factory_);
    s.target->FillGeometry(group, s.red);
    s.finish();
    EXPECT_EQ(s.painted(95, 95), overlapFilled) << mode;
    EXPECT_TRUE(s.painted(40, 40));
    group->Release();
  }
  a->Release();
  b->Release();
}

// Combining random curved figures agrees with combining their raster masks.
class D2CombineOracleTest : public D2LayerTest,
                          public ::testing::WithParamInterface<d2d::BooleanBackend> {};

TEST_P(D2CombineOracleTest, RandomCurvedPathsAgreeWithMasks) {
  const d2d::BooleanBackend backend = GetParam();
  const QSize size(200, 200);
  std::mt19937 rng(20261212);
  for (int round = 0; round < 24; ++round) {
    const bool crossing = round % 2 == 0;
    const QPainterPath pa = d2test::RandomCurvedPath(rng, QRectF(10, 10, 150, 150), 6, crossing);
    const QPainterPath pb = d2test::RandomCurvedPath(rng, QRectF(40, 40, 150, 150), 6, crossing);
    ID2D1PathGeometry* a = d2test::GeometryFromPath(factory_, pa);
    ID2D1PathGeometry* b = d2test::GeometryFromPath(factory_, pb);
    for (D2D1_COMBINE_MODE mode : {D2D1_COMBINE_MODE_UNION, D2D1_COMBINE_MODE_EXCLUDE,
                                   D2D1_COMBINE_MODE_INTERSECT, D2D1_COMBINE_MODE_XOR}) {
      d2d::SetBooleanBackend(backend);
      ID2D1PathGeometry* out = nullptr;
      factory_->CreatePathGeometry(&out);
      ID2D1GeometrySink* sink = nullptr;
      out->Open(&sink);
      ASSERT_EQ(a->CombineWithGeometry(b, mode, nullptr, 0.25f, sink), S_OK);
      ASSERT_EQ(sink->Close(), S_OK);
      sink->Release();
      const QImage expected = d2test::CombineMasks(d2test::Mask(a, size), d2test::Mask(b, size), mode);
      const d2test::MaskComparison cmp = d2test::CompareMasks(expected, d2test::Mask(out, size));
      EXPECT_TRUE(cmp.agree()) << "round " << round << " mode " << mode << ": " << cmp.describe();
      out->Release();
    }
    a->Release();
    b->Release();
  }
  d2d::SetBooleanBackend(d2d::BooleanBackend::Clipper);
}

INSTANTIATE_TEST_SUITE_P(Backends, D2CombineOracleTest,
                         ::testing::Values(d2d::BooleanBackend::Clipper,
                                           d2d::BooleanBackend::PainterPath),
                         [](const auto& info) {
                           return info.param == d2d::BooleanBackend::Clipper ? "Clipper"
                                                                             : "PainterPath";
                         });

TEST_F(D2LayerTest, ExcludedHoleSurvivesFurtherCombination) {
  // A disc with a hole cut out, then united with a far shape: the hole stays a hole
  // under winding fill.
  ID2D1EllipseGeometry* disc = nullptr;
  ID2D1EllipseGeometry* hole = nullptr;
  ID2D1RectangleGeometry* far = nullptr;
  factory_->CreateEllipseGeometry(D2D1::Ellipse({80, 80}, 60, 60), &disc);
  factory_->CreateEllipseGeometry(D2D1::Ellipse({80, 80}, 20, 20), &hole);
  factory_->CreateRectangleGeometry(D2D1::RectF(160, 160, 190, 190), &far);
  auto combine = [&](ID2D1Geometry* a, ID2D1Geometry* b, D2D1_COMBINE_MODE mode) {
    ID2D1PathGeometry* out = nullptr;
    factory_->CreatePathGeometry(&out);
    ID2D1GeometrySink* sink = nullptr;
    out->Open(&sink);
    a->CombineWithGeometry(b, mode, nullptr, 0.25f, sink);
    sink->Close();
    sink->Release();
    return out;
  };
  ID2D1PathGeometry* ring = combine(disc, hole, D2D1_COMBINE_MODE_EXCLUDE);
  ID2D1PathGeometry* both = combine(ring, far, D2D1_COMBINE_MODE_UNION);
  for (ID2D1Geometry* g : {static_cast<ID2D1Geometry*>(ring), static_cast<ID2D1Geometry*>(both)}) {
    bool in = true;
    g->FillContainsPoint({80, 80}, nullptr, 0.25f, &in);
    EXPECT_FALSE(in);
    g->FillContainsPoint({80, 40}, nullptr, 0.25f, &in);
    EXPECT_TRUE(in);
  }
  bool in = false;
  both->FillContainsPoint({175, 175}, nullptr, 0.25f, &in);
  EXPECT_TRUE(in);
  for (ID2D1Geometry* g : {static_cast<ID2D1Geometry*>(disc), static_cast<ID2D1Geometry*>(hole),
                           static_cast<ID2D1Geometry*>(far), static_cast<ID2D1Geometry*>(ring),
                           static_cast<ID2D1Geometry*>(both)}) {
    g->Release();
  }
}

TEST_F(D2LayerTest, OutlinesHaveFlatCapsAndMitersClippedAtTenHalfWidths) {
  Surface s(factory_, 320, 200);
  // Flat caps: the line of width 10 ends where it ends.
  s.target->DrawLine({40, 30}, {160, 30}, s.red, 10.0f);
  // Width 10: a 20 degree corner's miter reaches 5 / sin(10 deg) = 28.8 px beyond the
  // vertex (below the limit; a bevel would reach 0.9 px); a 5 degree corner's would
  // reach 114.6 px and is clipped at 10 half widths, 50 px.
  auto vee = [&](float vx, float vy, float degrees) {
    const float a = degrees * static_cast<float>(M_PI) / 360.0f;
    ID2D1PathGeometry* path = Polyline({{vx + 150 * std::cos(a), vy - 150 * std::sin(a)},
                                        {vx, vy},
                                        {vx + 150 * std::cos(a), vy + 150 * std::sin(a)}},
                                       D2D1_FIGURE_END_OPEN);
    s.target->DrawGeometry(path, s.red, 10.0f);
    path->Release();
  };
  vee(150.5f, 90.5f, 20.0f);
  vee(150.5f, 150.5f, 5.0f);
  ASSERT_EQ(s.finish(), S_OK);
  EXPECT_TRUE(s.painted(42, 30));
  EXPECT_TRUE(s.painted(158, 33));
  EXPECT_TRUE(s.clear(37, 30));
  EXPECT_TRUE(s.clear(163, 30));
  EXPECT_TRUE(s.painted(150 - 15, 90));  // a miter, not a bevel
  EXPECT_TRUE(s.clear(150 - 32, 90));
  EXPECT_TRUE(s.painted(150 - 45, 150));  // clipped miter
  EXPECT_TRUE(s.clear(150 - 55, 150));
}

TEST_F(D2LayerTest, MirroredBitmapBrushRepeatsTheBitmapBesideItsReflections) {
  QImage tile(2, 2, QImage::Format_ARGB32_Premultiplied);
  const QRgb colours[2][2] = {{qRgb(255, 0, 0), qRgb(0, 255, 0)},
                              {qRgb(0, 0, 255), qRgb(255, 255, 255)}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x) tile.setPixel(x, y, colours[y][x]);
  ID2D1Bitmap* bitmap = new ID2D1Bitmap(tile);
  Surface s(factory_, 16, 16);
  ID2D1BitmapBrush* brush = nullptr;
  s.target->CreateBitmapBrush(bitmap, &brush);
  brush->SetExtendModeX(D2D1_EXTEND_MODE_MIRROR);
  brush->SetExtendModeY(D2D1_EXTEND_MODE_MIRROR);
  bitmap->Release();  // the brush keeps it
  s.target->FillRectangle(D2D1::RectF(0, 0, 12, 12), brush);
  s.finish();
  brush->Release();
  // Column and row of the source pixel repeat 0 1 1 0.
  const int src[4] = {0, 1, 1, 0};
  for (int y = 0; y < 12; ++y) {
    for (int x = 0; x < 12; ++x) {
      ASSERT_EQ(s.image.pixel(x, y), colours[src[y % 4]][src[x % 4]]) << x << "," << y;
    }
  }
  EXPECT_EQ(qAlpha(s.image.pixel(13, 13)), 0);
}

TEST_F(D2LayerTest, ImagingDecodesFrameZeroScaledOrAtItsOwnSize) {
  QTemporaryDir dir;
  const QString file = dir.filePath("tile.png");
  QImage source(30, 20, QImage::Format_ARGB32);
  source.fill(qRgba(0, 0, 255, 128));
  ASSERT_TRUE(source.save(file));
  QFile bad(dir.filePath("bad.png"));
  ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
  bad.write("not an image");
  bad.close();

  IWICImagingFactory* imaging = nullptr;
  ASSERT_EQ(CreateImagingFactory(&imaging), S_OK);
  struct Case {
    std::uint32_t w, h, expectW, expectH;
  };
  for (const Case& c : {Case{0, 0, 30, 20}, Case{60, 0, 30, 20}, Case{0, 7, 30, 20},
                        Case{45, 10, 45, 10}}) {
    IWICBitmap* bitmap = nullptr;
    ASSERT_EQ(imaging->CreateBitmapFromFile(file.toStdWString().c_str(), c.w, c.h, &bitmap), S_OK);
    std::uint32_t w = 0, h = 0;
    bitmap->GetSize(&w, &h);
    EXPECT_EQ(w, c.expectW);
    EXPECT_EQ(h, c.expectH);
    EXPECT_EQ(bitmap->Image().format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(bitmap->Image().pixel(1, 1), qPremultiply(qRgba(0, 0, 255, 128)));
    bitmap->Release();
  }
  IWICBitmap* none = nullptr;
  EXPECT_EQ(imaging->CreateBitmapFromFile(dir.filePath("missing.png").toStdWString().c_str(), 0,
                                          0, &none),
            E_FILE_NOT_FOUND);
  EXPECT_EQ(imaging->CreateBitmapFromFile(dir.filePath("bad.png").toStdWString().c_str(), 0, 0,
                                          &none),
            E_UNKNOWN_IMAGE_FORMAT);
  EXPECT_EQ(none, nullptr);
  imaging->Release();
}

TEST_F(D2LayerTest, FramesReportMisuse) {
  QImage image(20, 20, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  ID2D1DCRenderTarget* target = nullptr;
  factory_->CreateDCRenderTarget(96.0f, &target);
  ID2D1SolidColorBrush* brush = nullptr;
  target->CreateSolidColorBrush(D2D1::ColorF(0x00ff00), &brush);
  EXPECT_EQ(target->EndDraw(), D2DERR_WRONG_STATE);  // no frame
  target->BeginDraw();                               // not bound yet
  EXPECT_EQ(target->EndDraw(), D2DERR_WRONG_STATE);
  const RECT r{0, 0, 20, 20};
  ASSERT_EQ(target->BindDC(&image, &r), S_OK);
  target->FillRectangle(D2D1::RectF(0, 0, 20, 20), brush);  // outside a frame: dropped
  EXPECT_EQ(qAlpha(image.pixel(10, 10)), 0);
  target->BeginDraw();
  target->FillRectangle(D2D1::RectF(0, 0, 20, 20), brush);
  EXPECT_EQ(target->EndDraw(), S_OK);
  EXPECT_EQ(image.pixel(10, 10), qRgb(0, 255, 0));
  brush->Release();
  target->Release();
}

}  // namespace
