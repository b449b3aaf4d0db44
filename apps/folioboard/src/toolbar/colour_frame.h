#pragma once
// The colour palette that pops up above the bottom bar: twelve swatches under a
// title strip with a pin button. Unpinned, the bar shows and hides it; pinned
// (shadowed, close icon) it stays up through other tool changes and can be
// dragged by its owner, who places it (movePos).
#include <QColor>
#include <QFrame>
#include <QIcon>
#include <QList>
#include <QPoint>
#include <QWidget>

#include "apps/folioboard/src/toolbar/svg_icon.h"

class QLabel;
class QPushButton;

namespace ColourFrameStyle {
class Style;
}

// One swatch; a press checks it and reports its colour.
class Colour : public QWidget {
    Q_OBJECT

 public:
    explicit Colour(QWidget* parent = nullptr);
    Colour(const QColor& colour, QWidget* parent = nullptr);
    QColor colour() const { return colour_; }
    void setChecked(bool checked, bool repaint);
    bool isChecked() const { return checked_; }
    void setRadius(double radius) { radius_ = radius; }

 signals:
    void triggered(QColor color);

 protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

 private:
    QColor colour_ = QColor(255, 255, 255, 255);
    bool checked_ = false;
    double radius_ = 10.0;
    SvgIcon checkIcon_;
};

class ColourFrame : public QFrame {
    Q_OBJECT

 public:
    explicit ColourFrame(QWidget* parent = nullptr);

    // Checks the swatch of `colour` alone (none when it is not in the palette).
    void setCurrentColour(QColor colour);
    QColor currentColour() const { return currentColour_; }
    // Hides and unpins, unless pinned and not forced.
    void dismiss(bool force);
    // Pinned: unpins and stays up; otherwise shows or hides.
    void toggle();
    bool isPinned() const { return pinned_; }

    const QList<Colour*>& swatches() const { return swatches_; }
    QPushButton* pinButton() const { return pinButton_; }
    static const QList<QColor>& paletteColours();

 public slots:
    void onColourChosen(QColor colour);
    void onPinClicked();

 signals:
    void triggered(QColor color);
    // Where the dragged frame's top-left corner would go (global coordinates).
    void movePos(QPoint pos);

 protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

 private:
    void layoutSwatches();
    void unpin();

    ColourFrameStyle::Style* style_;
    QList<Colour*> swatches_;
    QColor currentColour_ = QColor(QStringLiteral("#FFFFFFFF"));
    bool pinned_ = false;
    bool dragging_ = false;
    QPoint pressGlobalPos_;
    QPoint pressTopLeft_;
    QLabel* titleStrip_;
    QLabel* titleLabel_;
    QPushButton* pinButton_;
    QIcon nailIcon_;
    QIcon closeIcon_;
};
