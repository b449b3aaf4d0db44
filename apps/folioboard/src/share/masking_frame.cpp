#include "apps/folioboard/src/share/masking_frame.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "logging/clog.h"

namespace {

const char* const kVeilSheet = "QWidget#widget{background:rgba(0,0,0,0.5);}";

}  // namespace

MaskingFrame::MaskingFrame(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("MaskingFrame"));
    setWindowTitle(QStringLiteral("Frame"));
    resize(400, 300);
    auto* outer = new QHBoxLayout(this);
    outer->setObjectName(QStringLiteral("horizontalLayout"));
    outer->setContentsMargins(0, 0, 0, 0);
    widget_ = new QWidget(this);
    widget_->setObjectName(QStringLiteral("widget"));
    contentLayout_ = new QHBoxLayout(widget_);
    contentLayout_->setObjectName(QStringLiteral("horizontalLayout_2"));
    outer->addWidget(widget_);

    setFocusPolicy(Qt::StrongFocus);
    setFocus();
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setStyleSheet(QString::fromLatin1(kVeilSheet));
}

void MaskingFrame::setContent(QWidget* content) {
    if (!content)
        return;
    contentLayout_->addWidget(content);
    content_ = content;
    content->installEventFilter(this);
}

void MaskingFrame::showMask() {
    shown_ = true;
    show();
    if (content_)
        content_->show();
}

void MaskingFrame::hideMask() {
    shown_ = false;
    hide();
}

void MaskingFrame::hideKeepState() { hide(); }

bool MaskingFrame::eventFilter(QObject* watched, QEvent* event) {
    if (content_ && watched == content_ && event->type() == QEvent::HideToParent) {
        hideMask();
        return true;
    }
    return QFrame::eventFilter(watched, event);
}

void MaskingFrame::mousePressEvent(QMouseEvent* event) {
    gLog.debug("QMouseEvent");
    event->accept();
}

void MaskingFrame::mouseMoveEvent(QMouseEvent* event) { event->accept(); }

void MaskingFrame::mouseReleaseEvent(QMouseEvent* event) { event->accept(); }

// ---------------------------------------------------------------------------

MaskingDialog::MaskingDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("MaskingDialog"));
    setWindowTitle(QStringLiteral("Dialog"));
    resize(400, 300);
    auto* outer = new QVBoxLayout(this);
    outer->setObjectName(QStringLiteral("verticalLayout"));
    outer->setContentsMargins(0, 0, 0, 0);
    widget_ = new QWidget(this);
    widget_->setObjectName(QStringLiteral("widget"));
    contentLayout_ = new QHBoxLayout(widget_);
    contentLayout_->setObjectName(QStringLiteral("horizontalLayout"));
    outer->addWidget(widget_);

    setWindowFlags(Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(true);
    setStyleSheet(QString::fromLatin1(kVeilSheet));
}

void MaskingDialog::setContent(QWidget* content) {
    if (!content)
        return;
    contentLayout_->addWidget(content);
    content_ = content;
    content->installEventFilter(this);
}

void MaskingDialog::showMask() {
    hidden_ = false;
    show();
    if (content_)
        content_->show();
}

void MaskingDialog::hideMask() {
    hidden_ = true;
    hide();
}

bool MaskingDialog::eventFilter(QObject* watched, QEvent* event) {
    if (content_ && watched == content_ && event->type() == QEvent::HideToParent) {
        hide();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
