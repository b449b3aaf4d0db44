// d2canvas-replay turns a point file into a PNG without a display.
#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

int RunReplay(const std::string& input, const std::string& output) {
  const std::string cmd = std::string(D2CANVAS_REPLAY) + " '" + input + "' '" + output + "' 2>/dev/null";
  const int status = std::system(cmd.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Write(const QTemporaryDir& dir, const std::string& name, const std::string& text) {
  const std::string path = dir.filePath(QString::fromStdString(name)).toStdString();
  std::ofstream(path) << text;
  return path;
}

TEST(Replay, DrawsEachPenIntoAPng) {
  QTemporaryDir dir;
  const std::string input = Write(dir, "strokes.txt",
                                  "size 300 200\n"
                                  "background ffffff\n"
                                  "pen 0 8 ff0000  # pencil\n"
                                  "p 20 40\np 140 40\np 280 40\nend\n"
                                  "pen 1 10 00ff00\n"
                                  "p 20 100\np 150 100\np 280 100\nend\n"
                                  "pen 2 12 0000ff\n"
                                  "p 20 160\np 60 160\np 100 160\np 140 160\np 180 160\n"
                                  "p 220 160\np 260 160\n"
                                  "end\n");
  const std::string png = dir.filePath("out.png").toStdString();
  ASSERT_EQ(RunReplay(input, png), 0);
  QImage img(QString::fromStdString(png));
  ASSERT_EQ(img.size(), QSize(300, 200));
  // A DC surface clears to transparent; the strokes are opaque in their colours.
  EXPECT_EQ(qAlpha(img.pixel(150, 70)), 0);
  EXPECT_EQ(img.pixel(140, 40) & 0xffffff, 0xff0000u);
  EXPECT_EQ(img.pixel(150, 100) & 0xffffff, 0x00ff00u);
  EXPECT_EQ(img.pixel(60, 160) & 0xffffff, 0x0000ffu);
  EXPECT_EQ(img.pixel(22, 160) & 0xffffff, 0x0000ffu);  // the brush keeps its start
}

TEST(Replay, ErasesAndUndoes) {
  QTemporaryDir dir;
  const std::string input = Write(dir, "erase.txt",
                                  "size 200 200\n"
                                  "pen 0 10 000000\n"
                                  "p 20 50\np 100 50\np 180 50\nend\n"
                                  "p 20 150\np 100 150\np 180 150\nend\n"
                                  "eraser 20 20\n"
                                  "e 60 10\ne 60 100\neend 60 190\n"
                                  "e 140 10\ne 140 100\neend 140 190\n"
                                  "undo erase\n"
                                  "undo draw\n");
  const std::string png = dir.filePath("out.png").toStdString();
  ASSERT_EQ(RunReplay(input, png), 0);
  QImage img(QString::fromStdString(png));
  EXPECT_EQ(qAlpha(img.pixel(60, 50)), 0);     // erased by the first run
  EXPECT_EQ(qAlpha(img.pixel(140, 50)), 255);  // the second run was undone
  EXPECT_EQ(qAlpha(img.pixel(100, 50)), 255);
  EXPECT_EQ(qAlpha(img.pixel(100, 150)), 0);   // the second stroke was undone
}

TEST(Replay, RefusesBadInput) {
  QTemporaryDir dir;
  const std::string png = dir.filePath("out.png").toStdString();
  for (const char* text : {"pen 1\n", "wobble 3\n", "p 1\n", "size 0 10\n", "pen 1 5 zz\n",
                           "undo all\n", "eraser 0 5\n", "e 1\n"}) {
    EXPECT_EQ(RunReplay(Write(dir, "bad.txt", text), png), 1) << text;
  }
  EXPECT_EQ(RunReplay(dir.filePath("missing.txt").toStdString(), png), 1);
}

}  // namespace
