#pragma once
// The bottom bar's small self-painted buttons: the round colour switch, the
// square icon button with a rounded top-left highlight (selection tool, palette
// button), and the undo and redo buttons that shrink while pressed.
#include <QColor>
#include <QPropertyAnimation>
#include <QSize>
#include <QWidget>

#include "apps/folioboard/src/toolbar/svg_icon.h"

// A round swatch; the chosen one shows a white and a black ring around its colour.
class SwitchButton : public QWidget {
    Q_OBJECT

 public:
    explicit SwitchButton(QWidget* parent = nullptr);
    void setChecked(bool checked, bool repaint);
    bool isChecked() const { return checked_; }
    void setColour(QColor colour, bool repaint);
    QColor colour() const { return colour_; }

 signals:
    // Every press, also on a checked switch.
    void triggered(QObject* object, QColor color);

 protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

 private:
    bool checked_ = false;
    QColor colour_ = QColor(255, 255, 255, 255);
};

// The square of side `side` centred on the shorter side of a w x h widget, inset
// by 20 % (the middle 60 %): where the square buttons draw their icons.
QRectF iconSquare(int w, int h);

class SelectWidget : public QWidget {
    Q_OBJECT

 public:
    explicit SelectWidget(QWidget* parent = nullptr);
    void setChecked(bool checked, bool repaint);
    bool isChecked() const { return checked_; }
    void setSvgPath(const QString& path);
    void setIconColour(QColor colour);
    QColor iconColour() const { return iconColour_; }
    void setBackgroundColour(QColor colour, bool repaint);
    void setRadius(double radius) { radius_ = radius; }

 signals:
    // Every press, also on a checked button.
    void triggered();

 protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

 private:
    bool checked_ = false;
    QColor backgroundColour_;
    QColor iconColour_;
    SvgIcon icon_;
    double radius_ = 10.0;
};

enum RACTION { RACTION_UNDO = 0, RACTION_REDO = 1 };

// Undo (kind 0) or redo. A press reports at once and shrinks the icon; after the
// release it springs back in 75 ms, and presses in between are not reported.
class RevokeButton : public QWidget {
    Q_OBJECT
    Q_PROPERTY(float scale READ scale WRITE setScale)
    Q_PROPERTY(QSize m_size READ storedSize WRITE setStoredSize)

 public:
    explicit RevokeButton(QWidget* parent = nullptr);
    // Any kind but 0 is redo.
    RevokeButton(int kind, QWidget* parent = nullptr);
    RACTION kind() const { return kind_; }
    void setIconColour(QColor colour);
    QColor iconColour() const { return iconColour_; }
    bool isPressed() const { return pressed_; }
    float scale() const { return scale_; }
    void setScale(float scale);
    QSize storedSize() const { return size_; }
    void setStoredSize(QSize size);

 signals:
    void mytriggered(QObject* object, RACTION type);
    void released(QObject* object, RACTION type);  // declared for callers; never emitted

 protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;

 private:
    void springBack();

    RACTION kind_;
    bool pressed_ = false;
    QColor iconColour_;
    SvgIcon icon_;
    float scale_ = 1.0f;
    QSize size_;
    QPropertyAnimation animation_;
};
