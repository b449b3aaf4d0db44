#include "apps/folioboard/src/share/loading_frame.h"

#include <algorithm>
#include <climits>

#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

LoadingFrame::LoadingFrame(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("LoadingFrame"));
    setWindowTitle(QStringLiteral("Frame"));
    resize(400, 300);
    auto* layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    processText_ = new QLabel(this);
    processText_->setObjectName(QStringLiteral("processText"));
    layout->addWidget(processText_);
    pixLabel_ = new QLabel(this);
    pixLabel_->setObjectName(QStringLiteral("pix_label"));
    layout->addWidget(pixLabel_);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    init();
}

LoadingFrame::~LoadingFrame() {
    stop();
    delete timer_;
}

void LoadingFrame::init() {
    timer_ = new QTimer(this);
    timer_->setInterval(50);
    index_ = 0;
    range_ = 100;
    layout()->setContentsMargins(0, 0, 0, 0);
    processText_->setAlignment(Qt::AlignVCenter);
    processText_->hide();
    pixLabel_->setAlignment(Qt::AlignCenter);
    connect(timer_, &QTimer::timeout, this, &LoadingFrame::frameChage);
}

void LoadingFrame::setPixmaps(const QStringList& paths) {
    const bool wasRunning = running();
    if (wasRunning)
        timer_->stop();
    frames_.clear();
    for (const QString& path : paths)
        frames_.append(QPixmap(path).scaled(100, 100, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation));
    if (wasRunning)
        timer_->start();
}

void LoadingFrame::setInterval(int msec) { timer_->setInterval(msec); }

void LoadingFrame::start() {
    if (!timer_->isActive())
        timer_->start();
}

void LoadingFrame::stop() {
    if (timer_ && timer_->isActive())
        timer_->stop();
}

void LoadingFrame::showLoading() {
    start();
    show();
}

void LoadingFrame::hideLoading() {
    stop();
    hide();
}

bool LoadingFrame::running() const { return timer_->isActive(); }

int LoadingFrame::interval() const { return timer_->interval(); }

void LoadingFrame::frameChage() {
    if (frames_.isEmpty())
        return;
    if (index_ >= frames_.size())
        index_ = 0;
    pixLabel_->setPixmap(frames_[index_]);
    ++index_;
}

void LoadingFrame::setValue(int value) {
    if (range_ == 0 || processText_->isHidden())
        return;
    // No lower bound: a negative value shows as it is.
    const long long percent = std::max<long long>(std::min<long long>(value * 100LL / range_, 100), INT_MIN);
    processText_->setText(QStringLiteral("%1%").arg(percent));
}

void LoadingFrame::setRange(int sum) { range_ = sum; }
