#include "apps/overlayboard/src/buttons.h"

#include <QFile>
#include <QMouseEvent>
#include <QPainter>
#include <QSvgRenderer>

#include "apps/boardshell/recolour_svg.h"

namespace {

// The file's bytes; an unreadable file leaves `target` as it was.
void readIcon(const QString& path, QByteArray* target) {
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        *target = file.readAll();
}

void renderSvg(QPainter* painter, const QByteArray& svg, const QRectF& rect) {
    if (svg.isEmpty())
        return;
    QSvgRenderer renderer(svg);
    renderer.render(painter, rect);
}

void prepare(QPainter* painter) {
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::TextAntialiasing);
}

}  // namespace

// ---- StateButton -----------------------------------------------------------

StateButton::StateButton(QWidget* parent) : QWidget(parent) {}

StateButton::StateButton(const QColor& colour, QWidget* parent) : QWidget(parent), colour_(colour) {}

void StateButton::setChecked(bool checked, bool repaint) {
    if (checked_ == checked)
        return;
    checked_ = checked;
    if (repaint)
        update();
}

void StateButton::setColor(const QColor& colour, bool repaint) {
    colour_ = colour;
    if (repaint)
        update();
}

void StateButton::setIcons(const QString& checkedPath, const QString& uncheckedPath) {
    readIcon(checkedPath, &checkedSvg_);
    readIcon(uncheckedPath, &uncheckedSvg_);
}

void StateButton::setBackgroundColor(const QColor& colour) {
    background_ = colour;
    update();
}

void StateButton::setIconSize(const QSize& size) {
    iconSize_ = size;
    update();
}

void StateButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    prepare(&painter);
    const QSize half = (iconSize_.isValid() ? iconSize_ : size()) / 2;
    if (checked_ && background_.isValid()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(background_);
        painter.drawRoundedRect(rect(), width() / 2.0, height() / 2.0);
    }
    const QByteArray svg = recolourSvgData(checked_ ? checkedSvg_ : uncheckedSvg_, colour_);
    renderSvg(&painter, svg,
              QRectF(width() / 2.0 - half.width(), height() / 2.0 - half.height(), 2 * half.width(),
                     2 * half.height()));
}

void StateButton::mousePressEvent(QMouseEvent*) {
    emit triggered(this, colour_);
    if (!checked_) {
        checked_ = true;
        update();
    }
}

// ---- SwitchButton ----------------------------------------------------------

SwitchButton::SwitchButton(QWidget* parent) : QWidget(parent) {}

SwitchButton::SwitchButton(const QString& text, QWidget* parent) : QWidget(parent), text_(text) {}

void SwitchButton::setOn(bool on) {
    if (on_ == on)
        return;
    on_ = on;
    update();
}

void SwitchButton::setShape(int shape) {
    if (shape_ == shape)
        return;
    shape_ = shape;
    update();
}

void SwitchButton::setTextColor(const QColor& colour) {
    if (textColour_ == colour)
        return;
    textColour_ = colour;
    update();
}

void SwitchButton::setIconSize(const QSize& size) {
    if (iconSize_ == size)
        return;
    iconSize_ = size;
    update();
}

void SwitchButton::setTextHeight(int height) {
    if (textHeight_ == height)
        return;
    textHeight_ = height;
    update();
}

void SwitchButton::setFont(const QFont& font) {
    font_ = font;
    update();
}

void SwitchButton::setIconOn(const QString& path) { readIcon(path, &iconOn_); }
void SwitchButton::setIconOff(const QString& path) { readIcon(path, &iconOff_); }

void SwitchButton::mousePressEvent(QMouseEvent* event) {
    pressGlobalPos_ = event->globalPos();
    pressTopLeft_ = frameGeometry().topLeft();
    pressTime_ = event->timestamp();
    moved_ = false;
    if (pressable_)
        pressed_ = true;
    if (animated_ && !on_)
        scale_ = 1.0f;
    emit triggered(this);
    update();
}

void SwitchButton::mouseMoveEvent(QMouseEvent* event) {
    if (on_)
        return;
    QPoint offset = event->globalPos() - pressGlobalPos_;
    offset.setX(0);
    pressGlobalPos_ = event->globalPos();
    moved_ = true;
    emit moveEvent(pressTopLeft_ + offset, offset);
}

void SwitchButton::mouseReleaseEvent(QMouseEvent* event) {
    scale_ = 0.9f;
    const unsigned long held = static_cast<unsigned long>(event->timestamp() - pressTime_);
    if (held < 200 || (held < 500 && !moved_)) {
        on_ = !on_;
        pressed_ = false;
        emit clicked(this);
    } else {
        if (pressable_)
            pressed_ = false;
        emit released(this);
    }
    moved_ = false;
    update();
}

void SwitchButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    prepare(&painter);
    const int H = height(), W = width();
    const float f = animated_ ? scale_ : 1.0f;
    const int bh = static_cast<int>(H * f), bw = static_cast<int>(W * f);
    int iw = bw;
    if (iconSize_.isValid())
        iw = static_cast<int>(iconSize_.width() * f);
    if (background_.isValid()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(background_);
        if (shape_ == 1) {
            painter.drawEllipse(QRectF(0, (H - bh) / 2.0, bw, bh));
        } else if (shape_ == 2) {
            const int e = std::min(bh, bw);
            painter.drawRoundedRect(QRectF(on_ ? -e : W - bw, 0, 2 * e, bh), e / 2.0, e / 2.0);
        }
    }
    const int d = (pressed_ && pressable_) ? static_cast<int>(iw * 0.8) : iw;
    const int dy = (text_.isEmpty() || on_) ? (bh - iw) / 2 : W / 2;
    const int x0 = (on_ && animated_) ? 0 : W - bw;
    renderSvg(&painter, on_ ? iconOn_ : iconOff_,
              QRectF((bw - d) / 2 + x0, (H - bh) / 2 + dy + (iw - d) / 2, d, d));
    if (!text_.isEmpty() && !on_) {
        painter.setPen(textColour_);
        QFont font = font_;
        const int pixel = static_cast<int>(font_.pixelSize() * f);
        font.setPixelSize(std::max(1, pixel));
        painter.setFont(font);
        const int tw = static_cast<int>(pixel * f + 1);
        painter.drawText(QRect((bw - tw) / 2 + W - bw, textOffsetY_ + dy + W, tw, textHeight_),
                         Qt::AlignCenter | Qt::TextWordWrap, text_);
    }
}

// ---- TextButton ------------------------------------------------------------

TextButton::TextButton(QWidget* parent) : QWidget(parent) {}

void TextButton::setActive(bool active) {
    if (active_ == active)
        return;
    active_ = active;
    update();
}

void TextButton::setIcon(const QString& path) { readIcon(path, &icon_); }

void TextButton::setIconSize(const QSize& size) {
    if (iconSize_ == size)
        return;
    iconSize_ = size;
    update();
}

void TextButton::setCorner(int radius, int shape) {
    radius_ = radius;
    shape_ = shape;
    update();
}

void TextButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    prepare(&painter);
    QSizeF icon = iconSize_.isValid() ? QSizeF(iconSize_) : QSizeF(size());
    if (pressed_ && pressable_)
        icon *= 0.85;
    if (background_.isValid() && active_) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(background_);
        painter.drawRoundedRect(QRectF(1, 0, width() - 1, height()), radius_, radius_);
        if (shape_ == 1)
            painter.drawRect(QRectF(radius_, 1, width() - radius_ - 1, height()));
        else if (shape_ == 4)
            painter.drawRect(QRectF(1, 0, width() - radius_ - 1, height()));
    }
    renderSvg(&painter, icon_,
              QRectF((width() - icon.width()) / 2, (height() - icon.width()) / 2, icon.width(), icon.height()));
}

void TextButton::mousePressEvent(QMouseEvent*) {
    emit triggered(this);
    pressed_ = true;
    active_ = true;
    update();
}

void TextButton::mouseReleaseEvent(QMouseEvent*) {
    emit released(this);
    pressed_ = false;
    if (pressable_)
        update();
}
