// Lays the focus tool's skin out beside the program:
//   spotlight-skin-render SOURCE_DIR TARGET_DIR
// copies the skin descriptions (.xml) and pictures (.png) and renders every drawing
// (.svg) into a picture of the same name (.png) at its own size. Exit status 1 when a
// file could not be read or written.
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdio>

#include "apps/spotlight/tools/guide_sheet.h"
#include "platform/qt/dpi_awareness.h"

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  platform::make_dpi_aware();
  QGuiApplication app(argc, argv);
  if (argc != 3) {
    std::fprintf(stderr, "usage: spotlight-skin-render SOURCE_DIR TARGET_DIR\n");
    return 2;
  }
  const QDir source(QString::fromLocal8Bit(argv[1]));
  const QDir target(QString::fromLocal8Bit(argv[2]));
  int failures = 0;
  QDirIterator it(source.path(), QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    const QString relative = source.relativeFilePath(path);
    const QString suffix = QFileInfo(path).suffix().toLower();
    QString out = target.filePath(relative);
    QDir().mkpath(QFileInfo(out).path());
    bool ok = true;
    if (suffix == QLatin1String("svg")) {
      out.chop(3);
      out += QLatin1String("png");
      QSvgRenderer svg(path);
      if (!svg.isValid()) {
        ok = false;
      } else {
        QImage image(svg.defaultSize(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        svg.render(&painter);
        painter.end();
        ok = image.save(out);
      }
    } else if (suffix == QLatin1String("xml") || suffix == QLatin1String("png")) {
      QFile::remove(out);
      ok = QFile::copy(path, out);
    } else {
      continue;
    }
    if (!ok) {
      std::fprintf(stderr, "spotlight-skin-render: cannot make %s\n", qPrintable(out));
      ++failures;
    }
  }
  if (!spotlight::writeGuideSheet(target.filePath(QStringLiteral("focus/guide.png")))) {
    std::fprintf(stderr, "spotlight-skin-render: cannot write the guide\n");
    ++failures;
  }
  return failures ? 1 : 0;
}
