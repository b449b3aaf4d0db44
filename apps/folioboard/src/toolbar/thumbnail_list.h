#pragma once
// The page list that the page bar slides in from the right screen edge: one
// row per page with its number, a picture, a check mark on the current page
// and a close button. A tap asks for a page, a close button for its deletion;
// the list reports both through itemListChanged and never touches the pages
// itself. Row r shows page r + 1.
#include <QFrame>
#include <QList>
#include <QListWidget>
#include <QPair>

#include "apps/folioboard/src/folio_enum.h"
#include "apps/folioboard/src/toolbar/bar_styles.h"

class QLabel;
class QPushButton;

class ThumbnailItme : public QFrame {
    Q_OBJECT

 public:
    explicit ThumbnailItme(int index, QWidget* parent = nullptr);

    // Selected rows show the selected picture frame and the check mark.
    void setSelected(bool selected);
    bool isSelected() const { return selected_; }
    void setIndex(int index);  // also the number shown
    int index() const { return index_; }
    // Scaled to the picture size, aspect ratio ignored (a picture of that size
    // is shown as it is).
    void setPixmap(const QPixmap& pixmap);
    QSize pictureSize() const;
    QSize itemSize() const;

 signals:
    void closeSignal(ThumbnailItme* self);

 private slots:
    void onCloseClicked();

 private:
    QLabel* indexLabel_;
    QLabel* picture_;
    ThumbnailItemStyle::Style* style_;
    int index_ = 0;
    bool selected_ = false;
    QLabel* check_;
    QPushButton* close_;
};

class ThumbnailList : public QListWidget {
    Q_OBJECT

 public:
    explicit ThumbnailList(QWidget* parent = nullptr);

    // Page numbers count from 1. Updates the picture of that page's row, or
    // appends one row numbered `page` when the list is shorter.
    void setThumbnail(int page, const QPixmap& pixmap);
    // Appends one row numbered `page`, without a picture, when the list is
    // shorter; an existing row keeps its picture.
    void addEntry(int page);
    // setThumbnail, then moves the current row: mode 1 to that page's row
    // (marked), mode 2 to the row before it (unmarked).
    void updateItem(int page, const QPixmap& pixmap, int mode);
    // The same with the row's picture left as it is (addEntry).
    void updateItem(int page, int mode);
    // Moves the mark from `prev`'s row to `page`'s row; the current row stays.
    void selectPage(int page, int prev);
    void setItemWidth(int width) { itemWidth_ = width; }
    void setItemExtraHeight(int height) { itemExtraHeight_ = height; }

    int currentRowIndex() const { return currentRow_; }
    ThumbnailItme* entry(int row) const;
    int entryCount() const { return entries_.size(); }

 signals:
    // current, pre: rows; item: the entry at `current`.
    void itemListChanged(int current, int pre, ThumbnailItme* item, FolioEnum::ItemAction action);

 public slots:
    void onItemClicked(const QModelIndex& index);
    void onItemClosed(ThumbnailItme* closed);

 private:
    // A null pixmap leaves an existing row's picture alone.
    void appendOrUpdate(int page, const QPixmap* pixmap);
    void moveCurrent(int page, int mode);

    QWidget* parent_;
    QList<QPair<QListWidgetItem*, ThumbnailItme*>> entries_;
    int currentRow_ = -1;
    int itemExtraHeight_ = 0;
    int itemWidth_ = 0;
};
