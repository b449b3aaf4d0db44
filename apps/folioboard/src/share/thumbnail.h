#pragma once
// One checkable page of the share dialog: the page's picture, its number in the
// bottom-right corner and a check mark in the top-right corner while chosen. The
// whole thumbnail is its check box.
#include <QFrame>
#include <QPixmap>

#include "apps/folioboard/src/share/share_styles.h"

class QCheckBox;
class QLabel;
class ThumbailItemInterface;

class Thumbnail : public QFrame {
    Q_OBJECT

 public:
    // The item is not owned; it must outlive the thumbnail.
    Thumbnail(ThumbailItemInterface* item, QWidget* parent = nullptr);

    void setChecked(bool checked);
    bool isChecked() const;
    // The picture, scaled to the style's image size (aspect kept by expanding).
    void setPixmap(const QPixmap& pixmap);
    const QPixmap& pixmap() const { return image_; }
    ThumbailItemInterface* item() const { return item_; }
    QCheckBox* checkBox() const { return checkBox_; }
    QLabel* checkMark() const { return checkMark_; }
    QLabel* numberLabel() const { return number_; }

 signals:
    // index: the page number.
    void thumbnailChecked(int index, bool checked);

 protected:
    void paintEvent(QPaintEvent* event) override;

 private:
    void onStateChanged(int state);

    QCheckBox* checkBox_;
    ThumbailItemInterface* item_;
    QLabel* number_;
    QLabel* checkMark_;
    QPixmap image_;
};

// A transparent widget of a thumbnail's size that pads a row of the grid.
QWidget* createThumbnailPlaceholder(QWidget* parent = nullptr);
