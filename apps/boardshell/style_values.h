#pragma once
// Scaled sizes and style-sheet texts of the density styles. A style object holds
// a constant K per value and the scale s of its own ScreenMetrics; all products
// are taken in single precision.
#include <QString>
#include <QStringList>

// Integer values: s x K truncated toward zero.
int scaledInt(float s, float k);
// Floored values: floor(s x K).
int scaledFloor(float s, float k);
// Decimal sheet values: s x K printed like %g ("74", "25.95", "9").
QString scaledDecimal(float s, float k);
// Floored decimal sheet values: floor(s x K) as an integer text.
QString scaledFloorDecimal(float s, float k);

// Fills a sheet template like successive QString::arg calls: each fill replaces
// every occurrence of the lowest-numbered %n marker left; a fill with no marker
// left changes nothing (and, unlike QString::arg, warns about nothing).
QString fillSheet(const QString& sheet, const QStringList& fills);
