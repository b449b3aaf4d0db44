#pragma once
// The small bar in the bottom left corner with the minimise and share
// buttons. It does not act itself: each button asks the main window for an
// action through actionTrigger (31 hide, 34 screenshot).
//
// It also owns the share dialog (action 33, which no button asks for) and the QR
// code pop-up, each in a mask over the window, made on first use; an open share
// dialog hides with the window and comes back with it.
#include <QRect>
#include <QSize>
#include <QToolBar>

#include "apps/folioboard/src/folio_enum.h"
#include "apps/folioboard/src/toolbar/bar_styles.h"

class CHttpRequestTool;
class MaskingFrame;
class QRCodeFrame;
class ShareFrame;
class TextButton;

class LeftToolBar : public QToolBar {
    Q_OBJECT

 public:
    // The bar does not place itself: the main window puts it at
    // (0, screen height - barSize().height()).
    LeftToolBar(const QRect& screen, QWidget* parent);

    QSize barSize() const;
    // Emits actionTrigger; for 33 then opens the share dialog.
    void emitAction(FolioEnum::EnumAction action);

    // The share dialog: logged in, it opens with the board's pages; else a toast.
    void share();
    // The share dialog's requests go to this tool (default: the process's).
    void setRequestTool(CHttpRequestTool* tool);
    MaskingFrame* shareMask() const { return shareMask_; }
    ShareFrame* shareFrame() const { return shareFrame_; }
    MaskingFrame* qrMask() const { return qrMask_; }
    QRCodeFrame* qrFrame() const { return qrFrame_; }

 public slots:
    // The window hides (the open dialog hides, keeping its mark) or shows again.
    void onActionTopic(FolioEnum::TopicAction topic, FolioEnum::EnumAction action);
    // Code 1: shows the bitmap at path in the QR pop-up, then deletes the file.
    void showQRCode(int code, const QString& path);

    TextButton* minimiseButton() const { return minimise_; }
    TextButton* shareButton() const { return share_; }

 signals:
    void actionTrigger(FolioEnum::EnumAction action);

 private:
    LeftToolBarStyle::Style* style_;
    QRect screen_;
    QWidget* parentWindow_;
    MaskingFrame* shareMask_ = nullptr;
    ShareFrame* shareFrame_ = nullptr;
    MaskingFrame* qrMask_ = nullptr;
    QRCodeFrame* qrFrame_ = nullptr;
    CHttpRequestTool* requestTool_ = nullptr;
    TextButton* minimise_;
    TextButton* share_;
};
