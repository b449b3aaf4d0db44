#include "apps/spotlight/src/spotlight/toast.h"

#include "platform/qt/display_info.h"

namespace spotlight {

CToast::CToast(std::string text, int durationMs, int width, int iconType)
    : text_(std::move(text)), durationMs_(durationMs), width_(width), iconType_(iconType) {
  setAttribute(Qt::WA_DeleteOnClose);
}

QString CToast::iconFile(int iconType) {
  switch (iconType) {
    case 0:
      return QStringLiteral("toast/toast-icon-success.png");
    case 2:
      return QStringLiteral("toast/toast-icon-warning.png");
    case 3:
      return QStringLiteral("toast/toast-icon-errow.png");
    default:
      return QStringLiteral("toast/toast-icon-info.png");
  }
}

bool CToast::create(QWidget* owner) {
  skinwin::CreateParams params;
  params.title = QStringLiteral("toast");
  params.kind = skinwin::WindowKind::Tool;
  params.geometry = QRect(0, 0, 200, 30);
  params.topMost = true;
  if (!Create(params)) return false;
  if (owner) SetTransientFor(owner);
  return true;
}

void CToast::OnCreate() {
  const QRect work = platform::DisplayInfo::instance()->availableGeometry();
  setGeometry((work.width() - width_) / 2, work.height() / 2, width_, 60);
  if (skinwin::Control* text = FindControl(QStringLiteral("counttext"))) {
    text->setAttribute(QStringLiteral("multiline"), QStringLiteral("true"));
    text->setText(QString::fromStdString(text_));
  }
  if (skinwin::Control* icon = FindControl(QStringLiteral("displaytype")))
    icon->setBkImage(iconFile(iconType_));
  closeButton_ = FindControl(QStringLiteral("btnclose"));
}

void CToast::show() {
  ShowWindow(true, false);
  SetTimer(1, durationMs_);
}

void CToast::close(int timerId) {
  KillTimer(timerId);
  Close(1);
}

void CToast::OnClick(skinwin::Notification& msg) {
  if (closeButton_ && msg.sender == closeButton_) close(1);
}

platform::LResult CToast::HandleMessage(uint32_t msg, platform::WParam wparam,
                                        platform::LParam lparam, bool& handled) {
  if (msg == skinwin::WM_TIMER && (wparam == 0 || wparam == 1)) {
    close(static_cast<int>(wparam));
    handled = true;
    return 0;
  }
  return SkinWindow::HandleMessage(msg, wparam, lparam, handled);
}

}  // namespace spotlight
