#include "slidehud/thumbnails.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <QMetaObject>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>

#include "common/json/cm_json.h"
#include "platform/paths.h"
#include "platform/thread.h"
#include "slidehud/overlay_log.h"

namespace slidehud {

namespace {

// How many files are read at once: a file on a stalled mount holds one reading thread
// while the other goes on.
constexpr int kReadingThreads = 2;

class ThumbnailResponse;

// What a response and the reading of its file share: the reading hands its result to
// the response only while the response exists.
struct Delivery {
  std::mutex mutex;
  ThumbnailResponse* response = nullptr;  // null once the response is gone
  std::atomic<bool> cancelled{false};
};

// Lives on Qt Quick's reading thread, which asked for it; the result comes to it
// queued on that thread.
class ThumbnailResponse : public QQuickImageResponse {
 public:
  explicit ThumbnailResponse(std::shared_ptr<Delivery> delivery) : delivery_(std::move(delivery)) {
    delivery_->response = this;
  }
  ~ThumbnailResponse() override {
    std::lock_guard<std::mutex> lock(delivery_->mutex);
    delivery_->response = nullptr;
  }
  QQuickTextureFactory* textureFactory() const override {
    return QQuickTextureFactory::textureFactoryForImage(image_);
  }
  QString errorString() const override { return error_; }
  void cancel() override { delivery_->cancelled = true; }

  void finish(const QImage& image, const QString& error) {
    image_ = image;
    error_ = error;
    Q_EMIT finished();
  }

 private:
  std::shared_ptr<Delivery> delivery_;
  QImage image_;
  QString error_;
};

void deliver(const std::shared_ptr<Delivery>& delivery, const QImage& image, const QString& error) {
  std::lock_guard<std::mutex> lock(delivery->mutex);
  // Queued with the response as the context: if the response goes first, the call is
  // dropped with it.
  if (ThumbnailResponse* response = delivery->response)
    QMetaObject::invokeMethod(
        response, [response, image, error] { response->finish(image, error); }, Qt::QueuedConnection);
}

// The picture in `bytes`, within the bounds, scaled down into `box`; null with
// `fault` set when it is not one.
QImage decode(const std::string& bytes, const QSize& box, std::string* fault) {
  QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<int>(bytes.size()));
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  const QSize size = reader.size();
  if (!size.isValid()) {
    *fault = "not a picture";
    return QImage();
  }
  if (size.width() > kMaxThumbnailSide || size.height() > kMaxThumbnailSide) {
    *fault = "a picture of " + std::to_string(size.width()) + "x" + std::to_string(size.height()) +
             " pixels, more than " + std::to_string(kMaxThumbnailSide) + " on a side";
    return QImage();
  }
  if (size.width() > box.width() || size.height() > box.height())
    reader.setScaledSize(size.scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
  QImage image = reader.read();
  if (image.isNull()) *fault = "not a picture: " + reader.errorString().toStdString();
  return image;
}

struct Job {
  std::string file;
  QSize box;
  std::shared_ptr<Delivery> delivery;
};

void load(const Job& job) {
  if (job.delivery->cancelled) {
    deliver(job.delivery, QImage(), QStringLiteral("cancelled"));
    return;
  }
  std::string bytes, fault;
  QImage image;
  if (platform::read_regular_file(job.file, kMaxThumbnailBytes, &bytes, &fault)) image = decode(bytes, job.box, &fault);
  if (image.isNull())
    OverlayLog::instance().error("thumbnail not shown", cmjson::printable(job.file, 256), fault);
  deliver(job.delivery, image, QString::fromStdString(fault));
}

// The reading threads, started as needed and never ended (a read may outlast the
// library's windows, so the library is never unloaded either: see CMakeLists.txt).
class Readers {
 public:
  static Readers& instance() {
    static Readers* const readers = new Readers;
    return *readers;
  }

  void add(Job job) {
    std::unique_lock<std::mutex> lock(mutex_);
    queue_.push_back(std::move(job));
    if (idle_ == 0 && threads_ < kReadingThreads) {
      try {
        platform::start_thread([this] { run(); }).detach();
        ++threads_;
      } catch (const std::exception&) {
        if (threads_ == 0) {
          // No thread to read it: the entry stays empty.
          Job lost = std::move(queue_.back());
          queue_.pop_back();
          lock.unlock();
          deliver(lost.delivery, QImage(), QStringLiteral("no thread to read the file"));
          return;
        }
      }
    }
    lock.unlock();
    wake_.notify_one();
  }

 private:
  void run() {
    for (;;) {
      Job job;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        ++idle_;
        wake_.wait(lock, [this] { return !queue_.empty(); });
        --idle_;
        job = std::move(queue_.front());
        queue_.pop_front();
      }
      load(job);
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> queue_;
  int threads_ = 0;
  int idle_ = 0;
};

int hexValue(QChar c) {
  const ushort u = c.unicode();
  if (u >= '0' && u <= '9') return u - '0';
  if (u >= 'a' && u <= 'f') return u - 'a' + 10;
  return -1;
}

}  // namespace

QString ThumbnailProvider::source(const std::string& path) {
  static std::atomic<unsigned long long> serial{0};
  const std::string file = (!path.empty() && path[0] == '/') ? path : "/" + path;
  return QStringLiteral("image://%1/%2/%3")
      .arg(QLatin1String(kName))
      .arg(++serial)
      .arg(QString::fromLatin1(QByteArray(file.data(), static_cast<int>(file.size())).toHex()));
}

std::string ThumbnailProvider::fileOf(const QString& id) {
  const int slash = id.indexOf(QLatin1Char('/'));
  if (slash <= 0) return std::string();
  for (int i = 0; i < slash; ++i)
    if (!id[i].isDigit()) return std::string();
  const int digits = id.size() - slash - 1;
  if (digits == 0 || digits % 2 != 0) return std::string();
  std::string file;
  file.reserve(static_cast<size_t>(digits / 2));
  for (int i = slash + 1; i < id.size(); i += 2) {
    const int high = hexValue(id[i]), low = hexValue(id[i + 1]);
    if (high < 0 || low < 0) return std::string();
    file += static_cast<char>(high * 16 + low);
  }
  return file;
}

QQuickImageResponse* ThumbnailProvider::requestImageResponse(const QString& id, const QSize& requestedSize) {
  auto delivery = std::make_shared<Delivery>();
  auto* response = new ThumbnailResponse(delivery);
  const std::string file = fileOf(id);
  if (file.empty()) {
    deliver(delivery, QImage(), QStringLiteral("not a thumbnail of the add-in"));
    return response;
  }
  const QSize box = requestedSize.width() > 0 && requestedSize.height() > 0
                        ? requestedSize.boundedTo(QSize(kThumbnailBox, kThumbnailBox))
                        : QSize(kThumbnailBox, kThumbnailBox);
  Readers::instance().add(Job{file, box, std::move(delivery)});
  return response;
}

}  // namespace slidehud
