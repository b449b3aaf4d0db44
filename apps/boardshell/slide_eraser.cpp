#include "apps/boardshell/slide_eraser.h"

#include <algorithm>

#include <QIcon>
#include <QLabel>
#include <QMouseEvent>

// The library's resources are linked statically: register them before first use.
static void initBoardshellResources() { Q_INIT_RESOURCE(boardshell); }

namespace {
const char kHandleIcon[] = ":/FolioBoard/Resources/images/dp-clean.svg";
// The handle counts as at the end when it is this close to it.
constexpr int kEndSlack = 4;
}  // namespace

SlideEraser::SlideEraser(const SlidereraserStyle::Style* style, QWidget* parent) : QFrame(parent), style_(style) {
    initBoardshellResources();
    setStyleSheet(style_->frameSheet());
    setFixedSize(style_->frameSize());
    track_ = new QLabel(this);
    track_->setStyleSheet(style_->trackSheet());
    track_->setGeometry(QRect(QPoint(0, 0), style_->trackSize()));
    hint_ = new QLabel(QStringLiteral("滑动清屏"), this);
    hint_->setStyleSheet(style_->hintSheet());
    hint_->setGeometry(QRect(style_->hintPosition(), style_->hintSize()));
    hint_->setAlignment(Qt::AlignCenter);
    handle_ = new QLabel(this);
    handle_->setStyleSheet(style_->handleSheet());
    handle_->setAlignment(Qt::AlignCenter);
    handle_->setPixmap(QIcon(QString::fromLatin1(kHandleIcon)).pixmap(style_->handleIconSize()));
    handle_->resize(style_->handleSize());
    placeHandle(0);
}

int SlideEraser::handleOffset() const { return handle_->x(); }

int SlideEraser::travel() const { return std::max(0, style_->trackSize().width() - style_->handleSize().width()); }

void SlideEraser::placeHandle(int offset) {
    handle_->move(std::clamp(offset, 0, travel()), (style_->trackSize().height() - handle_->height()) / 2);
}

void SlideEraser::mousePressEvent(QMouseEvent* event) {
    sliding_ = event->button() == Qt::LeftButton && handle_->geometry().contains(event->pos());
    pressX_ = event->pos().x() - handle_->x();
    event->accept();
}

void SlideEraser::mouseMoveEvent(QMouseEvent* event) {
    if (sliding_)
        placeHandle(event->pos().x() - pressX_);
    event->accept();
}

void SlideEraser::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    if (!sliding_)
        return;
    sliding_ = false;
    const bool atEnd = handle_->x() >= travel() - kEndSlack;
    placeHandle(0);
    if (atEnd)
        emit triggered();
}
