#include "apps/folioboard/src/toolbar/pen_widgets.h"

#include <algorithm>
#include <string>

#include <QMouseEvent>
#include <QPainter>

#include "apps/folioboard/src/toolbar/tool_buttons.h"

namespace {

// The icon "<stem>-head.svg" or "<stem>-body.svg" of a pen type; none for another type.
QString penIcon(FolioEnum::PenType type, const char* part) {
    const char* stem = type == FolioEnum::PenTypePen      ? "pen"
                       : type == FolioEnum::PenTypePencil ? "pencil"
                       : type == FolioEnum::PenTypeBrush  ? "mb"
                                                          : nullptr;
    return stem ? toolbarImage((std::string(stem) + "-" + part + ".svg").c_str()) : QString();
}

}  // namespace

// --- PenWidget --------------------------------------------------------------

PenWidget::PenWidget(QWidget* parent) : PenWidget(FolioEnum::PenTypePen, parent) {}

PenWidget::PenWidget(FolioEnum::PenType type, QWidget* parent)
    : QWidget(parent), head_(penIcon(type, "head")), body_(penIcon(type, "body")), penType_(type) {}

void PenWidget::setSelected(bool selected, bool repaint) {
    selected_ = selected;
    if (repaint)
        update();
}

void PenWidget::setPenColour(QColor colour, bool repaint) {
    penColour_ = colour;
    if (repaint)
        update();
}

void PenWidget::setIdleColour(QColor colour) {
    if (colour != idleColour_)
        idleColour_ = colour;
}

void PenWidget::mousePressEvent(QMouseEvent*) {
    if (selected_) {
        emit widthSelectActive(this, penType_);
        return;
    }
    selected_ = true;
    emit triggered(this, penType_);
    update();
}

void PenWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int side = std::min(width(), height());
    const double top = selected_ ? 0.0 : height() * 0.25;
    const double left = width() > height() ? (width() - side) / 2 : 0;
    const QRectF square(left, top, side, side);
    head_.render(&painter, square, selected_ ? penColour_ : idleColour_);
    body_.render(&painter, square, idleColour_);
}

// --- EraseWidget ------------------------------------------------------------

EraseWidget::EraseWidget(QWidget* parent) : QWidget(parent), icon_(toolbarImage("eraser.svg")) {}

void EraseWidget::setChecked(bool checked, bool repaint) {
    if (checked != checked_) {
        checked_ = checked;
        if (repaint)
            update();
    }
    if (!checked && active_) {
        active_ = false;
        emit activated(false);
    }
}

void EraseWidget::setIconColour(QColor colour) {
    if (colour == iconColour_)
        return;
    iconColour_ = colour;
    update();
}

void EraseWidget::setBackgroundColour(QColor colour, bool repaint) {
    backgroundColour_ = colour;
    if (repaint)
        update();
}

void EraseWidget::mousePressEvent(QMouseEvent* event) {
    event->accept();
    if (checked_) {
        active_ = true;
        emit activated(true);
        return;
    }
    checked_ = true;
    active_ = false;
    emit triggered();
    update();
}

void EraseWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (checked_ && backgroundColour_.isValid())
        painter.fillRect(rect(), backgroundColour_);
    icon_.render(&painter, iconSquare(width(), height()), iconColour_);
}

// --- BGSwitch ---------------------------------------------------------------

BGSwitch::BGSwitch(QWidget* parent) : BGSwitch(QColor(), QColor(), parent) {}

BGSwitch::BGSwitch(const QColor& boardColour, const QColor& otherColour, QWidget* parent)
    : QWidget(parent), boardColour_(boardColour), otherColour_(otherColour), icon_(toolbarImage("background_big.svg")) {}

void BGSwitch::mousePressEvent(QMouseEvent*) {
    std::swap(boardColour_, otherColour_);
    emit stateChanged(boardColour_, otherColour_);
    update();
}

void BGSwitch::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    const double side = 0.75 * std::min(width(), height());
    const QRectF square((width() - side) / 2, (height() - side) / 2, side, side);
    icon_.renderById(&painter, square,
                     {{QStringLiteral("background"), otherColour_}, {QStringLiteral("foreground"), boardColour_}});
}
