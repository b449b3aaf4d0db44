// Screenshot names and numbers, the picture's place on the whiteboard and what goes
// to the class.
#include <gtest/gtest.h>

#include <QSettings>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <cstdio>
#include <fstream>
#include <set>
#include <tuple>

#include "apps/spotlight/src/spotlight/actions/board_place.h"
#include "apps/spotlight/src/spotlight/actions/class_send.h"
#include "apps/spotlight/src/spotlight/actions/focus_actions.h"
#include "apps/spotlight/src/spotlight/actions/screenshot_name.h"
#include "apps/spotlight/tests/recording_bus.h"
#include "common/cm_string.h"
#include "testsupport/temp_home.h"

namespace spotlight {
namespace {

std::string readFileText(const std::string& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// "%08X-%04X-%04x-%02X%02X-%02X%02X%02X%02X%02X%02X": upper case but the third group.
bool isGuidText(const std::string& g) {
  if (g.size() != 36) return false;
  for (size_t i = 0; i < g.size(); ++i) {
    const char c = g[i];
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (c != '-') return false;
    } else if (!(c >= '0' && c <= '9') && !(i > 13 && i < 18 ? (c >= 'a' && c <= 'f') : (c >= 'A' && c <= 'F'))) {
      return false;
    }
  }
  return true;
}

TEST(SpotlightShots, NumbersDatesAndFilesThatExist) {
  const std::set<std::string> onDesktop = {"/d/截图030703.jpg", "/d/截图030704.jpg", "/d/截图030706.jpg"};
  const auto exists = [&](const std::string& p) { return onDesktop.count(p) > 0; };
  const struct {
    const char* today;
    ShotState kept;
    const char* path;
    ShotState next;
  } cases[] = {
      {"0307", {"0307", 1}, "/d/截图030701.jpg", {"0307", 2}},
      {"0307", {"0307", 9}, "/d/截图030709.jpg", {"0307", 10}},
      {"0307", {"0307", 10}, "/d/截图030710.jpg", {"0307", 11}},
      {"0307", {"0307", 123}, "/d/截图0307123.jpg", {"0307", 124}},
      // Names that exist are skipped, never overwritten.
      {"0307", {"0307", 3}, "/d/截图030705.jpg", {"0307", 6}},
      {"0307", {"0307", 6}, "/d/截图030707.jpg", {"0307", 8}},
      // A new day starts at 1; so does an unusable number.
      {"0308", {"0307", 12}, "/d/截图030801.jpg", {"0308", 2}},
      {"0307", {"0307", 0}, "/d/截图030701.jpg", {"0307", 2}},
      {"0307", {"", 5}, "/d/截图030701.jpg", {"0307", 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const ScreenshotName name = nextScreenshot("/d", c.today, c.kept, exists);
    EXPECT_EQ(name.path, c.path);
    EXPECT_EQ(name.next.date, c.next.date);
    EXPECT_EQ(name.next.index, c.next.index);
  }
}

TEST(SpotlightShots, RealFilesAreSkippedAndTheStateIsStoredBesideOtherKeys) {
  kbusd_test::TempHome home;
  const std::string desktop = home.path() + "/Desktop";
  ASSERT_EQ(system(("mkdir -p '" + desktop + "'").c_str()), 0);
  std::ofstream(desktop + "/截图121201.jpg") << "kept";
  const ScreenshotName name = nextScreenshot(desktop, "1212", ShotState{"1212", 1});
  EXPECT_EQ(name.path, desktop + "/截图121202.jpg");

  const std::string ini = home.path() + "/config.ini";
  std::ofstream(ini) << "[setting]\nisFirstRun=0\ndate=1211\nindex=7\n";
  ASSERT_TRUE(storeShotState(ini, name.next));
  QSettings read(QString::fromStdString(ini), QSettings::IniFormat);
  EXPECT_EQ(read.value("setting/date").toString(), "1212");
  EXPECT_EQ(read.value("setting/index").toString(), "3");
  EXPECT_EQ(read.value("setting/isFirstRun").toString(), "0");
}

TEST(SpotlightBoardPlace, CentredPositionInNinetySixDpiUnitsSizeInPixels) {
  const struct {
    int sw, sh, w, h;
    double dpiX, dpiY;
    BoardPlace place;
  } cases[] = {
      {1920, 1080, 300, 200, 144, 144, {540, 293, 300, 200}},
      {1920, 1080, 300, 200, 96, 96, {810, 440, 300, 200}},
      {1920, 1080, 301, 201, 96, 96, {810, 440, 301, 201}},  // integer halves
      {3840, 2160, 600, 400, 192, 192, {810, 440, 600, 400}},
      {1920, 1080, 300, 200, 144, 96, {810, 440, 300, 200}},  // unequal DPI: unchanged
      {1920, 1080, 300, 200, 120, 120, {648, 352, 300, 200}},
  };
  for (const auto& c : cases) {
    const BoardPlace p = boardPlace(c.sw, c.sh, c.w, c.h, c.dpiX, c.dpiY);
    EXPECT_EQ((std::vector<int>{p.left, p.top, p.width, p.height}),
              (std::vector<int>{c.place.left, c.place.top, c.place.width, c.place.height}))
        << c.dpiX << " " << c.w;
  }
  DpiPoint back{540, 293};
  scaleForDpi(back, 1, 144, 144);
  EXPECT_EQ(back.x, 810);
  EXPECT_EQ(back.y, 439);
}

using spotlight_test::RecordingBus;

TEST(SpotlightClassSend, EachKindSendsItsQuestionWithTheUuid) {
  const char* const wanted[] = {
      "question all /c.jpg ,\"uuid\":\"G\"",
      "question groups /c.jpg ,\"uuid\":\"G\"",
      "question quick /c.jpg ,\"uuid\":\"G\"",
      "question vote /c.jpg ,\"uuid\":\"G\"",
      "question draft /c.jpg ,\"draftActionType\":\"saveAnswerSheet\",\"uuid\":\"G\"",
      "share /c.jpg",
      "question discuss /c.jpg ,\"uuid\":\"G\"",
  };
  for (int kind = 0; kind <= 6; ++kind) {
    RecordingBus bus;
    EXPECT_TRUE(sendPictureToClass(bus, kind, "/c.jpg", "G"));
    EXPECT_EQ(bus.calls, std::vector<std::string>{wanted[kind]}) << kind;
  }
  RecordingBus bus;
  EXPECT_FALSE(sendPictureToClass(bus, 7, "/c.jpg", "G"));
  EXPECT_FALSE(sendPictureToClass(bus, -1, "/c.jpg", "G"));
  EXPECT_TRUE(bus.calls.empty());
}

TEST(SpotlightClassSend, GuidsAndWorkFileNames) {
  std::set<std::string> seen;
  for (int i = 0; i < 20; ++i) {
    const std::string g = newGuidText();
    EXPECT_TRUE(isGuidText(g)) << g;
    seen.insert(g);
  }
  EXPECT_EQ(seen.size(), 20u);
  EXPECT_EQ(cutFilePath("/opt/suite/bin", 4294967295u), "/opt/suite/bin//cache//focus_cut_4294967295.jpg");
  EXPECT_EQ(cutFilePath("C:\\suite\\bin", 12), "C:/suite/bin//cache//focus_cut_12.jpg");
}

// A program folder with a 400 x 300 capture: grey, a red block at (100, 50)-(300, 250).
class SpotlightActions : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = home.path() + "/bin";
    desktop = home.path() + "/Desktop";
    ASSERT_EQ(system(("mkdir -p '" + dir + "' '" + desktop + "'").c_str()), 0);
    cv::Mat capture(300, 400, CV_8UC3, cv::Scalar(128, 128, 128));
    cv::rectangle(capture, cv::Rect(100, 50, 200, 200), cv::Scalar(0, 0, 255), cv::FILLED);
    ASSERT_TRUE(cv::imwrite(captureFilePath(dir), capture));
  }
  static cv::Size sizeOf(const std::string& path) { return cv::imread(path).size(); }

  kbusd_test::TempHome home;
  std::string dir, desktop;
  RecordingBus bus;
  const FocusRect rect{100, 50, 250, 150};
};

TEST_F(SpotlightActions, InsertCutsIntoANewCacheFolderAndPlacesThePictureCentred) {
  const std::string path = insertPictureToBoard(bus, dir, rect, ScreenSize{1920, 1080, 144, 144}, 77);
  EXPECT_EQ(path, dir + "//cache//focus_cut_77.jpg");
  EXPECT_EQ(sizeOf(path), cv::Size(150, 100));
  const cv::Vec3b centre = cv::imread(path).at<cv::Vec3b>(50, 75);
  EXPECT_GT(centre[2], 200);  // red: inside the block
  EXPECT_LT(centre[0], 60);
  EXPECT_EQ(bus.calls, (std::vector<std::string>{"insert " + path + " 590,326 150x100", "directive 1324", "directive 1326"}));
}

TEST_F(SpotlightActions, AFailedCutSendsNoPictureButTheFlowGoesOn) {
  ASSERT_EQ(std::remove(captureFilePath(dir).c_str()), 0);
  EXPECT_EQ(insertPictureToBoard(bus, dir, rect, ScreenSize{1920, 1080, 96, 96}, 1), "");
  EXPECT_EQ(bus.calls, (std::vector<std::string>{"directive 1324", "directive 1326"}));

  RecordingBus classBus;
  EXPECT_FALSE(sendRectToClass(classBus, dir, rect, kSendDraft, 2));
  EXPECT_TRUE(classBus.calls.empty());
}

TEST_F(SpotlightActions, ADraftGoesToTheClassWithItsPictureAndANewUuid) {
  ASSERT_TRUE(sendRectToClass(bus, dir, rect, kSendDraft, 5));
  const std::string path = dir + "//cache//focus_cut_5.jpg";
  EXPECT_EQ(sizeOf(path), cv::Size(150, 100));
  ASSERT_EQ(bus.calls.size(), 1u);
  const std::string head = "question draft " + path + " ,\"draftActionType\":\"saveAnswerSheet\",\"uuid\":\"";
  const std::string& line = bus.calls[0];
  ASSERT_EQ(line.size(), head.size() + 36 + 1) << line;
  EXPECT_EQ(line.substr(0, head.size()), head);
  EXPECT_TRUE(isGuidText(line.substr(head.size(), 36))) << line;
  EXPECT_EQ(line.back(), '"');
}

TEST_F(SpotlightActions, DesktopSavesNumberOnSkipExistingFilesAndWriteNothingWhileZoomed) {
  const QImage capture(QString::fromStdString(captureFilePath(dir)));
  ShotState state{"1212", 9};
  std::ofstream(desktop + "/截图121210.jpg") << "someone else's";
  // Across the red block's top left corner, at (50, 50) in the cut.
  SavedScreenshot saved = saveRectToDesktop(capture, desktop, "1212", state, FocusRect{50, 0, 200, 100}, false);
  EXPECT_TRUE(saved.written);
  EXPECT_EQ(saved.path, desktop + "/截图121209.jpg");
  EXPECT_EQ(sizeOf(saved.path), cv::Size(150, 100));
  const cv::Mat picture = cv::imread(saved.path);
  for (const auto& [x, y, red] : {std::tuple{100, 75, true}, {25, 75, false}, {100, 25, false}, {25, 25, false}}) {
    const cv::Vec3b pixel = picture.at<cv::Vec3b>(y, x);
    EXPECT_EQ(pixel[2] > 200 && pixel[0] < 60, red) << x << "," << y;
  }

  saved = saveRectToDesktop(capture, desktop, "1212", state, rect, true);
  EXPECT_FALSE(saved.written);
  EXPECT_EQ(saved.path, desktop + "/截图121211.jpg");
  EXPECT_FALSE(std::ifstream(saved.path).good());
  EXPECT_EQ(state.index, 12);  // the number moved on all the same
  EXPECT_EQ(readFileText(desktop + "/截图121210.jpg"), "someone else's");

  saved = saveRectToDesktop(QImage(), desktop, "1213", state, rect, false);  // no capture
  EXPECT_FALSE(saved.written);
  EXPECT_EQ(saved.path, desktop + "/截图121301.jpg");
  EXPECT_EQ(state.date, "1213");
  EXPECT_EQ(state.index, 2);
}

}  // namespace
}  // namespace spotlight
