#include "apps/folioboard/src/share/tips.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "apps/folioboard/src/share/share_icons.h"
#include "logging/clog.h"
#include "platform/qt/display_info.h"

namespace {

bool g_tipShowing = false;
QPointer<Tips> g_current;

}  // namespace

Tips::Tips(QWidget* parent) : Tips(QString(), parent) {}

Tips::Tips(const QString& text, QWidget* parent) : QFrame(parent), keptText_(text) {
    setObjectName(QStringLiteral("Tips"));
    setWindowTitle(QStringLiteral("Frame"));
    resize(400, 300);
    auto* layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    widget_ = new QWidget(this);
    widget_->setObjectName(QStringLiteral("widget"));
    auto* row = new QHBoxLayout(widget_);
    row->setObjectName(QStringLiteral("horizontalLayout_2"));
    icon_ = new QLabel(widget_);
    icon_->setObjectName(QStringLiteral("icon"));
    row->addWidget(icon_);
    text_ = new QLabel(widget_);
    text_->setObjectName(QStringLiteral("text"));
    row->addWidget(text_);
    closeButton_ = new QPushButton(widget_);
    closeButton_->setObjectName(QStringLiteral("closeBnt"));
    row->addWidget(closeButton_);
    layout->addWidget(widget_);
    init();
}

Tips::~Tips() {
    // Whoever deletes the live toast of show (its own close, or a parent going
    // away), the next toast may come; an older one deleted late changes nothing.
    if (autoDelete_ && g_current.data() == this)
        g_tipShowing = false;
}

void Tips::init() {
    initShareResources();
    style_ = TipsStyle::instance();
    layout()->setContentsMargins(0, 0, 0, 0);
    layout()->setSpacing(0);
    widget_->layout()->setContentsMargins(0, 0, 0, 0);
    widget_->layout()->setSpacing(0);

    setStyleSheet(style_->frameSheet());
    widget_->setStyleSheet(style_->widgetSheet());
    icon_->setStyleSheet(style_->iconSheet());
    icon_->setAlignment(Qt::AlignCenter);
    icon_->setPixmap(renderSvgIcon(QStringLiteral(":/FolioBoard/Resources/images/info.svg"), style_->iconSize()));
    text_->setStyleSheet(style_->textSheet());
    text_->setAlignment(Qt::AlignCenter);
    closeButton_->setFlat(true);  // the cross alone, no button bevel
    closeButton_->setStyleSheet(style_->closeButtonSheet());
    closeButton_->setIconSize(style_->closeIconSize());
    closeButton_->setIcon(QIcon(renderWhiteSvgIcon(QString::fromLatin1(kShareCloseIcon), style_->closeIconSize())));
    text_->adjustSize();

    timer_ = new QTimer(this);
    timer_->setInterval(3000);
    connect(closeButton_, &QPushButton::clicked, this, &Tips::onClose);
    connect(timer_, &QTimer::timeout, this, &Tips::onClose);
    timer_->start();
}

void Tips::setText(const QString& text) { text_->setText(text); }

QString Tips::text() const { return text_->text(); }

void Tips::setInterval(int msec) {
    if (!timer_)
        return;
    if (timer_->isActive()) {
        timer_->stop();
        timer_->setInterval(msec);
        timer_->start();
    } else {
        timer_->setInterval(msec);
    }
}

int Tips::interval() const { return timer_ ? timer_->interval() : 0; }

void Tips::showTip() {
    QFrame::show();
    g_tipShowing = true;
    if (timer_->isActive())
        timer_->stop();
    timer_->start();
}

void Tips::hideTip() {
    if (timer_->isActive())
        timer_->stop();
    hide();
    g_tipShowing = false;
}

void Tips::onClose() {
    hideTip();
    g_tipShowing = false;
    if (autoDelete_) {
        gLog.debug("autoDelete");
        deleteLater();
    }
}

Tips* Tips::show(QWidget* parent, const QString& text, int msec) {
    if (g_tipShowing)
        return nullptr;
    g_tipShowing = true;
    auto* tip = new Tips(parent);
    if (!parent) {
        tip->setWindowFlags(tip->windowFlags() | Qt::FramelessWindowHint);
        tip->setWindowModality(Qt::ApplicationModal);
        tip->setAttribute(Qt::WA_TranslucentBackground);
    }
    tip->setText(text);
    tip->autoDelete_ = true;
    tip->setInterval(msec);
    tip->adjustSize();
    tip->showTip();
    const QRect screen = platform::DisplayInfo::instance()->geometry();
    tip->move((screen.width() - tip->width()) / 2, (screen.height() - tip->height()) / 2);
    g_current = tip;
    return tip;
}

bool Tips::tipShowing() { return g_tipShowing; }

Tips* Tips::current() { return g_current.data(); }
