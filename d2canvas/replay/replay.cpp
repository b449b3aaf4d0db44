// d2canvas-replay: draws a recorded point file with the stroke drawer into a PNG, no
// display needed.
//
//   d2canvas-replay INPUT OUTPUT.png
//
// The input is text, one command a line ('#' starts a comment):
//   size W H                  the image (default 400 300; before any drawing)
//   background RRGGBB [A]     clear colour and alpha 0..255 (default ffffff 255)
//   pen TYPE WIDTH RRGGBB     pen type 0 pencil, 1 pen, 2 brush; width; colour
//   p X Y                     the next point of the current run (drawn at once)
//   end                       finishes the run's stroke
//   eraser W H                eraser rectangle size (default 20 20)
//   e X Y                     the next point of the current erase run
//   eend X Y                  the last point of the erase run, which records it
//   undo draw | undo erase    undoes the last stroke or the last recorded erase run
#include <QImage>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "d2canvas/stroke_draw.h"

namespace {

struct Replay {
  int width = 400;
  int height = 300;
  QImage image;
  CStrokeDraw draw;
  std::vector<POINT> run;
  bool started = false;

  bool Start() {
    image = QImage(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    HDC dc = &image;
    RECT rect{0, 0, width, height};
    if (FAILED(draw.CreateDcRenderTarget(dc, rect))) return false;
    if (draw.CreateSolidColorBrush(0x000000ul) != 0) return false;
    draw.BeginDraw();
    draw.SetEraseSize(20, 20);
    started = true;
    return true;
  }
};

bool Fail(int line, const std::string& why) {
  std::cerr << "line " << line << ": " << why << "\n";
  return false;
}

bool Play(std::istream& in, Replay& r) {
  unsigned long bg = 0xffffff;
  int bgAlpha = 255;
  std::string text;
  int line = 0;
  auto ensureStarted = [&]() {
    if (r.started) return true;
    if (!r.Start()) return false;
    r.draw.SetBgColorA(bg, bgAlpha);
    r.draw.ClearStroke();
    return true;
  };
  while (std::getline(in, text)) {
    ++line;
    const std::size_t hash = text.find('#');
    if (hash != std::string::npos) text.erase(hash);
    std::istringstream words(text);
    std::string cmd;
    if (!(words >> cmd)) continue;
    if (cmd == "size") {
      if (r.started) return Fail(line, "size after drawing started");
      if (!(words >> r.width >> r.height) || r.width <= 0 || r.height <= 0 || r.width > 16384 ||
          r.height > 16384)
        return Fail(line, "size needs a width and a height from 1 to 16384");
    } else if (cmd == "background") {
      std::string rgb;
      if (!(words >> rgb)) return Fail(line, "background needs RRGGBB");
      bg = std::stoul(rgb, nullptr, 16);
      if (!(words >> bgAlpha)) bgAlpha = 255;
      if (r.started) {
        r.draw.SetBgColorA(bg, bgAlpha);
        r.draw.ClearStroke();
        r.draw.DrawHistoryGeometry();
      }
    } else if (cmd == "pen") {
      int type = 0;
      float width = 0;
      std::string rgb;
      if (!(words >> type >> width >> rgb)) return Fail(line, "pen needs TYPE WIDTH RRGGBB");
      if (!ensureStarted()) return Fail(line, "cannot make the drawing surface");
      r.draw.SetPen(static_cast<PenType>(type), width);
      r.draw.SetColor(std::stoul(rgb, nullptr, 16));
    } else if (cmd == "p") {
      POINT p;
      if (!(words >> p.x >> p.y)) return Fail(line, "p needs X Y");
      if (!ensureStarted()) return Fail(line, "cannot make the drawing surface");
      r.run.push_back(p);
      r.draw.DrawStroke(r.run, false);
    } else if (cmd == "end") {
      if (!ensureStarted()) return Fail(line, "cannot make the drawing surface");
      r.draw.DrawStroke(r.run, true);
      r.run.clear();
    } else if (cmd == "eraser") {
      float w = 0, h = 0;
      if (!(words >> w >> h) || w <= 0 || h <= 0) return Fail(line, "eraser needs W H above 0");
      if (!ensureStarted()) return Fail(line, "cannot make the drawing surface");
      r.draw.SetEraseSize(w, h);
    } else if (cmd == "e" || cmd == "eend") {
      POINT p;
      if (!(words >> p.x >> p.y)) return Fail(line, cmd + " needs X Y");
      if (!ensureStarted()) return Fail(line, "cannot make the drawing surface");
      r.draw.EraseStrokeEx(p, cmd == "eend");
    } else if (cmd == "undo") {
      std::string what;
      if (!(words >> what) || (what != "draw" && what != "erase"))
        return Fail(line, "undo needs draw or erase");
      if (!ensureStarted()) return Fail(line, "cannot make the drawing surface");
      r.draw.UndoStroke(what == "erase");
    } else {
      return Fail(line, "unknown command '" + cmd + "'");
    }
  }
  if (!ensureStarted()) return Fail(line, "cannot make the drawing surface");
  if (!r.run.empty()) {
    r.draw.DrawStroke(r.run, true);  // an unfinished last run is finished
    r.run.clear();
  }
  // Show the finished strokes as saved.
  r.draw.ClearStroke();
  r.draw.DrawHistoryGeometry();
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: d2canvas-replay INPUT OUTPUT.png\n";
    return 2;
  }
  std::ifstream in(argv[1]);
  if (!in) {
    std::cerr << "cannot read " << argv[1] << "\n";
    return 1;
  }
  Replay r;
  bool ok = false;
  try {
    ok = Play(in, r);
  } catch (const std::exception& e) {  // a colour that is not hexadecimal
    std::cerr << "bad input: " << e.what() << "\n";
  }
  if (r.started) r.draw.EndDraw();
  r.draw.ClearAllStroke();
  if (!ok) return 1;
  if (!r.image.save(QString::fromLocal8Bit(argv[2]), "PNG")) {
    std::cerr << "cannot write " << argv[2] << "\n";
    return 1;
  }
  return 0;
}
