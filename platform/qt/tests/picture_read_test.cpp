#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>

#include "platform/qt/picture_read.h"

namespace {

using Clock = std::chrono::steady_clock;

// A picture with something in every row, as PNG bytes.
QByteArray pngBytes(QImage* picture) {
  *picture = QImage(320, 240, QImage::Format_ARGB32);
  for (int y = 0; y < picture->height(); ++y)
    for (int x = 0; x < picture->width(); ++x) picture->setPixel(x, y, qRgba(x, y, (x * y) & 0xff, 200));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  picture->save(&buffer, "PNG");
  return bytes;
}

bool writeFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A file reads as QImage reads it, in the format its name says: nothing for a missing
// file, one that is no picture or one whose name says another format.
TEST(PictureRead, AFileReadsInTheFormatItsNameSays) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  QImage picture;
  const QByteArray png = pngBytes(&picture);
  ASSERT_TRUE(writeFile(dir.filePath("a.png"), png));
  ASSERT_TRUE(writeFile(dir.filePath("named.jpg"), png));
  ASSERT_TRUE(writeFile(dir.filePath("text.png"), "not a picture"));
  const std::atomic<bool> go{false};
  const QImage read = platform::read_picture(dir.filePath("a.png"), go);
  ASSERT_FALSE(read.isNull());
  EXPECT_EQ(read.convertToFormat(QImage::Format_ARGB32), picture);
  for (const char* name : {"missing.png", "text.png", "named.jpg"})
    EXPECT_TRUE(platform::read_picture(dir.filePath(name), go).isNull()) << name;
}

// A file that gives its bytes late (a pipe here): read whole when they come; stopped
// while it waits for them, the read ends within a few turns of 50 ms
// with nothing, as it does when stopped before it began. Meanwhile other pictures
// read as ever.
TEST(PictureRead, AReadWaitingForTheFileEndsSoonAfterItIsStopped) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  QImage picture;
  const QByteArray pngArray = pngBytes(&picture);
  const std::string png(pngArray.constData(), static_cast<size_t>(pngArray.size()));
  const QString name = dir.filePath("slow.png");
  const QByteArray path = QFile::encodeName(name);
  ASSERT_EQ(::mkfifo(path.constData(), 0600), 0);
  ASSERT_TRUE(writeFile(dir.filePath("whole.png"), pngArray));
  for (const bool stopped : {false, true}) {
    // Held open for writing (and never blocking) while the reader reads.
    const int pipe = ::open(path.constData(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(pipe, 0);
    std::atomic<bool> stop{false};
    std::future<QImage> read, other;
    // Whatever fails below, the reader is let go before the reads are waited for.
    struct LetGo {
      std::atomic<bool>& stop;
      int pipe;
      ~LetGo() {
        stop = true;
        ::close(pipe);
      }
    } letGo{stop, pipe};
    read = std::async(std::launch::async, [&] { return platform::read_picture(name, stop); });
    EXPECT_EQ(read.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout) << "it did not wait";
    other = std::async(std::launch::async, [&] { return QImage(dir.filePath("whole.png")); });
    ASSERT_EQ(other.wait_for(std::chrono::seconds(5)), std::future_status::ready) << "another read waits for it";
    EXPECT_EQ(other.get().convertToFormat(QImage::Format_ARGB32), picture);
    const auto ended = Clock::now();
    if (stopped) {
      stop = true;
    } else {
      ASSERT_EQ(::write(pipe, png.data(), png.size()), static_cast<ssize_t>(png.size()));
    }
    ASSERT_EQ(read.wait_for(std::chrono::seconds(5)), std::future_status::ready) << "stopped " << stopped;
    const QImage got = read.get();
    if (stopped) {
      EXPECT_TRUE(got.isNull());
      EXPECT_LT(Clock::now() - ended, std::chrono::milliseconds(500));
    } else {
      EXPECT_EQ(got.convertToFormat(QImage::Format_ARGB32), picture);
    }
  }
  const std::atomic<bool> stoppedFirst{true};
  EXPECT_TRUE(platform::read_picture(dir.filePath("whole.png"), stoppedFirst).isNull());
}

}  // namespace
