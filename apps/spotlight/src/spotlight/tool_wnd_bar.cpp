// The focus window's action bar: its place, its looks for the screen class, the
// entrances the bus switches, the button table, and the notices.
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include "apps/spotlight/src/spotlight/actions/class_send.h"
#include "apps/spotlight/src/spotlight/msg_box.h"
#include "apps/spotlight/src/spotlight/mq/bus_sender.h"
#include "apps/spotlight/src/spotlight/toast.h"
#include "apps/spotlight/src/spotlight/tool_wnd.h"
#include "logging/log_stream.h"
#include "platform/qt/display_info.h"

namespace spotlight {

namespace {

constexpr QRgb kEnabledText = 0xFF737A87;
constexpr QRgb kDisabledText = 0xFFCCCCCC;

}  // namespace

// Every row names one control; the "_h" twins serve the 2560-pixel class.
const ToolWnd::ClickRow ToolWnd::kClickRows[] = {
    {"btnCut", "00000086", &ToolWnd::zoomFocusRect},
    {"btnCut_h", "00000086", &ToolWnd::zoomFocusRect},
    {"btnLight", nullptr, &ToolWnd::toggleLight},
    {"btnLight_h", nullptr, &ToolWnd::toggleLight},
    {"back", nullptr, &ToolWnd::exitFocus},
    {"back_h", nullptr, &ToolWnd::exitFocus},
    {"btnExitLeft", nullptr, &ToolWnd::exitFocus},
    {"btnExitRight", nullptr, &ToolWnd::exitFocus},
    {"btnSave", "00000034", &ToolWnd::clickSave},
    {"btnSave_h", "00000034", &ToolWnd::clickSave},
    {"btnExplain", "00000031", &ToolWnd::clickExplain},
    {"btnExplain_h", "00000031", &ToolWnd::clickExplain},
    {"btnInteract", "00000030", &ToolWnd::clickInteract},
    {"btnInteract_h", "00000030", &ToolWnd::clickInteract},
    {"btnShare", nullptr, nullptr, kSendShare, "000000CB"},
    {"btnShare_h", nullptr, nullptr, kSendShare, "000000CB"},
    {"btnall", "00000006", nullptr, kSendAll},
    {"btnall_h", "00000006", nullptr, kSendAll},
    {"btngroup", "00000007", nullptr, kSendGroups},
    {"btngroup_h", "00000007", nullptr, kSendGroups},
    {"btnrace", "00000008", nullptr, kSendQuick},
    {"btnrace_h", "00000008", nullptr, kSendQuick},
    {"btnvote", "00000009", nullptr, kSendVote},
    {"btnvote_h", "00000009", nullptr, kSendVote},
    {"btnDraft", nullptr, nullptr, kSendDraft},
    {"btnDraft_h", nullptr, nullptr, kSendDraft},
    {"btndiscuss", nullptr, nullptr, kSendDiscuss},
    {"btndiscuss_h", nullptr, nullptr, kSendDiscuss},
};

void ToolWnd::OnClick(skinwin::Notification& msg) {
  const QString name = msg.senderName();
  // The disabled look of the class-interaction buttons is their guard.
  if (name.contains(QLatin1String("btn")) && msg.sender && msg.sender->textColor() == kDisabledText) {
    showMessageBox("您当前未开始上课，互动相关功能", "暂不可用。", "确定", "", true, false);
    setShown("horInteract", false);
    setShown("horInteract_h", false);
    return;
  }
  for (const ClickRow& row : kClickRows) {
    if (name != QLatin1String(row.name)) continue;
    if (row.usageEvent) report(row.usageEvent);
    if (row.action) (this->*row.action)();
    else sendToClass(row.kind);
    if (row.usageAfter) report(row.usageAfter);
    break;
  }
  SkinWindow::OnClick(msg);
}

void ToolWnd::UpdateButtonPosition() {
  skinwin::Control* bar = control(scaleClass_ == 2 ? "floatctrl_high" : "floatctrl");
  if (!bar) return;
  skinwin::Control* interact = control(scaleClass_ == 2 ? "horInteract_h" : "horInteract");
  const QRect screen = platform::DisplayInfo::instance()->geometry();
  const int barW = bar->fixedWidth();
  const int barH = bar->fixedHeight();
  const FocusPoint at = barPosition(drag_.rect, barW, barH, interact ? interact->fixedHeight() : 0,
                                    screen.width(), screen.height());
  barRect_ = {at.x, at.y, at.x + barW, at.y + barH};
  bar->setFixedXY(QPoint(at.x, at.y));
  LOGS_INFO << "ToolWnd::UpdateButtonPosition()----聚焦工具栏pos：x=" << at.x << ", y=" << at.y << std::endl;
}

void ToolWnd::applyScaleClass(int scaleClass) {
  struct ExitLook {
    const char* left[2];
    const char* right[2];
    int height, width, yOffset, rightOffset;
  };
  static const ExitLook looks[] = {
      {{"focus/exit-left-low.png", "focus/exit-left-low-hot.png"},
       {"focus/exit-right-low.png", "focus/exit-right-low-hot.png"}, 75, 84, 75, 83},
      {{"focus/exit-left.png", "focus/exit-left-hot.png"},
       {"focus/exit-right.png", "focus/exit-right-hot.png"}, 86, 94, 86, 94},
      {{"2560res/focus/exit-left-low.png", "2560res/focus/exit-left-low-hot.png"},
       {"2560res/focus/exit-right-low.png", "2560res/focus/exit-right-low-hot.png"}, 102, 102, 101, 102},
  };
  if (scaleClass < 0 || scaleClass > 2) return;
  const ExitLook& look = looks[scaleClass];
  const int W = width();
  const int H = height();
  auto apply = [&](const char* name, const char* const images[2], int x) {
    skinwin::Control* button = control(name);
    if (!button) return;
    button->setAttribute(QStringLiteral("normalimage"), QLatin1String(images[0]));
    button->setAttribute(QStringLiteral("hotimage"), QLatin1String(images[1]));
    button->setAttribute(QStringLiteral("pushedimage"), QLatin1String(images[1]));
    button->setFixedHeight(look.height);
    button->setFixedWidth(look.width);
    button->setFixedXY(QPoint(x, H - look.yOffset));
  };
  apply("btnExitLeft", look.left, 0);
  apply("btnExitRight", look.right, W - look.rightOffset);
}

void ToolWnd::setInteractPadding() {
  for (const char* name : {"interactTool", "interactTool_h"})
    if (skinwin::Control* row = control(name)) row->setPadding(QMargins(0, 10, 0, 0));
}

void ToolWnd::fitInteractTool() {
  auto visible = [this](const char* a, const char* b) {
    skinwin::Control* x = control(a);
    skinwin::Control* y = control(b);
    return (x && x->isVisible()) || (y && y->isVisible());
  };
  const int n = (visible("btnDraft", "btnDraft_h") ? 1 : 0) + (visible("btndiscuss", "btndiscuss_h") ? 1 : 0);
  static const int plain[] = {280, 342, 404};
  static const int high[] = {432, 510, 588};
  if (skinwin::Control* row = control("interactTool")) row->setFixedWidth(plain[n]);
  if (skinwin::Control* row = control("interactTool_h")) row->setFixedWidth(high[n]);
  setInteractPadding();
}

void ToolWnd::showSharePic(bool show) {
  skinwin::Control* bar = control("floatctrl");
  skinwin::Control* barHigh = control("floatctrl_high");
  if (bar) bar->setFixedWidth(show ? 404 : 342);
  if (barHigh) barHigh->setFixedWidth(show ? 600 : 504);
  setShown("btnShare", show);
  setShown("btnShare_h", show, true);
  setInteractPadding();
  LOGS_INFO << "ToolWnd::showSharePic()-----m_FloatUI---w=" << (bar ? bar->fixedWidth() : 0)
            << ", h=" << (bar ? bar->fixedHeight() : 0)
            << "\tm_FloatUI_h---w=" << (barHigh ? barHigh->fixedWidth() : 0)
            << ",h=" << (barHigh ? barHigh->fixedHeight() : 0) << std::endl;
}

void ToolWnd::hideInteractButton(bool hide) {
  if (!hide) return;
  setShown("btnInteract", false);
  setShown("btnInteract_h", false);
  if (skinwin::Control* bar = control("floatctrl")) bar->setFixedWidth(280);
  if (skinwin::Control* bar = control("floatctrl_high")) bar->setFixedWidth(408);
}

void ToolWnd::setDraftEntrance(bool show) {
  setShown("btnDraft", show, true);
  setShown("btnDraft_h", show, true);
  fitInteractTool();
}

void ToolWnd::setDiscussEntrance(bool show) {
  setShown("btndiscuss", show, true);
  setShown("btndiscuss_h", show, true);
  fitInteractTool();
}

void ToolWnd::setInteractEnabled(bool enabled) {
  static const char* const kinds[][2] = {{"btnrace", "race"}, {"btnvote", "vote"},
                                         {"btnall", "all"},   {"btngroup", "group"},
                                         {"btnShare", "share"}, {"btndiscuss", "discuss"}};
  const int fade = enabled ? 255 : 118;
  for (const auto& kind : kinds) {
    const QString plain = QString::fromLatin1(kind[0]);
    const QString image = QString::fromLatin1(kind[1]);
    if (skinwin::Control* b = FindControl(plain)) {
      b->setTextColor(enabled ? kEnabledText : kDisabledText);
      b->setAttribute(QStringLiteral("normalimage"),
                      QStringLiteral("file='focus/%1.png' dest='16,10,46,40' fade='%2'").arg(image).arg(fade));
    }
    if (skinwin::Control* b = FindControl(plain + QLatin1String("_h"))) {
      b->setTextColor(enabled ? kEnabledText : kDisabledText);
      b->setAttribute(QStringLiteral("normalimage"),
                      QStringLiteral("file='2560res/focus/%1.png' dest='28,18,68,58' fade='%2'").arg(image).arg(fade));
    }
  }
}

void ToolWnd::setInteractSelected(bool selected) {
  skinwin::Control* plain = control("btnInteract");
  if (!plain) return;
  skinwin::Control* high = control("btnInteract_h");
  auto look = [](skinwin::Control* b, const char* bk, const char* normal, const char* pushed,
                 const char* text) {
    if (!b) return;
    b->setBkImage(QLatin1String(bk));
    b->setAttribute(QStringLiteral("normalimage"), QLatin1String(normal));
    b->setAttribute(QStringLiteral("pushedimage"), QLatin1String(pushed));
    b->setAttribute(QStringLiteral("textcolor"), QLatin1String(text));
  };
  if (selected) {
    look(plain, "toolview/sel.png", "file='toolview/interact-sel.png' dest='16,10,46,40'",
         "file='toolview/interact-sel-pushed.png' dest='18,12,44,38'", "#FFFFFFFF");
    look(high, "2560res/toolview/sel.png", "file='2560res/toolview/ctrlwnd/interact-sel.png' dest='28,15,68,55'",
         "file='2560res/toolview/ctrlwnd/interact-sel-pushed.png' dest='30,17,66,53'", "#FFFFFFFF");
  } else {
    look(plain, "", "file='toolview/interact.png' dest='16,10,46,40'",
         "file='toolview/interact-pushed.png' dest='18,12,44,38'", "#FF737A87");
    look(high, "", "file='2560res/toolview/ctrlwnd/interact.png' dest='28,15,68,55'",
         "file='2560res/toolview/ctrlwnd/interact-pushed.png' dest='30,17,66,53'", "#FF737A87");
  }
  paintManager().invalidateAll();
}

void ToolWnd::setLoggedIn(bool flag) {
  loggedIn_ = flag;
  const char* fade = flag ? "255" : "118";
  if (skinwin::Control* b = control("btnExplain")) {
    b->setEnabled(flag);
    b->setAttribute(QStringLiteral("normalimage"),
                    QStringLiteral("file='focus/insertwb.png' dest='16,10,46,40' fade='%1'").arg(fade));
  }
  if (skinwin::Control* b = control("btnExplain_h")) {
    b->setEnabled(flag);
    b->setAttribute(QStringLiteral("normalimage"),
                    QStringLiteral("file='2560res/focus/insertwb.png' dest='28,15,68,55' fade='%1'").arg(fade));
  }
}

void ToolWnd::loadClientMode() {
  QFile file(QString::fromStdString(programDir() + "/../../package.json"));
  int mode = 0;
  if (file.open(QIODevice::ReadOnly)) {
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll());
    const QJsonValue value = doc.object().value(QStringLiteral("clientMode"));
    if (value.isDouble()) mode = value.toInt();
  }
  if (mode != 1) hideInteractButton(true);
}

void ToolWnd::showToast(const std::string& text, int seconds, int width, int iconType) {
  auto* toast = new CToast(text, seconds * 1000, width, iconType);
  if (!toast->create(isVisible() ? this : nullptr)) {
    delete toast;
    return;
  }
  toast->show();
}

unsigned ToolWnd::showMessageBox(const std::string& line1, const std::string& line2,
                                 const std::string& okText, const std::string& cancelText,
                                 bool showOk, bool showCancel) {
  return static_cast<unsigned>(CMsgBox::run(this, QString::fromStdString(line1), QString::fromStdString(line2),
                                            QString::fromStdString(okText), QString::fromStdString(cancelText),
                                            showOk, showCancel));
}

}  // namespace spotlight
