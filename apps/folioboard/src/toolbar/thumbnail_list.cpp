#include "apps/folioboard/src/toolbar/thumbnail_list.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScroller>

#include "apps/folioboard/src/share/share_icons.h"
#include "apps/folioboard/src/toolbar/text_button.h"

namespace {

const char* const kCheckIcon = ":/FolioBoard/Resources/images/Ro-thumbnail-check.svg";
const char* const kCloseIcon = ":/FolioBoard/Resources/images/Ro-toolbar-close.svg";

}  // namespace

ThumbnailItme::ThumbnailItme(int index, QWidget* parent)
    : QFrame(parent), style_(ThumbnailItemStyle::instance()), index_(index) {
    initToolbarResources();
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("ThumbnailItme"));
    resize(400, 300);
    setWindowTitle(tr("Frame"));
    auto* layout = new QHBoxLayout(this);
    layout->setObjectName(QStringLiteral("horizontalLayout"));
    indexLabel_ = new QLabel(this);
    indexLabel_->setObjectName(QStringLiteral("indexLabel"));
    layout->addWidget(indexLabel_);
    picture_ = new QLabel(this);
    picture_->setObjectName(QStringLiteral("pixmap"));
    layout->addWidget(picture_);

    setStyleSheet(style_->frameSheet());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    indexLabel_->setStyleSheet(style_->indexLabelSheet());
    indexLabel_->setText(QString::number(index));
    indexLabel_->setAlignment(Qt::AlignCenter);
    picture_->setStyleSheet(style_->pictureSheet());

    const QSize picture = style_->pictureSize();
    check_ = new QLabel(picture_);
    check_->setStyleSheet(style_->checkSheet());
    const QSize checkSize = style_->checkIconSize();
    check_->setPixmap(renderSvgIcon(QString::fromLatin1(kCheckIcon), checkSize));
    check_->setGeometry((picture.width() - checkSize.width()) / 2, (picture.height() - checkSize.height()) / 2,
                        checkSize.width(), checkSize.height());
    check_->hide();

    close_ = new QPushButton(picture_);
    close_->setStyleSheet(style_->closeButtonSheet());
    const QSize closeSize = style_->closeIconSize();
    close_->setIcon(QIcon(renderSvgIcon(QString::fromLatin1(kCloseIcon), closeSize)));
    close_->setIconSize(closeSize);
    const int m = style_->closeMargin();
    close_->setGeometry(picture.width() - closeSize.width() + m, m, closeSize.width(), closeSize.height());
    connect(close_, &QPushButton::clicked, this, &ThumbnailItme::onCloseClicked);
}

void ThumbnailItme::setSelected(bool selected) {
    selected_ = selected;
    picture_->setStyleSheet(selected ? style_->pictureSelectedSheet() : style_->pictureSheet());
    check_->setVisible(selected);
}

void ThumbnailItme::setIndex(int index) {
    index_ = index;
    indexLabel_->setText(QString::number(index));
}

void ThumbnailItme::setPixmap(const QPixmap& pixmap) {
    picture_->setPixmap(pixmap.size() == pictureSize()
                            ? pixmap
                            : pixmap.scaled(pictureSize(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

QSize ThumbnailItme::pictureSize() const { return style_->pictureSize(); }

QSize ThumbnailItme::itemSize() const { return style_->itemSize(); }

void ThumbnailItme::onCloseClicked() { emit closeSignal(this); }

// ---------------------------------------------------------------------------

ThumbnailList::ThumbnailList(QWidget* parent) : QListWidget(parent), parent_(parent) {
    setSpacing(0);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setItemAlignment(Qt::AlignCenter);
    setViewMode(QListView::ListMode);
    setFlow(QListView::TopToBottom);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    QScroller::grabGesture(this, QScroller::LeftMouseButtonGesture);
    connect(this, &QListWidget::clicked, this, &ThumbnailList::onItemClicked);
}

ThumbnailItme* ThumbnailList::entry(int row) const {
    return row >= 0 && row < entries_.size() ? entries_[row].second : nullptr;
}

void ThumbnailList::appendOrUpdate(int page, const QPixmap* pixmap) {
    if (entries_.size() < page) {
        auto* item = new QListWidgetItem(this);
        auto* row = new ThumbnailItme(page, this);
        row->setIndex(page);
        if (pixmap)
            row->setPixmap(*pixmap);
        item->setSizeHint(QSize(itemWidth_, row->itemSize().height() + itemExtraHeight_));
        setItemWidget(item, row);
        connect(row, &ThumbnailItme::closeSignal, this, &ThumbnailList::onItemClosed);
        entries_.append(qMakePair(item, row));
    } else if (page >= 1 && pixmap) {
        entries_[page - 1].second->setPixmap(*pixmap);
    }
}

void ThumbnailList::setThumbnail(int page, const QPixmap& pixmap) { appendOrUpdate(page, &pixmap); }

void ThumbnailList::addEntry(int page) { appendOrUpdate(page, nullptr); }

void ThumbnailList::updateItem(int page, const QPixmap& pixmap, int mode) {
    appendOrUpdate(page, &pixmap);
    moveCurrent(page, mode);
}

void ThumbnailList::updateItem(int page, int mode) {
    appendOrUpdate(page, nullptr);
    moveCurrent(page, mode);
}

void ThumbnailList::moveCurrent(int page, int mode) {
    if (ThumbnailItme* current = entry(currentRow_))
        current->setSelected(false);
    if (mode == 1) {
        currentRow_ = page - 1;
        if (ThumbnailItme* row = entry(currentRow_)) {
            row->setSelected(true);
            setCurrentItem(entries_[currentRow_].first);
        }
    } else if (mode == 2) {
        currentRow_ = std::max(page - 2, 0);
        if (entry(currentRow_))
            setCurrentItem(entries_[currentRow_].first);
    }
}

void ThumbnailList::selectPage(int page, int prev) {
    if (prev <= 0 || entries_.size() < page || entries_.size() < prev || page <= 0)
        return;
    if (prev != page)
        entries_[prev - 1].second->setSelected(false);
    entries_[page - 1].second->setSelected(true);
    setCurrentItem(entries_[page - 1].first);
}

void ThumbnailList::onItemClicked(const QModelIndex& index) {
    const int row = index.row();
    if (row < 0 || row >= entries_.size() || row == currentRow_)
        return;
    if (ThumbnailItme* current = entry(currentRow_))
        current->setSelected(false);
    ThumbnailItme* tapped = entries_[row].second;
    tapped->setSelected(true);
    setCurrentItem(entries_[row].first);
    emit itemListChanged(row, currentRow_, tapped, FolioEnum::ItemSelected);
    currentRow_ = row;
}

void ThumbnailList::onItemClosed(ThumbnailItme* closed) {
    const int n = entries_.size();
    if (n <= 1)
        return;  // the last page stays
    const int cur = currentRow_;
    int removed = -1;
    int next = cur;
    QListWidgetItem* removedItem = nullptr;
    for (int row = 0; row < entries_.size(); ++row) {
        if (removed < 0) {
            if (entries_[row].second->index() != closed->index())
                continue;
            removed = row;
            removedItem = takeItem(row);
            entries_.removeAt(row);
            if (removed == cur)
                next = removed < n - 1 ? removed : (removed > 0 ? removed - 1 : cur);
            else
                next = removed < cur ? cur - 1 : cur;
            --row;  // the following entry moved into this row
            continue;
        }
        entries_[row].second->setIndex(entries_[row].second->index() - 1);
    }
    if (removed < 0 || next >= entries_.size() || next < 0) {
        delete removedItem;
        return;
    }
    emit itemListChanged(next, removed, entries_[next].second, FolioEnum::ItemRemoved);
    delete removedItem;
    currentRow_ = next;
    setCurrentItem(entries_[next].first);
    entries_[next].second->setSelected(true);
}
