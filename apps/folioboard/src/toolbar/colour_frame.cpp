#include "apps/folioboard/src/toolbar/colour_frame.h"

#include <algorithm>

#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSvgRenderer>
#include <QtDebug>

#include "apps/folioboard/src/toolbar/bottom_bar_styles.h"
#include "apps/folioboard/src/toolbar/text_button.h"

namespace {

QIcon renderedIcon(const QString& path, QSize size) {
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QSvgRenderer(path).render(&painter);
    painter.end();
    return QIcon(pixmap);
}

}  // namespace

// --- Colour -----------------------------------------------------------------

Colour::Colour(QWidget* parent) : Colour(QColor(255, 255, 255, 255), parent) {}

Colour::Colour(const QColor& colour, QWidget* parent)
    : QWidget(parent), colour_(colour), checkIcon_(toolbarImage("dp-check.svg")) {}

void Colour::setChecked(bool checked, bool repaint) {
    if (checked == checked_)
        return;
    checked_ = checked;
    if (repaint)
        update();
}

void Colour::mousePressEvent(QMouseEvent*) {
    checked_ = true;
    emit triggered(colour_);
    update();
}

void Colour::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour_);
    painter.drawRoundedRect(rect(), radius_, radius_);
    if (checked_) {
        const int a = std::min(height() / 2, width() / 2);
        checkIcon_.render(&painter, QRectF((width() - a) / 2, (height() - a) / 2, a, a));
    }
}

// --- ColourFrame ------------------------------------------------------------

const QList<QColor>& ColourFrame::paletteColours() {
    static const QList<QColor> colours = [] {
        QList<QColor> list;
        for (const char* name : {"#FFFF2121", "#FFF63D87", "#FFFF8B00", "#FFFFC510", "#FF6417BB", "#FF3B8AFF",
                                 "#FF4F9A33", "#FF00C69B", "#FF2C2C2C", "#FF808080", "#FFC0C0C0", "#FFFFFFFF"})
            list.append(QColor(QLatin1String(name)));
        return list;
    }();
    return colours;
}

ColourFrame::ColourFrame(QWidget* parent) : QFrame(parent), style_(ColourFrameStyle::instance()) {
    initToolbarResources();
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("ColourFrame"));
    resize(400, 300);
    setWindowTitle(tr("Frame"));

    setStyleSheet(style_->frameSheet());
    for (const QColor& colour : paletteColours()) {
        auto* swatch = new Colour(colour, this);
        swatch->setChecked(colour == currentColour_, false);
        swatch->setRadius(4.0);
        connect(swatch, &Colour::triggered, this, &ColourFrame::onColourChosen);
        swatches_.append(swatch);
    }

    nailIcon_ = renderedIcon(toolbarImage("dp-nail.svg"), style_->iconSize());
    closeIcon_ = renderedIcon(toolbarImage("PC-top-close.svg"), style_->iconSize());

    titleStrip_ = new QLabel(this);
    titleStrip_->setStyleSheet(style_->titleStripSheet());
    titleStrip_->move(0, 0);
    titleLabel_ = new QLabel(QStringLiteral("色板"), this);
    titleLabel_->setStyleSheet(style_->titleLabelSheet());
    titleLabel_->move(style_->titleLabelPos());
    pinButton_ = new QPushButton(this);
    pinButton_->setStyleSheet(style_->pinButtonSheet());
    pinButton_->setIcon(nailIcon_);
    pinButton_->setIconSize(style_->iconSize());
    pinButton_->move(style_->pinButtonPos());
    connect(pinButton_, &QPushButton::clicked, this, &ColourFrame::onPinClicked);

    // The sheets fix the frame's and the swatches' sizes once they are applied.
    ensurePolished();
    for (QWidget* child : findChildren<QWidget*>())
        child->ensurePolished();
    layoutSwatches();
}

void ColourFrame::layoutSwatches() {
    if (swatches_.isEmpty())
        return;
    const int W = width(), H = height();
    const int w = swatches_[0]->width(), h = swatches_[0]->height();
    const int s = style_->swatchSpacing();
    const int t = titleStrip_->height();
    const int x0 = (W - 4 * w - 3 * s) / 2;
    const int y0 = t + (H - t - 3 * h - 2 * s) / 2;
    for (int i = 0; i < swatches_.size(); ++i)
        swatches_[i]->move(x0 + (i % 4) * (w + s), y0 + (i / 4) * (w + s));
}

void ColourFrame::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    layoutSwatches();
}

void ColourFrame::setCurrentColour(QColor colour) {
    currentColour_ = colour;
    for (int i = 0; i < swatches_.size(); ++i)
        swatches_[i]->setChecked(paletteColours()[i] == colour, true);
}

void ColourFrame::onColourChosen(QColor colour) {
    if (colour != currentColour_) {
        bool oldSeen = false, newSeen = false;
        for (int i = 0; i < swatches_.size() && !(oldSeen && newSeen); ++i) {
            const QColor& entry = paletteColours()[i];
            if (!oldSeen && entry == currentColour_) {
                swatches_[i]->setChecked(false, true);
                oldSeen = true;
            } else if (!newSeen && entry == colour) {
                swatches_[i]->setChecked(true, true);
                newSeen = true;
            }
        }
        currentColour_ = colour;
    }
    emit triggered(colour);
}

void ColourFrame::unpin() {
    pinned_ = false;
    pinButton_->setIcon(nailIcon_);
    setGraphicsEffect(nullptr);
}

void ColourFrame::onPinClicked() {
    if (pinned_) {
        unpin();
        dismiss(false);
        return;
    }
    pinButton_->setIcon(closeIcon_);
    pinned_ = true;
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setOffset(5, 5);
    shadow->setColor(QColor(43, 43, 43, 255));
    shadow->setBlurRadius(12);
    setGraphicsEffect(shadow);
}

void ColourFrame::dismiss(bool force) {
    if (pinned_ && !force)
        return;
    unpin();
    hide();
}

void ColourFrame::toggle() {
    if (pinned_) {
        unpin();
        return;
    }
    setVisible(isHidden());
}

void ColourFrame::mousePressEvent(QMouseEvent* event) {
    if (!pinned_)
        return;
    qInfo("ColourFrame::mouseMoveEvent");
    dragging_ = true;
    pressGlobalPos_ = event->globalPos();
    pressTopLeft_ = frameGeometry().topLeft();
}

void ColourFrame::mouseMoveEvent(QMouseEvent* event) {
    qInfo("ColourFrame::mouseMoveEvent");
    if (pinned_ && dragging_)
        emit movePos(event->globalPos() - pressGlobalPos_ + pressTopLeft_);
}

void ColourFrame::mouseReleaseEvent(QMouseEvent* event) {
    if (pinned_ && dragging_)
        emit movePos(event->globalPos() - pressGlobalPos_ + pressTopLeft_);
    dragging_ = false;
}
