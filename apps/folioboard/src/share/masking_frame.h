#pragma once
// The veil of the whiteboard's pop-ups: a frameless translucent window laid over
// the area its owner gives it, black at 50 % opacity, with one content widget in
// its middle. A click on the veil reaches nothing below and closes nothing; hiding
// the content hides the whole mask. MaskingDialog is the same on a QDialog, with
// an inverse mark and a plain hide when its content hides.
//
// Without a compositing manager the veil shows black (no translucency on X11).
#include <QDialog>
#include <QFrame>

class QHBoxLayout;

class MaskingFrame : public QFrame {
    Q_OBJECT

 public:
    explicit MaskingFrame(QWidget* parent = nullptr);

    // Puts the content into the middle of the mask and watches it being hidden.
    void setContent(QWidget* content);
    QWidget* content() const { return content_; }

    void showMask();       // shown = true; the mask and its content show
    void hideMask();       // shown = false; the mask hides
    void hideKeepState();  // the mask hides; the mark stays as it was
    bool isShown() const { return shown_; }

 protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

 private:
    QWidget* widget_;
    QHBoxLayout* contentLayout_;
    QWidget* content_ = nullptr;
    bool shown_ = false;
};

class MaskingDialog : public QDialog {
    Q_OBJECT

 public:
    explicit MaskingDialog(QWidget* parent = nullptr);

    void setContent(QWidget* content);
    void showMask();  // clears the hidden mark and shows
    void hideMask();  // sets the hidden mark and hides
    bool maskHidden() const { return hidden_; }

 protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

 private:
    QWidget* widget_;
    QHBoxLayout* contentLayout_;
    QWidget* content_ = nullptr;
    bool hidden_ = false;
};
