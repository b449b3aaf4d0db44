// d2canvas-demo: a window drawn through the canvas's window target: every primitive
// filled and outlined, text, an image, and an erase that paints a mirrored bitmap
// inside a curved shape.
//   d2canvas-demo [--screenshot FILE]   with --screenshot the window is read back from
//                                       the X server into FILE (PNG) and the demo ends.
//   d2canvas-demo --draw [--screenshot FILE]
//       a window to draw in with the mouse through the stroke drawer. Keys: 0 pencil,
//       1 pen, 2 brush, e eraser (a rectangle cursor), u undo the last stroke, r undo
//       the last erase run, c clear all; with --screenshot, p saves the window to
//       FILE-N.png (N = 1, 2, ...) and s saves it to FILE and ends the demo.
#include <xcb/xcb.h>

#include <QCommandLineParser>
#include <QDir>
#include <QExposeEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "d2canvas/canvas.h"
#include "d2canvas/stroke_draw.h"
#include "platform/qt/dpi_awareness.h"

namespace {

constexpr int kWidth = 720;
constexpr int kHeight = 420;

// The demo's canvas, with the factory in reach for the erase shape.
class DemoCanvas : public CD2Canvas {
 public:
  ID2D1Factory* factory() { return m_d2dFactory; }
};

// A small picture with a corner mark, so its mirrored copies are easy to see.
QString MakeTileImage(const QTemporaryDir& dir) {
  QImage image(48, 36, QImage::Format_ARGB32);
  QPainter p(&image);
  QLinearGradient g(0, 0, 48, 36);
  g.setColorAt(0, QColor(255, 200, 40));
  g.setColorAt(1, QColor(40, 140, 255));
  p.fillRect(image.rect(), g);
  p.setBrush(QColor(200, 30, 60));
  p.setPen(Qt::NoPen);
  p.drawEllipse(QRectF(4, 4, 14, 14));
  p.end();
  const QString path = dir.filePath("tile.png");
  image.save(path);
  return path;
}

class DemoWindow : public QWindow {
 public:
  explicit DemoWindow(QString image) : image_(std::move(image)) {
    resize(kWidth, kHeight);
    setTitle("d2canvas-demo");
  }
  bool drawn() const { return drawn_; }

 protected:
  void exposeEvent(QExposeEvent*) override {
    if (isExposed()) Render();
  }

 private:
  void Render() {
    const RECT rect{0, 0, kWidth, kHeight};
    if (!ready_) {
      if (FAILED(canvas_.CreateHwndRenderTarget(winId(), rect)) ||
          FAILED(canvas_.CreateSolidColorBrush(D2D1::ColorF(0x000000)))) {
        std::fprintf(stderr, "d2canvas-demo: no window target (error %d)\n",
                     canvas_.GetErrorCode());
        return;
      }
      ready_ = true;
    }
    canvas_.BeginDraw();
    canvas_.Clear(0xf4f4f0, 1.0f);
    void* label = canvas_.CreateTextFormat(14, L"DejaVu Sans");
    auto caption = [&](int x, int y, const wchar_t* text) {
      std::wstring copy(text);
      canvas_.DrawTextW(copy.data(), label, RECT{x, y, x + 160, y + 20}, 0x303030, AlignLeft);
    };
    auto colour = [&](unsigned rgb) { canvas_.CreateSolidColorBrush(D2D1::ColorF(rgb)); };

    // Row 1: the shapes filled.
    colour(0xd03030);
    canvas_.DrawRectangle(20, 40, 140, 120, 1, true);
    colour(0x30a050);
    canvas_.DrawRoundedRectangle(170, 40, 290, 120, 18, 18, 1, true);
    colour(0x3060d0);
    canvas_.DrawEllipse(380, 80, 60, 40, 1, true);
    // Row 2: outlined, with lines and curves.
    colour(0xd03030);
    canvas_.DrawRectangle(20, 170, 140, 250, 6, false);
    colour(0x30a050);
    canvas_.DrawRoundedRectangle(170, 170, 290, 250, 18, 18, 6, false);
    colour(0x3060d0);
    canvas_.DrawEllipse(380, 210, 60, 40, 6, false);
    colour(0x202020);
    canvas_.DrawLine(20, 290, 140, 330, 8);
    colour(0x9040c0);
    canvas_.DrawQuadraticBezier(170, 330, 230, 250, 290, 330, 5);
    canvas_.DrawQuadraticBeziers({{330, 290}, {430, 290}, {430, 340}}, 5);
    caption(20, 12, L"filled");
    caption(20, 142, L"outlined");
    caption(20, 345, L"line, curve, pieces");

    // An image, then the same image as the erase brush inside a curved shape.
    canvas_.DrawImage(image_.toStdWString().c_str(), 0, 0, 0, 0);  // current bitmap
    canvas_.CreateBitmapBrush();
    if (ID2D1Bitmap* bitmap = nullptr; SUCCEEDED(LoadBitmap(&bitmap))) {
      canvas_.DrawImage(bitmap, D2D1::RectF(480, 40, 576, 112));
      bitmap->Release();
    }
    caption(480, 12, L"image");
    ID2D1PathGeometry* blob = nullptr;
    canvas_.factory()->CreatePathGeometry(&blob);
    ID2D1GeometrySink* sink = nullptr;
    blob->Open(&sink);
    sink->SetFillMode(D2D1_FILL_MODE_WINDING);
    sink->BeginFigure({490, 180}, D2D1_FIGURE_BEGIN_FILLED);
    const D2D1_BEZIER_SEGMENT a{{560, 120}, {700, 170}, {690, 260}};
    const D2D1_BEZIER_SEGMENT b{{680, 360}, {520, 400}, {490, 300}};
    sink->AddBezier(&a);
    sink->AddBezier(&b);
    sink->EndFigure(D2D1_FIGURE_END_CLOSED);
    sink->Close();
    sink->Release();
    canvas_.EraseGeometry(blob);
    blob->Release();
    caption(480, 142, L"erase, mirrored");
    static_cast<IDWriteTextFormat*>(label)->Release();

    const long hr = canvas_.EndDraw();
    if (hr == D2DERR_RECREATE_TARGET) ready_ = false;
    drawn_ = SUCCEEDED(hr);
  }

  // The image once more, as a bitmap of its own at double size.
  HRESULT LoadBitmap(ID2D1Bitmap** out) {
    IWICImagingFactory* imaging = nullptr;
    CreateImagingFactory(&imaging);
    IWICBitmap* decoded = nullptr;
    HRESULT hr = imaging->CreateBitmapFromFile(image_.toStdWString().c_str(), 96, 72, &decoded);
    imaging->Release();
    if (FAILED(hr)) return hr;
    *out = new ID2D1Bitmap(decoded->Image());
    decoded->Release();
    return S_OK;
  }

  QString image_;
  DemoCanvas canvas_;
  bool ready_ = false;
  bool drawn_ = false;
};

// The window's pixels as the X server shows them.
bool SaveWindow(WId window, const QString& file) {
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(c)) return false;
  xcb_get_image_reply_t* reply = xcb_get_image_reply(
      c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, static_cast<xcb_window_t>(window), 0, 0,
                       kWidth, kHeight, ~0u),
      nullptr);
  bool saved = false;
  if (reply && xcb_get_image_data_length(reply) >= kWidth * kHeight * 4) {
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    std::memcpy(image.bits(), xcb_get_image_data(reply), kWidth * kHeight * 4);
    saved = image.save(file);
  }
  std::free(reply);
  xcb_disconnect(c);
  return saved;
}

// Drawing with the mouse: press, move and release make a stroke of the current pen, or
// an erase run in eraser mode.
class DrawWindow : public QWindow {
 public:
  DrawWindow(QString cursorImage, QString screenshot)
      : cursor_(std::move(cursorImage)), screenshot_(std::move(screenshot)) {
    resize(kWidth, kHeight);
    setTitle("d2canvas-demo draw");
    SelectPen(PenPen);
  }
  ~DrawWindow() override { draw_.ClearAllStroke(); }

 protected:
  void exposeEvent(QExposeEvent*) override {
    if (!isExposed() || !Ready()) return;
    Frame([&] {
      draw_.ClearStroke();
      draw_.DrawHistoryGeometry();
    });
  }
  void mousePressEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton) Step(e->pos(), false);
  }
  void mouseMoveEvent(QMouseEvent* e) override {
    if (e->buttons() & Qt::LeftButton) Step(e->pos(), false);
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton) Step(e->pos(), true);
  }
  void keyPressEvent(QKeyEvent* e) override {
    const QString key = e->text();
    if (key == "0") SelectPen(PenPencil);
    if (key == "1") SelectPen(PenPen);
    if (key == "2") SelectPen(PenMao);
    if (key == "e") erasing_ = true;
    if (key == "u" || key == "r") Frame([&] { draw_.UndoStroke(key == "r"); });
    if (key == "c") Frame([&] { draw_.ClearAllStroke(); });
    if (screenshot_.isEmpty()) return;
    if (key == "p") {
      const QString file = screenshot_ + "-" + QString::number(++shots_) + ".png";
      if (!SaveWindow(winId(), file)) std::fprintf(stderr, "d2canvas-demo: no screenshot\n");
    }
    if (key == "s") QCoreApplication::exit(SaveWindow(winId(), screenshot_) ? 0 : 1);
  }

 private:
  bool Ready() {
    if (ready_) return true;
    if (FAILED(draw_.CreateHwndRenderTarget(winId(), RECT{0, 0, kWidth, kHeight})) ||
        draw_.CreateSolidColorBrush(0x000000ul) != 0) {
      std::fprintf(stderr, "d2canvas-demo: no window target (error %d)\n", draw_.GetErrorCode());
      return false;
    }
    draw_.SetBgColorA(0xfbfbf7, 255);
    draw_.SetErase(30, 30, cursor_.toStdWString().c_str());
    ready_ = true;
    return true;
  }
  template <typename F>
  void Frame(F paint) {
    if (!Ready()) return;
    draw_.BeginDraw();
    paint();
    if (draw_.EndDraw() == D2DERR_RECREATE_TARGET) ready_ = false;
  }
  void SelectPen(PenType type) {
    static const unsigned long kColours[] = {0xc83232, 0x208040, 0x2848c0};
    static const float kWidths[] = {6, 12, 22};
    erasing_ = false;
    draw_.SetPen(type, kWidths[type]);
    draw_.SetColor(kColours[type]);
  }
  void Step(const QPoint& at, bool end) {
    const POINT p{at.x(), at.y()};
    Frame([&] {
      if (erasing_) {
        draw_.EraseStrokeEx(p, end);
      } else {
        draw_.DrawStroke(p, end);
      }
    });
  }

  QString cursor_;
  QString screenshot_;
  CStrokeDraw draw_;
  bool ready_ = false;
  bool erasing_ = false;
  int shots_ = 0;
};

// The eraser's cursor: an outlined square.
QString MakeCursorImage(const QTemporaryDir& dir) {
  QImage image(30, 30, QImage::Format_ARGB32);
  image.fill(QColor(255, 255, 255, 200));
  QPainter p(&image);
  p.setPen(QPen(QColor(90, 90, 90), 2));
  p.drawRect(QRectF(1, 1, 28, 28));
  p.end();
  const QString path = dir.filePath("eraser.png");
  image.save(path);
  return path;
}

int RunDrawing(QGuiApplication& app, const QString& screenshot) {
  // Every motion makes a point: the pen's width follows the distance between its
  // points, so motions that arrive together (a busy moment) joined into one would
  // draw a thinner stroke than the same hand moving at the same pace.
  QCoreApplication::setAttribute(Qt::AA_CompressHighFrequencyEvents, false);
  QTemporaryDir dir;
  DrawWindow window(MakeCursorImage(dir), screenshot);
  window.show();
  return app.exec();
}

}  // namespace

int main(int argc, char** argv) {
  platform::make_dpi_aware();  // strokes in the screen's pixels, whatever the desktop scales
  QGuiApplication app(argc, argv);
  QCommandLineParser parser;
  parser.addHelpOption();
  QCommandLineOption screenshot("screenshot", "Save the window to FILE and quit.", "FILE");
  parser.addOption(screenshot);
  QCommandLineOption drawing("draw", "Draw with the mouse through the stroke drawer.");
  parser.addOption(drawing);
  parser.process(app);
  if (parser.isSet(drawing)) return RunDrawing(app, parser.value(screenshot));

  QTemporaryDir dir;
  DemoWindow window(MakeTileImage(dir));
  window.show();
  if (parser.isSet(screenshot)) {
    const QString file = parser.value(screenshot);
    auto* poll = new QTimer(&app);
    int waited = 0;
    QObject::connect(poll, &QTimer::timeout, [&, poll] {
      waited += 100;
      if (!window.drawn() && waited < 10000) return;
      poll->stop();
      const bool ok = window.drawn() && SaveWindow(window.winId(), file);
      if (!ok) std::fprintf(stderr, "d2canvas-demo: no screenshot\n");
      app.exit(ok ? 0 : 1);
    });
    poll->start(100);
  }
  return app.exec();
}
