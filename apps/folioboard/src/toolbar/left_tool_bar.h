#pragma once
// The small bar in the bottom left corner with the minimise and share
// buttons. It does not act itself: each button asks the main window for an
// action through actionTrigger (31 hide, 34 screenshot).
#include <QRect>
#include <QSize>
#include <QToolBar>

#include "apps/folioboard/src/folio_enum.h"
#include "apps/folioboard/src/toolbar/bar_styles.h"

class TextButton;

class LeftToolBar : public QToolBar {
    Q_OBJECT

 public:
    // The bar does not place itself: the main window puts it at
    // (0, screen height - barSize().height()).
    LeftToolBar(const QRect& screen, QWidget* parent);

    QSize barSize() const;
    void emitAction(FolioEnum::EnumAction action);

    TextButton* minimiseButton() const { return minimise_; }
    TextButton* shareButton() const { return share_; }

 signals:
    void actionTrigger(FolioEnum::EnumAction action);

 private:
    LeftToolBarStyle::Style* style_;
    TextButton* minimise_;
    TextButton* share_;
};
