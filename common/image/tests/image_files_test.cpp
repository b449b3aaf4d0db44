#include "common/image/image_files.h"

#include <gtest/gtest.h>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include <fstream>
#include <iterator>

#include "common/tests/temp_dir.h"

namespace {

// A 64 x 48 picture with detail, so that JPEG quality changes the file size.
cv::Mat fixture() {
  cv::Mat m(48, 64, CV_8UC3);
  for (int y = 0; y < m.rows; ++y)
    for (int x = 0; x < m.cols; ++x)
      m.at<cv::Vec3b>(y, x) = cv::Vec3b(uchar(x * 4), uchar(y * 5), uchar((x * y) % 251));
  return m;
}

std::string contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class ImageFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(dir.path().empty());
    ASSERT_TRUE(cv::imwrite(source(), fixture()));
  }
  std::string source() const { return dir / "source.png"; }
  TempDir dir;
};

TEST_F(ImageFiles, CropClipsTheRectangleToThePicture) {
  struct Case {
    int left, top, right, bottom;
    int width, height;  // 0: nothing written
  };
  const Case cases[] = {
      {10, 5, 30, 25, 20, 20},       // inside
      {-10, -10, 20, 10, 20, 10},    // past the top-left corner
      {50, 40, 100, 100, 14, 8},     // past the bottom-right corner
      {-5, -5, 500, 500, 64, 48},    // larger than the picture
      {20, 20, 20, 30, 0, 0},        // empty
      {30, 10, 10, 20, 0, 0},        // reversed
      {70, 0, 90, 10, 0, 0},         // wholly outside
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.left << "," << c.top << "," << c.right << ","
                                    << c.bottom);
    const std::string target = dir / "crop.png";
    std::remove(target.c_str());
    const bool written = cm::cropImage(source(), target, c.left, c.top, c.right, c.bottom);
    const cv::Mat out = cv::imread(target);
    if (c.width == 0) {
      EXPECT_FALSE(written);
      EXPECT_TRUE(out.empty());
      continue;
    }
    ASSERT_TRUE(written);
    ASSERT_EQ(out.cols, c.width);
    ASSERT_EQ(out.rows, c.height);
    // The pixels are the source's own at the clipped origin.
    const cv::Mat src = fixture();
    const int x0 = std::max(c.left, 0), y0 = std::max(c.top, 0);
    EXPECT_EQ(cv::norm(out, src(cv::Rect(x0, y0, c.width, c.height)), cv::NORM_INF), 0);
  }
}

TEST_F(ImageFiles, EncoderParametersApplyOnlyAbovePixelSize) {
  const std::vector<int> low{cv::IMWRITE_JPEG_QUALITY, 10};
  const size_t pixelBytes = 64 * 48 * 3;
  ASSERT_TRUE(cm::cropImage(source(), dir / "plain.jpg", 0, 0, 64, 48));
  ASSERT_TRUE(cm::cropImage(source(), dir / "low.jpg", 0, 0, 64, 48, low, pixelBytes - 1));
  ASSERT_TRUE(cm::cropImage(source(), dir / "kept.jpg", 0, 0, 64, 48, low, pixelBytes));
  EXPECT_LT(contents(dir / "low.jpg").size(), contents(dir / "plain.jpg").size());
  EXPECT_EQ(contents(dir / "kept.jpg"), contents(dir / "plain.jpg"));
}

TEST_F(ImageFiles, FailuresWriteNothingAndLeaveTheTarget) {
  const std::string target = dir / "target.png";
  { std::ofstream(target) << "earlier"; }
  std::ofstream(dir / "junk.png") << "not a picture";
  EXPECT_FALSE(cm::cropImage(dir / "missing.png", target, 0, 0, 10, 10));
  EXPECT_FALSE(cm::cropImage(dir / "junk.png", target, 0, 0, 10, 10));
  EXPECT_FALSE(cm::cropImage(source(), target, 5, 5, 5, 5));
  EXPECT_FALSE(cm::scaleImage(dir / "missing.png", target, 10, 10));
  EXPECT_FALSE(cm::scaleImage(source(), target, 0, 10));
  EXPECT_FALSE(cm::scaleImage(source(), target, 10, -1));
  EXPECT_EQ(contents(target), "earlier");
  // An unknown format or a folder that does not exist: false, no exception.
  EXPECT_FALSE(cm::cropImage(source(), dir / "out.unknownformat", 0, 0, 10, 10));
  EXPECT_FALSE(cm::cropImage(source(), dir / "out", 0, 0, 10, 10));
  EXPECT_FALSE(cm::cropImage(source(), dir / "no/such/dir/out.png", 0, 0, 10, 10));
  EXPECT_FALSE(cm::scaleImage(source(), dir / "no/such/dir/out.png", 10, 10));
  EXPECT_FALSE(cm::scaleImage(source(), dir / "out.unknownformat", 10, 10));
}

TEST_F(ImageFiles, ScaleWritesTheRequestedSize) {
  const cv::Size sizes[] = {{32, 24}, {128, 96}, {7, 50}};
  for (const cv::Size& s : sizes) {
    const std::string target = dir / "scaled.png";
    ASSERT_TRUE(cm::scaleImage(source(), target, s.width, s.height));
    const cv::Mat out = cv::imread(target);
    EXPECT_EQ(out.size(), s);
  }
  // Area interpolation averages: halving a 2x2 checker gives its mean grey.
  cv::Mat checker(2, 2, CV_8UC1);
  checker.at<uchar>(0, 0) = checker.at<uchar>(1, 1) = 0;
  checker.at<uchar>(0, 1) = checker.at<uchar>(1, 0) = 200;
  ASSERT_TRUE(cv::imwrite(dir / "checker.png", checker));
  ASSERT_TRUE(cm::scaleImage(dir / "checker.png", dir / "grey.png", 1, 1));
  EXPECT_EQ(cv::imread(dir / "grey.png", cv::IMREAD_GRAYSCALE).at<uchar>(0, 0), 100);
}

}  // namespace
