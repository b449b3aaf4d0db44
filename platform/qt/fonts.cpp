#include "platform/qt/fonts.h"

#include <QFont>
#include <QFontDatabase>

namespace platform {

QStringList cjk_font_families() {
  return {QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC"),
          QStringLiteral("Noto Sans SC"), QStringLiteral("Droid Sans Fallback")};
}

QString substitute_cjk_fonts() {
  const QStringList installed = QFontDatabase().families();
  QStringList available;
  for (const QString& family : cjk_font_families())
    if (installed.contains(family, Qt::CaseInsensitive)) available << family;
  if (available.isEmpty()) return QString();
  for (const char* requested : {"Microsoft YaHei", "MicrosoftYaHei", "微软雅黑", "宋体", "SimSun"})
    QFont::insertSubstitutions(QString::fromUtf8(requested), available);
  return available.first();
}

}  // namespace platform
