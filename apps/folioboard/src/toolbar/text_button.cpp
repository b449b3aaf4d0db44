#include "apps/folioboard/src/toolbar/text_button.h"

#include <QFile>
#include <QFontMetrics>
#include <QPainter>
#include <QSvgRenderer>

#include "apps/boardshell/recolour_svg.h"

static void registerToolbarResources() { Q_INIT_RESOURCE(toolbar); }

void initToolbarResources() {
    static const bool once = (registerToolbarResources(), true);
    (void)once;
}

TextButton::TextButton(QWidget* parent) : TextButton(QString(), parent) {}

TextButton::TextButton(const QString& text, QWidget* parent)
    : QWidget(parent),
      text_(text),
      font_(QStringLiteral("Microsoft YaHei"), 14, QFont::Normal, false),
      springBack_(this, "scale") {
    initToolbarResources();
    font_.setPixelSize(14);
    springBack_.setStartValue(0.9f);
    springBack_.setEndValue(1.0f);
    springBack_.setDuration(100);
    connect(&springBack_, &QPropertyAnimation::finished, this, [this] { emit clicked(this); });
}

void TextButton::setText(const QString& text) {
    if (text == text_)
        return;
    text_ = text;
    update();
}

void TextButton::setSvgPath(const QString& path) {
    if (path == svgPath_)
        return;
    svgPath_ = path;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        svgData_ = file.readAll();
    update();
}

void TextButton::setIconSize(QSize size) {
    if (size == iconSize_)
        return;
    iconSize_ = size;
    update();
}

void TextButton::setIconColour(QColor colour) {
    if (colour == iconColour_)
        return;
    iconColour_ = colour;
    update();
}

void TextButton::setTextColour(QColor colour) {
    if (colour == textColour_)
        return;
    textColour_ = colour;
    update();
}

void TextButton::setBackgroundColour(QColor colour) { backgroundColour_ = colour; }

void TextButton::setDisabledIconColour(QColor colour) {
    disabledIconColour_ = colour;
    if (disabled_)
        update();
}

void TextButton::setTopMargin(int margin) {
    if (margin == topMargin_)
        return;
    topMargin_ = margin;
    update();
}

void TextButton::setTextSpacing(int spacing) {
    if (spacing == textSpacing_)
        return;
    textSpacing_ = spacing;
    update();
}

void TextButton::setTextHeight(int height) {
    if (height == textHeight_)
        return;
    textHeight_ = height;
    update();
}

void TextButton::setRoundness(int percent) {
    roundness_ = percent;
    update();
}

void TextButton::setDisabled(bool disabled) {
    if (disabled == disabled_)
        return;
    disabled_ = disabled;
    update();
}

void TextButton::setFont(const QFont& font) {
    font_ = font;
    update();
}

void TextButton::setScale(float scale) {
    scale_ = scale;
    update();
}

void TextButton::mousePressEvent(QMouseEvent*) {
    if (disabled_)
        return;
    emit triggered(this);
    if (springBack_.state() == QAbstractAnimation::Running)
        springBack_.stop();  // the pending click of the last release is dropped
    setScale(0.9f);
}

void TextButton::mouseReleaseEvent(QMouseEvent*) {
    if (disabled_)
        return;
    if (springBack_.state() == QAbstractAnimation::Stopped)
        springBack_.start();
    emit released(this);
}

void TextButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const int w = width();
    const int h = height();
    const QSize icon = iconSize_.isValid() ? iconSize_ : size();
    const int sw = static_cast<int>(icon.width() * scale_);
    const int sh = static_cast<int>(icon.height() * scale_);

    if (backgroundColour_.isValid()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(backgroundColour_);
        painter.drawRoundedRect(rect(), roundness_, roundness_, Qt::RelativeSize);
    }

    int top = topMargin_;
    const int left = (w - sw) / 2;
    if (text_.isEmpty())
        top = (h - icon.height()) / 2;

    if (!svgData_.isEmpty()) {
        const QColor colour = disabled_ ? disabledIconColour_ : iconColour_;
        QSvgRenderer renderer(recolourSvgData(svgData_, colour));
        renderer.render(&painter, QRectF(left, top + (icon.height() - sh) / 2, sw, sh));
    }

    if (!text_.isEmpty()) {
        painter.setPen(textColour_);
        painter.setRenderHints(QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform |
                               QPainter::Antialiasing);
        painter.setFont(font_);
        const QRect box(0, static_cast<int>(textSpacing_ + top + icon.height()), w, QFontMetrics(font_).height());
        painter.drawText(box, Qt::AlignCenter, text_);
    }
}
