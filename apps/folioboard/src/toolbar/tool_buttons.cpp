#include "apps/folioboard/src/toolbar/tool_buttons.h"

#include <algorithm>

#include <QMouseEvent>
#include <QPainter>
#include <QtDebug>

// --- SwitchButton -----------------------------------------------------------

SwitchButton::SwitchButton(QWidget* parent) : QWidget(parent) {}

void SwitchButton::setChecked(bool checked, bool repaint) {
    if (checked == checked_)
        return;
    checked_ = checked;
    if (repaint)
        update();
}

void SwitchButton::setColour(QColor colour, bool repaint) {
    colour_ = colour;
    if (repaint)
        update();
}

void SwitchButton::mousePressEvent(QMouseEvent*) {
    emit triggered(this, colour_);
    if (!checked_) {
        checked_ = true;
        update();
    }
}

void SwitchButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    painter.setPen(Qt::NoPen);
    int r = std::min(width() - 4, height()) / 2;
    r = static_cast<int>(r * 0.6);
    const int cx = width() / 2, cy = height() / 2;
    auto disc = [&](const QColor& colour, int radius) {
        painter.setBrush(colour);
        painter.drawEllipse(QRect(cx - radius, cy - radius, 2 * radius, 2 * radius));
    };
    if (checked_) {
        disc(Qt::white, r);
        disc(Qt::black, r - 4);
        disc(colour_, r - 8);
    } else {
        disc(colour_, r);
    }
}

// --- SelectWidget -----------------------------------------------------------

QRectF iconSquare(int w, int h) {
    int x = 0, y = 0, side = w;
    if (h > w)
        y = (h - w) / 2;
    if (w > h) {
        x = (w - h) / 2;
        side = h;
    }
    const double s = side;
    return QRectF(x + 0.2 * s, y + 0.2 * s, 0.6 * s, 0.6 * s);
}

SelectWidget::SelectWidget(QWidget* parent) : QWidget(parent), icon_(toolbarImage("choice.svg")) {}

void SelectWidget::setChecked(bool checked, bool repaint) {
    if (checked == checked_)
        return;
    checked_ = checked;
    if (repaint)
        update();
}

void SelectWidget::setSvgPath(const QString& path) {
    SvgIcon icon(path);
    if (!icon.isNull())
        icon_ = std::move(icon);
    update();
}

void SelectWidget::setIconColour(QColor colour) {
    if (colour == iconColour_)
        return;
    iconColour_ = colour;
    update();
}

void SelectWidget::setBackgroundColour(QColor colour, bool repaint) {
    backgroundColour_ = colour;
    if (repaint)
        update();
}

void SelectWidget::mousePressEvent(QMouseEvent*) {
    emit triggered();
    if (!checked_) {
        checked_ = true;
        update();
    }
}

void SelectWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const int w = width(), h = height();
    if (checked_ && backgroundColour_.isValid()) {
        painter.setBrush(backgroundColour_);
        // Only the top-left corner is rounded.
        if (radius_ > 0) {
            painter.drawRoundedRect(QRectF(0, 0, w, h), radius_, radius_);
            painter.fillRect(QRectF(radius_, 0, w - radius_, h), backgroundColour_);
        }
        painter.fillRect(QRectF(0, radius_, w, h - radius_), backgroundColour_);
    }
    icon_.render(&painter, iconSquare(w, h), iconColour_);
}

// --- RevokeButton -----------------------------------------------------------

RevokeButton::RevokeButton(QWidget* parent) : RevokeButton(RACTION_UNDO, parent) {}

RevokeButton::RevokeButton(int kind, QWidget* parent)
    : QWidget(parent),
      kind_(kind ? RACTION_REDO : RACTION_UNDO),
      icon_(toolbarImage(kind ? "revoker.svg" : "revoke.svg")),
      animation_(this, "scale") {
    animation_.setStartValue(0.75f);
    animation_.setEndValue(1.0f);
    animation_.setDuration(75);
    connect(&animation_, &QPropertyAnimation::finished, this, [this] { pressed_ = false; });
}

void RevokeButton::setIconColour(QColor colour) {
    if (colour == iconColour_)
        return;
    iconColour_ = colour;
    update();
}

void RevokeButton::setScale(float scale) {
    scale_ = scale;
    update();
}

void RevokeButton::setStoredSize(QSize size) {
    size_ = size;
    update();
}

void RevokeButton::mousePressEvent(QMouseEvent*) {
    if (pressed_)
        return;
    update();
    scale_ = 0.75f;
    pressed_ = true;
    emit mytriggered(this, kind_);
}

void RevokeButton::mouseReleaseEvent(QMouseEvent*) { springBack(); }

// A button hidden while held never gets its release: spring back now, or it
// would ignore every later press.
void RevokeButton::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (pressed_)
        springBack();
}

void RevokeButton::springBack() {
    if (animation_.state() == QAbstractAnimation::Stopped)
        animation_.start();
}

void RevokeButton::paintEvent(QPaintEvent*) {
    qInfo("w = %d ,h = %d", width(), height());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int side = std::min(width(), height());
    const int s = static_cast<int>(side * 0.75 * scale_);
    icon_.render(&painter, QRectF((width() - s) / 2, (height() - s) / 2, s, s), iconColour_);
}
