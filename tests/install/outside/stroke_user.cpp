// A program outside the suite that draws with the installed stroke library, built
// against the installed tree alone (include/d2canvas/, lib/libd2canvas.so):
//
//   stroke_user OUTPUT.png
//
// On a transparent 200x100 image it draws a red pen stroke of width 10 from (20, 50)
// to (180, 50), then erases a run straight down through x = 100 with a 20x40 eraser,
// and writes the image. Exit status 0 when every call succeeded.
#include <d2canvas/stroke_draw.h>

#include <QImage>
#include <cstdio>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: stroke_user OUTPUT.png\n");
    return 2;
  }
  QImage image(200, 100, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  HDC dc = &image;
  CStrokeDraw draw(PenPen);
  long failed = draw.CreateDcRenderTarget(dc, RECT{0, 0, 200, 100});
  failed |= draw.CreateSolidColorBrush(0xff0000ul);
  draw.SetPen(PenPen, 10);
  draw.SetColor(0xff0000ul);
  failed |= draw.BeginDraw();

  std::vector<POINT> stroke;
  for (int x = 20; x <= 180; x += 20) stroke.push_back(POINT{x, 50});
  failed |= draw.DrawStroke(stroke, true);
  draw.SetEraseSize(20, 40);
  for (int y = 0; y < 100; y += 10) failed |= draw.EraseStrokeEx(POINT{100, y}, false);
  failed |= draw.EraseStrokeEx(POINT{100, 100}, true);

  failed |= draw.EndDraw();
  const bool saved = image.save(argv[1], "PNG");
  draw.ClearAllStroke();
  if (!saved) std::fprintf(stderr, "stroke_user: cannot write %s\n", argv[1]);
  if (failed) std::fprintf(stderr, "stroke_user: a call failed\n");
  return saved && !failed ? 0 : 1;
}
