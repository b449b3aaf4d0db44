#include "apps/boardshell/slide_eraser.h"

#include <algorithm>

#include <QIcon>
#include <QLabel>
#include <QMouseEvent>
#include <QPalette>

// The library's resources are linked statically: register them before first use.
static void initBoardshellResources() { Q_INIT_RESOURCE(boardshell); }

namespace {
const char kHandleIcon[] = ":/FolioBoard/Resources/images/dp-clean.svg";
// A press this close to the handle still takes it.
constexpr int kGrabMargin = 5;
// The share of the travel past which a release clears.
constexpr float kClearRatio = 0.95f;
}  // namespace

SlideEraser::SlideEraser(const SlidereraserStyle::Style* style, QWidget* parent) : QFrame(parent) {
    initBoardshellResources();
    setStyleSheet(style->frameSheet());
    const QSize frame = style->frameSize();
    const QSize trackSize = style->trackSize();
    const QSize handleSize = style->handleSize();
    const QSize hintSize = style->hintSize();
    setFixedSize(frame);

    track_ = new QLabel(this);
    track_->setStyleSheet(style->trackSheet());
    trackRect_ = QRect((frame.width() - trackSize.width()) / 2, (frame.height() - trackSize.height()) / 2,
                       trackSize.width(), trackSize.height());
    track_->setGeometry(trackRect_);

    hint_ = new QLabel(QStringLiteral("滑动清除笔迹"), this);
    hint_->setStyleSheet(style->hintSheet());
    QPalette pal = hint_->palette();
    pal.setColor(QPalette::WindowText, Qt::white);
    hint_->setPalette(pal);
    hint_->setAlignment(Qt::AlignCenter);
    hint_->setGeometry(style->hintPosition().x(), (frame.height() - hintSize.height()) / 2, hintSize.width(),
                       hintSize.height());

    handle_ = new QLabel(this);
    handle_->setStyleSheet(style->handleSheet());
    handle_->setAlignment(Qt::AlignCenter);
    handle_->setPixmap(QIcon(QString::fromLatin1(kHandleIcon)).pixmap(style->handleIconSize()));
    handleHome_ = QRect((frame.width() - trackSize.width()) / 2, (frame.height() - handleSize.height()) / 2,
                        handleSize.width(), handleSize.height());
    handle_->setGeometry(handleHome_);

    maxTravel_ = std::max(0, trackRect_.width() - handleHome_.width());
}

int SlideEraser::handleOffset() const { return handle_->x() - handleHome_.x(); }

QRect SlideEraser::handleGeometry() const { return handle_->geometry(); }

bool SlideEraser::hintVisible() const { return !hint_->isHidden(); }

void SlideEraser::mousePressEvent(QMouseEvent* event) {
    event->accept();
    const QRect h = handle_->geometry();
    const QPointF p = event->localPos();
    if (p.x() >= h.left() - kGrabMargin && p.x() < h.right() + kGrabMargin && p.y() >= h.top() - kGrabMargin &&
        p.y() <= h.bottom() + kGrabMargin) {
        dragging_ = true;
        pressPos_ = p;
    }
}

void SlideEraser::mouseMoveEvent(QMouseEvent* event) {
    event->accept();
    if (!dragging_)
        return;
    float d = static_cast<float>(event->localPos().x() - pressPos_.x());
    d = std::clamp(d, 0.0f, static_cast<float>(maxTravel_));
    travel_ = d;
    handle_->setGeometry(handleHome_.translated(static_cast<int>(d), 0));
    hint_->hide();
}

void SlideEraser::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    if (!dragging_)
        return;
    dragging_ = false;
    // A control without travel cannot be slid, so it never clears.
    const float ratio = maxTravel_ > 0 ? travel_ / static_cast<float>(maxTravel_) : 0.0f;
    travel_ = 0;
    hint_->show();
    handle_->setGeometry(handleHome_);
    if (ratio > kClearRatio)
        emit triggered();
}

void SlideEraser::enterEvent(QEvent* event) {
    setCursor(Qt::PointingHandCursor);
    QFrame::enterEvent(event);
}

void SlideEraser::leaveEvent(QEvent* event) {
    unsetCursor();
    QFrame::leaveEvent(event);
}
