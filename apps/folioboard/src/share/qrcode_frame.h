#pragma once
// The QR code pop-up: a title with a close cross, the code, and a hint below.
// Its close button hides it, which hides the mask that hosts it.
#include <QFrame>
#include <QPixmap>

#include "apps/folioboard/src/share/share_styles.h"

class QLabel;
class QPushButton;

class QRCodeFrame : public QFrame {
    Q_OBJECT

 public:
    // Without a style the frame takes the process's (QRCodeStyle::instance()).
    explicit QRCodeFrame(QWidget* parent = nullptr, QRCodeStyle::Style* style = nullptr);

    // Fits the bitmap into the style's code box, keeping its aspect ratio, without
    // smoothing (the modules stay sharp). An empty bitmap clears the picture.
    void setQRCode(const QPixmap& code);

    QLabel* codeLabel() const { return qrcode_; }
    QPushButton* closeButton() const { return closeButton_; }

 private:
    void init();

    QRCodeStyle::Style* style_ = nullptr;
    QWidget* title_;
    QLabel* titleLabel_;
    QPushButton* closeButton_;
    QFrame* line_;
    QLabel* qrcode_;
    QLabel* textTip_;
};
