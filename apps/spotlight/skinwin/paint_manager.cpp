#include "apps/spotlight/skinwin/paint_manager.h"

#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QXmlStreamReader>
#include <vector>

#include "logging/log_stream.h"
#include "platform/paths.h"
#include "platform/qt/picture_read.h"
#include "platform/thread.h"

namespace skinwin {

namespace {

QString& resourcePathStorage() {
  static QString path;
  return path;
}

bool kindByTag(const QStringRef& tag, ControlKind* kind) {
  if (tag == QLatin1String("Control"))
    *kind = ControlKind::Control;
  else if (tag == QLatin1String("Label"))
    *kind = ControlKind::Label;
  else if (tag == QLatin1String("Button"))
    *kind = ControlKind::Button;
  else if (tag == QLatin1String("HorizontalLayout"))
    *kind = ControlKind::HorizontalLayout;
  else if (tag == QLatin1String("VerticalLayout"))
    *kind = ControlKind::VerticalLayout;
  else
    return false;
  return true;
}

}  // namespace

PaintManager::PaintManager(std::function<void(const QRect&)> invalidate)
    : invalidate_(std::move(invalidate)) {}

PaintManager::~PaintManager() {
  stopReaders(QString());
  for (Reader& reader : readers_) reader.thread.join();
}

void PaintManager::stopReaders(const QString& file) {
  for (Reader& reader : readers_)
    if (file.isEmpty() || reader.file == file) reader.stop->store(true);
}

QString PaintManager::resourcePath() {
  QString& path = resourcePathStorage();
  if (path.isEmpty()) {
    path = QString::fromStdString(platform::program_dir());
    if (!path.endsWith(QLatin1Char('/'))) path += QLatin1Char('/');
    path += QLatin1String("skin/");
  }
  return path;
}

void PaintManager::setResourcePath(const QString& path) {
  QString p = path;
  if (!p.isEmpty() && !p.endsWith(QLatin1Char('/'))) p += QLatin1Char('/');
  resourcePathStorage() = p;
}

bool PaintManager::loadSkinFile(const QString& file, QString* error) {
  const QString path = QFileInfo(file).isAbsolute() ? file : resourcePath() + file;
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) {
    if (error) *error = QStringLiteral("cannot read the skin %1").arg(path);
    return false;
  }
  return loadSkin(QString::fromUtf8(f.readAll()), error);
}

bool PaintManager::loadSkin(const QString& xml, QString* error) {
  QXmlStreamReader reader(xml);
  std::unique_ptr<Control> root;
  std::vector<Control*> stack;
  std::map<int, QFont> fonts;
  QSize size;
  QString caption;
  bool inWindow = false;
  auto fail = [&](const QString& why) {
    if (error)
      *error = QStringLiteral("skin line %1: %2").arg(reader.lineNumber()).arg(why);
    return false;
  };
  while (!reader.atEnd()) {
    const auto token = reader.readNext();
    if (token == QXmlStreamReader::StartElement) {
      const QStringRef tag = reader.name();
      const QXmlStreamAttributes attrs = reader.attributes();
      if (!inWindow) {
        if (tag != QLatin1String("Window")) return fail(QStringLiteral("the root is not Window"));
        inWindow = true;
        const QStringList wh = attrs.value(QLatin1String("size")).toString().split(QLatin1Char(','));
        if (wh.size() == 2) size = QSize(wh[0].toInt(), wh[1].toInt());
        caption = attrs.value(QLatin1String("caption")).toString();
        continue;
      }
      if (tag == QLatin1String("Font")) {
        QFont font(attrs.value(QLatin1String("name")).toString());
        const int px = attrs.value(QLatin1String("size")).toInt();
        if (px > 0) font.setPixelSize(px);
        font.setBold(attrs.value(QLatin1String("bold")) == QLatin1String("true"));
        fonts[attrs.value(QLatin1String("id")).toInt()] = font;
        reader.skipCurrentElement();
        continue;
      }
      ControlKind kind;
      if (!kindByTag(tag, &kind)) return fail(QStringLiteral("unknown element ") + tag);
      auto control = std::make_unique<Control>(kind);
      for (const QXmlStreamAttribute& a : attrs) {
        if (!control->setAttribute(a.name().toString(), a.value().toString()))
          return fail(QStringLiteral("bad attribute %1=\"%2\"")
                          .arg(a.name().toString(), a.value().toString()));
      }
      Control* raw = control.get();
      if (stack.empty()) {
        if (root) return fail(QStringLiteral("more than one root control"));
        root = std::move(control);
      } else {
        if (!stack.back()->isLayout())
          return fail(QStringLiteral("%1 cannot hold controls").arg(stack.back()->name()));
        stack.back()->addChild(std::move(control));
      }
      stack.push_back(raw);
    } else if (token == QXmlStreamReader::EndElement) {
      if (!stack.empty() && reader.name() != QLatin1String("Window")) stack.pop_back();
    }
  }
  if (reader.hasError()) return fail(reader.errorString());
  if (!root) return fail(QStringLiteral("no control"));
  root->attach(this);
  root_ = std::move(root);
  fonts_ = std::move(fonts);
  initialSize_ = size;
  caption_ = caption;
  needLayout();
  return true;
}

Control* PaintManager::findControl(const QString& name) const {
  if (!root_ || name.isEmpty()) return nullptr;
  return root_->find(name);
}

namespace {

// The form the pictures are painted from.
QImage forPainting(QImage loaded) {
  if (!loaded.isNull() && loaded.format() != QImage::Format_ARGB32_Premultiplied)
    loaded = loaded.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  return loaded;
}

}  // namespace

const QImage* PaintManager::image(const QString& file) {
  if (file.isEmpty() || preloading_.contains(file)) return nullptr;
  auto it = images_.find(file);
  if (it != images_.end()) return &it.value();
  const QString path = QFileInfo(file).isAbsolute() ? file : resourcePath() + file;
  QImage loaded = forPainting(QImage(path));
  if (loaded.isNull()) {
    if (!missingReported_.contains(file)) {
      missingReported_.insert(file);
      LOGS_WARN << "PaintManager::image()----cannot read the picture " << path.toStdString() << std::endl;
    }
    return nullptr;
  }
  missingReported_.remove(file);
  return &images_.insert(file, loaded).value();
}

void PaintManager::preload(const QString& file) {
  if (file.isEmpty() || preloading_.contains(file) || images_.contains(file)) return;
  preloading_.insert(file);
  const QString path = QFileInfo(file).isAbsolute() ? file : resourcePath() + file;
  auto stop = std::make_shared<std::atomic<bool>>(false);
  std::thread thread = platform::start_thread([this, file, path, stop] {
    QImage loaded = platform::read_picture(path, *stop);
    if (stop->load()) return;
    loaded = forPainting(std::move(loaded));
    QMetaObject::invokeMethod(&context_, [this, file, loaded, stop] {
      // Let go meanwhile (removeImage): the read is of no use.
      if (stop->load() || !preloading_.remove(file)) return;
      if (!loaded.isNull()) images_.insert(file, loaded);
      if (invalidate_) invalidate_(QRect());  // an unreadable one is reported at the next paint
    }, Qt::QueuedConnection);
  });
  readers_.push_back({file, std::move(stop), std::move(thread)});
}

void PaintManager::setImage(const QString& file, const QImage& picture) {
  missingReported_.remove(file);
  // An opaque picture (a screen capture) is drawn as it is: no copy of its pixels.
  images_.insert(file, picture.hasAlphaChannel()
                           ? picture.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                           : picture);
}

void PaintManager::removeImage(const QString& file) {
  images_.remove(file);
  if (preloading_.remove(file)) stopReaders(file);
  missingReported_.remove(file);
}

void PaintManager::removeAllImages() {
  images_.clear();
  preloading_.clear();
  stopReaders(QString());
  missingReported_.clear();
}

QFont PaintManager::font(int id) const {
  auto it = fonts_.find(id);
  if (it != fonts_.end()) return it->second;
  if (!fonts_.empty()) return fonts_.begin()->second;
  QFont fallback(QStringLiteral("微软雅黑"));
  fallback.setPixelSize(14);
  return fallback;
}

void PaintManager::needLayout() {
  layoutPending_ = true;
  invalidateAll();
}

void PaintManager::layoutIfNeeded(const QSize& client) {
  if (layoutPending_ || client != client_) layout(client);
}

void PaintManager::layout(const QSize& client) {
  client_ = client;
  layoutPending_ = false;
  if (root_) root_->layout(QRect(QPoint(0, 0), client));
}

void PaintManager::paint(QPainter& painter, const QRect& dirty) {
  if (root_) root_->paint(painter, dirty);
}

void PaintManager::invalidate(const QRect& area) {
  if (invalidate_ && !area.isEmpty()) invalidate_(area);
}

void PaintManager::invalidateAll() {
  if (invalidate_) invalidate_(QRect());
}

Control* PaintManager::controlAt(const QPoint& point) const {
  return root_ ? root_->controlAt(point) : nullptr;
}

}  // namespace skinwin
