#pragma once
// The bottom bar's pen buttons, eraser button and board-background switch.
#include <QColor>
#include <QWidget>

#include "apps/folioboard/src/folio_enum.h"
#include "apps/folioboard/src/toolbar/svg_icon.h"

// A pen (type 0), pencil (1) or brush (2) drawn as head and body; the selected
// one stands up with its head in the ink colour, the others sit a quarter lower.
// A press on the selected pen asks for the width panel instead of reporting.
class PenWidget : public QWidget {
    Q_OBJECT

 public:
    explicit PenWidget(QWidget* parent = nullptr);
    PenWidget(FolioEnum::PenType type, QWidget* parent = nullptr);
    void setSelected(bool selected, bool repaint);
    bool isSelected() const { return selected_; }
    void setPenColour(QColor colour, bool repaint);
    QColor penColour() const { return penColour_; }
    void setIdleColour(QColor colour);
    FolioEnum::PenType penType() const { return penType_; }

 signals:
    void triggered(QObject* object, FolioEnum::PenType type);
    void widthSelectActive(QObject* object, FolioEnum::PenType type);

 protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

 private:
    SvgIcon head_;
    SvgIcon body_;
    bool selected_ = false;
    FolioEnum::PenType penType_;
    QColor penColour_;
    QColor idleColour_;
};

// The eraser tool. First press: checked, triggered(). Each further press while
// checked: activated(true) (the bar toggles the slide-to-clear control).
// Unchecking an activated eraser reports activated(false).
class EraseWidget : public QWidget {
    Q_OBJECT

 public:
    explicit EraseWidget(QWidget* parent = nullptr);
    void setChecked(bool checked, bool repaint);
    bool isChecked() const { return checked_; }
    bool isActive() const { return active_; }
    void setIconColour(QColor colour);
    void setBackgroundColour(QColor colour, bool repaint);

 signals:
    void triggered();
    void activated(bool active);

 protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

 private:
    bool checked_ = false;
    bool active_ = false;
    QColor backgroundColour_;
    QColor iconColour_;
    SvgIcon icon_;
};

// Two overlapping squares: the board colour in front, the other behind. Each
// press swaps them and reports (new board colour, the one a further press gives).
class BGSwitch : public QWidget {
    Q_OBJECT

 public:
    explicit BGSwitch(QWidget* parent = nullptr);
    BGSwitch(const QColor& boardColour, const QColor& otherColour, QWidget* parent = nullptr);
    QColor boardColour() const { return boardColour_; }
    QColor otherColour() const { return otherColour_; }

 signals:
    void stateChanged(QColor forecolor, QColor bg_color);

 protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

 private:
    QColor boardColour_;
    QColor otherColour_;
    SvgIcon icon_;
};
