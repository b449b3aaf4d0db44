#pragma once
// Font names the programs' texts and style sheets ask for ("Microsoft YaHei",
// "MicrosoftYaHei", "宋体") are mapped to a CJK font that Debian ships, so Chinese
// texts render. Call once after the QGuiApplication exists.
#include <QString>
#include <QStringList>

namespace platform {

// The families used in place of the requested ones, best first.
QStringList cjk_font_families();

// Installs the substitutions; returns the family that will be used, empty when no
// CJK font is installed.
QString substitute_cjk_fonts();

}  // namespace platform
