#include "platform/qt/picture_read.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QImageReader>
#include <cerrno>

namespace platform {

namespace {

constexpr int kWaitTurnMs = 50;

// The file as a device that reads only while the picture is wanted. Opened without
// blocking, so a pipe with no writer reads as an empty file; a read that finds no
// data waits for it in turns, looking at `stop` between them.
class StoppableFile : public QIODevice {
 public:
  StoppableFile(const QString& path, const std::atomic<bool>& stop) : stop_(stop) {
    fd_ = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ >= 0) QIODevice::open(QIODevice::ReadOnly);
  }
  ~StoppableFile() override {
    if (fd_ >= 0) ::close(fd_);
  }
  bool isSequential() const override { return true; }

 protected:
  qint64 readData(char* data, qint64 maxSize) override {
    while (!stop_.load()) {
      const ssize_t n = ::read(fd_, data, static_cast<size_t>(maxSize));
      if (n >= 0) return n;
      if (errno == EINTR) continue;
      if (errno != EAGAIN && errno != EWOULDBLOCK) return -1;
      pollfd ready{fd_, POLLIN, 0};
      ::poll(&ready, 1, kWaitTurnMs);
    }
    setErrorString(QStringLiteral("the read was stopped"));
    return -1;
  }
  qint64 writeData(const char*, qint64) override { return -1; }

 private:
  const std::atomic<bool>& stop_;
  int fd_ = -1;
};

}  // namespace

QImage read_picture(const QString& path, const std::atomic<bool>& stop) {
  StoppableFile file(path, stop);
  if (!file.isOpen()) return QImage();
  // The format the name's suffix says, as the suite names its pictures. Finding it
  // from the content would ask each image plugin to read the file's first bytes under
  // a lock of Qt's that every other picture read of the program then waits for, while
  // the file keeps the plugin waiting.
  const QByteArray format = QFileInfo(path).suffix().toLower().toLatin1();
  QImageReader reader(&file, format);
  reader.setAutoDetectImageFormat(format.isEmpty());
  const QImage picture = reader.read();
  return stop.load() ? QImage() : picture;
}

}  // namespace platform
