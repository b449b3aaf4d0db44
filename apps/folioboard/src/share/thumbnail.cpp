#include "apps/folioboard/src/share/thumbnail.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

#include "apps/folioboard/src/share/share_icons.h"
#include "board/scene/page_manager.h"

namespace {

// One style object and one check mark for all thumbnails, made with the first.
struct Shared {
    ThumbnailStyle::Style* style;
    QPixmap checkMark;
};

const Shared& shared() {
    static const Shared s = [] {
        ThumbnailStyle::Style* style = ThumbnailStyle::instance();
        return Shared{style, renderSvgIcon(QStringLiteral(":/FolioBoard/Resources/images/Ro-toolbar-check.svg"),
                                           style->checkMarkSize())};
    }();
    return s;
}

}  // namespace

Thumbnail::Thumbnail(ThumbailItemInterface* item, QWidget* parent) : QFrame(parent), item_(item) {
    setObjectName(QStringLiteral("Thumbnail"));
    setWindowTitle(QStringLiteral("Frame"));
    resize(400, 300);
    auto* layout = new QHBoxLayout(this);
    layout->setObjectName(QStringLiteral("horizontalLayout"));
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    checkBox_ = new QCheckBox(this);
    checkBox_->setObjectName(QStringLiteral("checkBox"));
    layout->addWidget(checkBox_);

    const Shared& s = shared();
    const QSize a = s.style->frameSize(), b = s.style->labelSize(), c = s.style->imageSize();
    setStyleSheet(s.style->frameSheet());
    checkBox_->setStyleSheet(s.style->checkBoxSheet());

    const int dx = (a.width() - c.width()) / 2, dy = (a.height() - c.height()) / 2;
    number_ = new QLabel(QString::number(item_->pageNumber), this);
    number_->setStyleSheet(s.style->numberSheet());
    number_->setAlignment(Qt::AlignCenter);
    number_->setGeometry(a.width() - b.width() - dx, a.height() - b.height() - dy, b.width(), b.height());

    image_ = item_->smallPixmap().scaled(c, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);

    checkMark_ = new QLabel(this);
    checkMark_->setStyleSheet(s.style->checkMarkSheet());
    checkMark_->setPixmap(s.checkMark);
    checkMark_->setGeometry(a.width() - b.width(), 0, b.width(), b.height());
    checkMark_->setVisible(item_->checked);

    checkBox_->setChecked(item_->checked);
    connect(checkBox_, &QCheckBox::stateChanged, this, &Thumbnail::onStateChanged);
}

void Thumbnail::setChecked(bool checked) { checkBox_->setChecked(checked); }

bool Thumbnail::isChecked() const { return checkBox_->isChecked(); }

void Thumbnail::setPixmap(const QPixmap& pixmap) {
    image_ = pixmap.scaled(shared().style->imageSize(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    update();
}

void Thumbnail::onStateChanged(int state) {
    const bool checked = state == Qt::Checked;
    item_->checked = checked;
    checkMark_->setVisible(checked);
    emit thumbnailChecked(item_->pageNumber, checked);
}

void Thumbnail::paintEvent(QPaintEvent* event) {
    if (!image_.isNull()) {
        QPainter painter(this);
        painter.drawPixmap((width() - image_.width()) / 2, (height() - image_.height()) / 2, image_);
    }
    QFrame::paintEvent(event);
}

QWidget* createThumbnailPlaceholder(QWidget* parent) {
    auto* placeholder = new QWidget(parent);
    placeholder->setStyleSheet(shared().style->placeholderSheet());
    return placeholder;
}
