#include "apps/folioboard/src/share/qrcode_frame.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

#include "apps/folioboard/src/share/share_icons.h"

QRCodeFrame::QRCodeFrame(QWidget* parent, QRCodeStyle::Style* style) : QFrame(parent), style_(style) {
    setObjectName(QStringLiteral("QRCodeFrame"));
    setWindowTitle(QStringLiteral("Frame"));
    resize(400, 300);
    auto* layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    title_ = new QWidget(this);
    title_->setObjectName(QStringLiteral("title"));
    auto* titleRow = new QHBoxLayout(title_);
    titleRow->setObjectName(QStringLiteral("horizontalLayout"));
    titleRow->setContentsMargins(0, 0, 0, 0);
    titleLabel_ = new QLabel(QStringLiteral("扫描二维码"), title_);
    titleLabel_->setObjectName(QStringLiteral("titleLabel"));
    titleLabel_->setMinimumSize(0, 0);
    titleRow->addWidget(titleLabel_);
    titleRow->addItem(new QSpacerItem(217, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    closeButton_ = new QPushButton(title_);
    closeButton_->setObjectName(QStringLiteral("closebnt"));
    titleRow->addWidget(closeButton_);
    layout->addWidget(title_);

    line_ = new QFrame(this);
    line_->setObjectName(QStringLiteral("line"));
    line_->setFrameShape(QFrame::HLine);
    line_->setFrameShadow(QFrame::Sunken);
    line_->setStyleSheet(QStringLiteral("QFrame{                max-height:1px;min-height:1px;\t\t\t\tborder:none;background-color:rgba(206,206,206,1);}"));
    layout->addWidget(line_);

    auto* codeRow = new QHBoxLayout();
    codeRow->setObjectName(QStringLiteral("horizontalLayout_2"));
    codeRow->setSpacing(0);
    qrcode_ = new QLabel(this);
    qrcode_->setObjectName(QStringLiteral("qrcode"));
    qrcode_->setAlignment(Qt::AlignCenter);
    codeRow->addWidget(qrcode_);
    layout->addLayout(codeRow);

    textTip_ = new QLabel(QStringLiteral("扫描上方二维码，获取图片"), this);
    textTip_->setObjectName(QStringLiteral("textTip"));
    textTip_->setAlignment(Qt::AlignCenter);
    layout->addWidget(textTip_);
    layout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    init();
}

void QRCodeFrame::init() {
    initShareResources();
    if (!style_)
        style_ = QRCodeStyle::instance();
    setStyleSheet(style_->frameSheet());
    title_->setStyleSheet(style_->titleSheet());
    titleLabel_->setStyleSheet(style_->titleLabelSheet());
    closeButton_->setFlat(true);  // the cross alone, no button bevel
    closeButton_->setStyleSheet(style_->closeButtonSheet());
    closeButton_->setIconSize(style_->closeIconSize());
    closeButton_->setIcon(QIcon(renderSvgIcon(QString::fromLatin1(kShareCloseIcon), style_->closeIconSize())));
    qrcode_->setStyleSheet(style_->qrcodeSheet());
    textTip_->setStyleSheet(style_->textTipSheet());
    connect(closeButton_, &QPushButton::clicked, this, &QWidget::hide);
}

void QRCodeFrame::setQRCode(const QPixmap& code) {
    if (code.width() <= 0 || code.height() <= 0) {
        qrcode_->clear();
        return;
    }
    const QSize box = style_->qrcodeSize();
    const long long pw = code.width(), ph = code.height();
    long long w = box.width(), h = box.height();
    if (pw * box.height() > ph * box.width())
        h = ph * box.width() / pw;
    else
        w = pw * box.height() / ph;
    qrcode_->setPixmap(code.scaled(static_cast<int>(w), static_cast<int>(h), Qt::IgnoreAspectRatio,
                                   Qt::FastTransformation));
}
