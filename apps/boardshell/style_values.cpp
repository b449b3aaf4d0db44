#include "apps/boardshell/style_values.h"

#include <cmath>

#include <QRegularExpression>

int scaledInt(float s, float k) {
    const float product = s * k;
    return static_cast<int>(product);
}

int scaledFloor(float s, float k) {
    const float product = s * k;
    return static_cast<int>(std::floor(product));
}

QString scaledDecimal(float s, float k) {
    const float product = s * k;
    return QString::asprintf("%g", static_cast<double>(product));
}

QString scaledFloorDecimal(float s, float k) { return QString::number(scaledFloor(s, k)); }

QString fillSheet(const QString& sheet, const QStringList& fills) {
    static const QRegularExpression marker(QStringLiteral("%L?[0-9]"));
    QString text = sheet;
    for (const QString& fill : fills) {
        if (!text.contains(marker))
            break;
        text = text.arg(fill);
    }
    return text;
}
