#include "apps/spotlight/src/spotlight/tool_wnd.h"

#include <cstdio>

#include <QCoreApplication>
#include <QFile>
#include <QSettings>
#include <QTimer>

#include "apps/spotlight/src/spotlight/date_time.h"
#include "apps/spotlight/src/spotlight/file_log.h"
#include "apps/spotlight/src/spotlight/focus_messages.h"
#include "apps/spotlight/src/spotlight/mq/bus_sender.h"
#include "apps/spotlight/src/spotlight/mq/bus_words.h"
#include "common/desktop/cm_bitmap.h"
#include "common/image/image_files.h"
#include "common/qt/cm_qimage.h"
#include "logging/log_stream.h"
#include "platform/debug_sink.h"
#include "platform/qt/display_info.h"
#include "platform/qt/screen_grabber.h"
#include "platform/thread.h"

namespace spotlight {

namespace {

constexpr int kTimerShade = 1;
constexpr int kTimerGuide = 2;
const QString kGuideSheet = QStringLiteral("focus/guide.png");  // as guideImageAttr names it
constexpr int kTimerZoom = 3;

QString q(const std::string& s) { return QString::fromStdString(s); }

// The drag traces for the debugger output.
template <typename... Values>
std::string traceText(const char* format, Values... values) {
  char text[256];
  std::snprintf(text, sizeof text, format, values...);
  return text;
}

}  // namespace

ToolWnd::ToolWnd(BusSender* bus, std::string programDir)
    : bus_(bus), programDir_(std::move(programDir)) {
  quit_ = [] { QCoreApplication::exit(0); };
  const QRect screen = platform::DisplayInfo::instance()->geometry();
  guideX_ = (screen.width() - 720) / 2;
  guideY_ = (screen.height() - 540) / 2;
  screenWidth_ = screen.width();
  screenHeight_ = screen.height();
  today_ = DateTime().format("%m%d");
  configPath_ = programDir_ + "/config.ini";

  QSettings ini(q(configPath_), QSettings::IniFormat);
  const std::string date = ini.value("setting/date").toString().toStdString();
  const std::string index = ini.value("setting/index").toString().toStdString();
  const std::string firstRun = ini.value("setting/isFirstRun").toString().toStdString();
  isFirstRun_ = std::atoi(firstRun.c_str()) == 1;
  if (date != today_) {
    ini.setValue("setting/index", "1");
    ini.setValue("setting/date", q(today_));
  } else {
    shotIndex_ = parseShotIndex(index);
  }
  connect(platform::DisplayInfo::instance(), &platform::DisplayInfo::changed, this,
          [this] { SendMessage(skinwin::WM_DISPLAYCHANGE); });
}

ToolWnd::~ToolWnd() {
  finishCaptureFile();
  finishShotStateStore();
}

void ToolWnd::finishCaptureFile() {
  if (captureWriter_.joinable()) captureWriter_.join();
}

void ToolWnd::finishShotStateStore() {
  if (shotStateStore_.joinable()) shotStateStore_.join();
}

std::string ToolWnd::captureFile() {
  finishCaptureFile();
  return workFile("focus_full.bmp");
}

bool ToolWnd::create() {
  skinwin::CreateParams params;
  params.title = QStringLiteral("SolvantaVexa-聚焦");
  params.kind = skinwin::WindowKind::Normal;
  params.geometry = platform::DisplayInfo::instance()->geometry();
  // Above the suite's other windows while focus mode is on (also above another
  // program's focused full-screen window, whatever the window manager's focus does).
  params.topMost = true;
  return Create(params);
}

void ToolWnd::writeSetting(const char* key, const std::string& value) {
  QSettings ini(q(configPath_), QSettings::IniFormat);
  ini.setValue(QStringLiteral("setting/") + QLatin1String(key), q(value));
}

void ToolWnd::report(const char* eventId) {
  if (bus_) bus_->datacollect(eventId, "");
}

void ToolWnd::directive(int code) {
  if (bus_) bus_->sendToolbarDirective(code);
}

void ToolWnd::setShown(const char* name, bool visible, bool alsoInternal) {
  if (skinwin::Control* c = control(name)) {
    c->setVisible(visible);
    if (alsoInternal) c->setInternVisible(visible);
  }
}

void ToolWnd::OnCreate() {
  // Touch comes as pointer input: Qt turns unhandled touches into mouse events.
  setAttribute(Qt::WA_AcceptTouchEvents, false);
  loadClientMode();
  setInteractEnabled(false);
  // No teacher until the login state says so: the insert button starts disabled.
  setLoggedIn(loggedIn_);
  setInteractPadding();
}

void ToolWnd::Notify(skinwin::Notification& msg) {
  if (msg.type == QLatin1String("windowinit")) {
    screenWidth_ = width();
    screenHeight_ = height();
    scaleClass_ = scaleClassForWidth(screenWidth_);
    if (skinwin::Control* guide = control("guideCtrl")) {
      guide->setFixedXY(QPoint(0, 0));
      guide->setFixedWidth(screenWidth_);
      guide->setFixedHeight(screenHeight_);
      if (isFirstRun_) {
        // The guide's sheet of frames is large: read in the background, it shows once
        // read, and the window shows the desktop and its shade meanwhile.
        paintManager().preload(kGuideSheet);
        guide->setVisible(true);
        guide->setBkImage(q(guideImageAttr({1, 1}, guideX_, guideY_)));
        SetTimer(kTimerGuide, 20);
        writeSetting("isFirstRun", "0");
        isFirstRun_ = false;
      }
    }
    resetFocusView(true);
  }
  SkinWindow::Notify(msg);
}

platform::LResult ToolWnd::HandleMessage(uint32_t msg, platform::WParam wparam,
                                         platform::LParam lparam, bool& handled) {
  if (handleUserMessage(msg, wparam, lparam) && drag_.dragType != kDragNone) showDragText();
  switch (msg) {
    case kMsgDelayedExit:
      exitFocus();
      break;
    case skinwin::WM_SHOWWINDOW:
      onShowWindow(wparam != 0);
      break;
    case skinwin::WM_DISPLAYCHANGE:
      onDisplayChange();
      break;
    case skinwin::WM_NCACTIVATE:
      paintManager().invalidateAll();
      break;
    default:
      break;
  }
  return SkinWindow::HandleMessage(msg, wparam, lparam, handled);
}

// True when the message was one of the window's own (after which the debugging label
// shows the drag); the show request returns false early.
bool ToolWnd::handleUserMessage(uint32_t msg, platform::WParam w, platform::LParam l) {
  const FocusPoint point{skinwin::pointX(l), skinwin::pointY(l)};
  switch (msg) {
    case kMsgDraftEntrance:
      setDraftEntrance(w == 1);
      return true;
    case kMsgShareEntrance:
      showSharePic(w == 1);
      return true;
    case kMsgReserved:
      return true;
    case kMsgInteractEntrance:
      if (w == 0) hideInteractButton(true);
      return true;
    case kMsgShow:
      onShowRequest(w);
      return false;
    case kMsgExit:
      exitFocus();
      return true;
    case kMsgClassState:
      setInteractEnabled(w == 1);
      return true;
    case kMsgFirstUse:
      if (w == 1) isFirstRun_ = true;
      return true;
    case kMsgHide: {
      skinwin::Control* imgver = control("imgver");
      if (imgver && imgver->isVisible()) hiddenWhileZoomed_ = true;
      ShowWindow(false);
      return true;
    }
    case kMsgLoginState:
      setLoggedIn(w == 1);
      return true;
    case kMsgDiscussEntrance:
      setDiscussEntrance(w == 1);
      return true;
    case skinwin::WM_MOUSEMOVE:
      updateRect(point);
      return true;
    case skinwin::WM_LBUTTONDOWN:
      enterDrag(point);
      return true;
    case skinwin::WM_LBUTTONUP:
      exitDrag(point);
      return true;
    default:
      return false;
  }
}

void ToolWnd::showDragText() {
  if (skinwin::Control* text = control("text")) {
    const FocusRect& r = drag_.rect;
    text->setText(QString::asprintf("t: %d  l:%d t:%d r:%d b:%d", drag_.dragType, r.left, r.top,
                                    r.right, r.bottom));
  }
}

void ToolWnd::setTopMostState(bool on) {
  aboveOn_ = on;
  SetTopMost(on);
}

void ToolWnd::onShowRequest(platform::WParam w) {
  ShowWindow(true, true);
  BringToFront();
  fromEbook_ = (w == 1);
  if (hiddenWhileZoomed_) {
    hiddenWhileZoomed_ = false;
    setTopMostState(false);
    directive(kShowToolbar);
    return;
  }
  skinwin::Control* imgver = control("imgver");
  if (imgver && imgver->isVisible()) {
    shadeRising_ = true;
    SetTimer(kTimerShade, 5);
    resetFocusView(true);
    captureScreen();
    directive(kClearScreen);
  }
  setTopMostState(true);
}

void ToolWnd::onShowWindow(bool show) {
  if (show) {
    shadeAlpha_ = 0;
    SetTimer(kTimerShade, 5);
    const QRect screen = platform::DisplayInfo::instance()->geometry();
    setGeometry(screen);
    SetFullScreen(true);
    setTopMostState(true);
    captureScreen();
    FILE_LOG(kLogInfo) << "[focusview] is show!";
    return;
  }
  zoomed_ = false;
  FILE_LOG(kLogInfo) << "[focusview] is hidden!";
  capture_ = QImage();
  finishCaptureFile();
  for (const char* name : {"focus_full.bmp", "focus_cut.bmp", "focus_scale.png"})
    QFile::remove(q(workFile(name)));
}

void ToolWnd::onDisplayChange() {
  const QRect screen = platform::DisplayInfo::instance()->geometry();
  if (isVisible()) setGeometry(screen);  // the window covers the new screen
  screenWidth_ = screen.width();
  screenHeight_ = screen.height();
  layoutShade();
  scaleClass_ = scaleClassForWidth(screenWidth_);
  applyScaleClass(scaleClass_);
}

void ToolWnd::OnTimer(int id) {
  switch (id) {
    case kTimerShade:
      if (shadeFadeDone(shadeRising_, shadeAlpha_, shadeTarget_)) KillTimer(kTimerShade);
      stepShade();
      break;
    case kTimerGuide: {
      guide_ = normaliseGuideFrame(guide_);
      if (skinwin::Control* guide = control("guideCtrl"))
        guide->setBkImage(q(guideImageAttr(guide_, guideX_, guideY_)));
      guide_.column += 1;
      break;
    }
    case kTimerZoom:
      if (zoomProgress_ >= 0.99) KillTimer(kTimerZoom);
      stepZoom();
      break;
    default:
      break;
  }
}

void ToolWnd::delayedExit() {
  QTimer::singleShot(3000, this, [this] { messageTarget().post(kMsgDelayedExit, 0, 0); });
}

void ToolWnd::exitFocus() {
  // The program ends: a bus thread that sends now must not wait for a loop that stops.
  closeMessageTarget();
  report("00000035");
  directive(kClearScreen);
  setInteractSelected(false);
  setShown("horInteract", false);
  setShown("horInteract_h", false);
  if (skinwin::Control* zoom = control("zoomInImage")) {
    zoom->setFixedWidth(1);
    zoom->setFixedHeight(1);
  }
  resetAndHide();
  directive(kShowToolbar);
  if (quit_) quit_();
}

void ToolWnd::resetAndHide() {
  // A reset view has no first-use guide (one still showing goes with focus mode). Left
  // visible, the paint below would read its large sheet again, the cache emptied, and
  // the window would stay a second and more on a slow machine before it hides.
  removeGuide();
  paintManager().removeAllImages();
  if (skinwin::Control* bk = control("bk")) bk->setBkImage(QStringLiteral("focus/trans.png"));
  shadeAlpha_ = 0;
  shadeTarget_ = 200;
  shadeRising_ = true;
  stepShade();
  setShown("cutver", true);
  setShown("imgver", false);
  resetFocusView(false);
  paintManager().invalidateAll();
  if (isVisible()) repaint();
  ShowWindow(false);
}

void ToolWnd::resetFocusView(bool animate) {
  if (skinwin::Control* left = control("btnExitLeft")) left->setFixedXY(QPoint(0, screenHeight_ - 86));
  if (skinwin::Control* right = control("btnExitRight"))
    right->setFixedXY(QPoint(screenWidth_ - 94, screenHeight_ - 86));
  drag_.rect = FocusRect();
  layoutShade();
  lightOn_ = true;
  shadeTarget_ = 0;
  shadeAlpha_ = 0;
  KillTimer(kTimerShade);
  applyLight(animate);
  zoomProgress_ = 0;
  zooming_ = false;
  setShown("cutver", true);
  setShown("imgver", false);
  setShown("midhor", false);
  setShown("floatctrl", false);
  setShown("floatctrl_high", false);
  UpdateButtonPosition();
  zoomed_ = false;
  scaleClass_ = scaleClassForWidth(screenWidth_);
  applyScaleClass(scaleClass_);
}

void ToolWnd::captureScreen() {
  const std::string path = workFile("focus_full.bmp");
  const QImage shot = platform::ScreenGrabber::instance()->grab();
  // The window covers the screen: the grab is its picture as it is, not a copy.
  const QImage area = shot.isNull() || shot.rect() == geometry() ? shot : shot.copy(geometry());
  // The window shows the picture from memory at once. Its file, which the bar's
  // actions cut from, is written beside: on a busy machine the write takes a few
  // hundred milliseconds the teacher need not wait for (captureFile() waits for it).
  finishCaptureFile();
  capture_ = area;
  if (area.isNull()) {
    LOGS_ERROR << "ToolWnd::captureScreen()----the screen could not be captured to " << path << std::endl;
    paintManager().removeImage(q(path));
  } else {
    paintManager().setImage(q(path), area);
    captureWriter_ = platform::start_thread([area, path] {
      if (!cm_save_bitmap_file(cm_image_from_qimage(area), path))
        LOGS_ERROR << "ToolWnd::captureScreen()----the screen could not be captured to " << path << std::endl;
    });
  }
  if (skinwin::Control* bk = control("bk")) {
    bk->setBkImage(q(path));
    bk->invalidate();
  }
}

void ToolWnd::layoutShade() {
  const FocusRect& r = drag_.rect;
  auto place = [this](const char* name, int x, int y, int w, int h) {
    if (skinwin::Control* c = control(name)) {
      c->setFixedXY(QPoint(x, y));
      c->setFixedWidth(std::max(0, w));
      c->setFixedHeight(std::max(0, h));
    }
  };
  place("topblack", 0, 0, screenWidth_, r.top);
  place("leftblack", 0, r.top, r.left, r.bottom - r.top);
  place("rightblack", r.right, r.top, screenWidth_ - r.right, r.bottom - r.top);
  place("bottomblack", 0, r.bottom, screenWidth_, screenHeight_ - r.bottom);
  place("midhor", r.left - 10, r.top - 10, r.width() + 20, r.height() + 20);
  showDragText();
}

void ToolWnd::stepShade() {
  shadeAlpha_ = nextShadeAlpha(shadeAlpha_, shadeTarget_);
  const QRgb colour = static_cast<QRgb>(static_cast<int>(shadeAlpha_)) << 24;
  for (const char* name : {"topblack", "bottomblack", "leftblack", "rightblack"})
    if (skinwin::Control* c = control(name)) c->setBkColor(colour);
}

void ToolWnd::applyLight(bool animate) {
  struct Look {
    const char* normal;
    const char* pushed;
  };
  const char* text = lightOn_ ? "关灯" : "开灯";
  const Look plain = lightOn_ ? Look{"file='focus/light.png' dest='16,10,46,40'",
                                     "file='focus/light-pushed.png' dest='18,12,44,38'"}
                              : Look{"file='focus/unlight.png' dest='16,10,46,40'",
                                     "file='focus/unlight-pushed.png' dest='18,12,44,38'"};
  const Look high = lightOn_ ? Look{"file='2560res/focus/light.png' dest='28,15,68,55'",
                                    "file='2560res/focus/light-pushed.png' dest='30,17,66,53'"}
                             : Look{"file='2560res/focus/unlight.png' dest='28,15,68,55'",
                                    "file='2560res/focus/unlight-pushed.png' dest='30,17,66,53'"};
  report(lightOn_ ? "00000033" : "00000032");
  shadeTarget_ = lightOn_ ? 200 : 255;
  for (const auto& [name, look] : {std::make_pair("btnLight", plain), std::make_pair("btnLight_h", high)}) {
    if (skinwin::Control* button = control(name)) {
      button->setAttribute(QStringLiteral("normalimage"), QString::fromUtf8(look.normal));
      button->setAttribute(QStringLiteral("pushedimage"), QString::fromUtf8(look.pushed));
      button->setText(QString::fromUtf8(text));
    }
  }
  if (animate) {
    shadeRising_ = shadeAlpha_ < shadeTarget_;
    SetTimer(kTimerShade, 5);
  } else {
    shadeAlpha_ = shadeTarget_;
  }
}

void ToolWnd::toggleLight() {
  lightOn_ = !lightOn_;
  applyLight(true);
}

void ToolWnd::zoomFocusRect() {
  if (!control("cutver") || !control("imgver")) return;
  const std::string full = captureFile();
  const std::string cut = workFile("focus_cut.bmp");
  const std::string scale = workFile("focus_scale.png");
  const FocusRect r = drag_.rect;
  FILE_LOG(kLogInfo) << "[focusview] cut image! to " << cut;
  if (!cm::cropImage(full, cut, r.left, r.top, r.right, r.bottom)) {
    // Nothing to zoom: the capture is unreadable or the rectangle lies outside it.
    logError("[focusview] cut image failed, no zoom\n");
    return;
  }
  setTopMostState(false);
  directive(kShowToolbar);
  zoomRect_ = zoomTarget(r, width(), height());
  const int w3 = zoomRect_.width();
  const int h3 = zoomRect_.height();
  if (fromEbook_) {
    if (bus_) bus_->sendBusinessMsg("ebook", focusZoomInData(r.left, r.top, r.width(), r.height()));
    resetAndHide();
  } else {
    FILE_LOG(kLogInfo) << "[focusview] scale image! to " << scale;
    if (!cm::scaleImage(cut, scale, w3, h3)) {
      logError("[focusview] scale image failed, no zoom\n");
    } else if (skinwin::Control* zoom = control("zoomInImage")) {
      paintManager().removeImage(q(scale));
      zoom->setBkImage(q(scale));
      setShown("cutver", false);
      setShown("imgver", true);
      zooming_ = true;
      SetTimer(kTimerZoom, 10);
      zoomed_ = true;
    }
  }
  if (bus_) bus_->sendBusinessMsg("spotlight", kZoomInData);
}

void ToolWnd::stepZoom() {
  if (!zooming_) return;
  zoomProgress_ = nextZoomProgress(zoomProgress_);
  const FocusRect at = zoomStepRect(drag_.rect, zoomRect_, zoomProgress_);
  placeZoomImage(at.left, at.top, at.right, at.bottom);
}

void ToolWnd::placeZoomImage(int left, int top, int right, int bottom) {
  if (skinwin::Control* zoom = control("zoomInImage")) {
    zoom->setFixedWidth(std::max(0, right - left));
    zoom->setFixedHeight(std::max(0, bottom - top));
    zoom->setFixedXY(QPoint(left, top));
  }
}

void ToolWnd::removeGuide() {
  KillTimer(kTimerGuide);
  paintManager().removeImage(kGuideSheet);
  setShown("guideCtrl", false);
}

void ToolWnd::initFocusRect() {
  removeGuide();
  const int w = std::max(40, screenWidth_ / 3);
  const int h = std::max(40, screenHeight_ / 3);
  const int left = (screenWidth_ - w) / 2;
  const int top = (screenHeight_ - h) / 2;
  drag_.rect = {left, top, left + w, top + h};
  setShown("midhor", true);
  setShown(scaleClass_ == 2 ? "floatctrl_high" : "floatctrl", true);
  layoutShade();
  UpdateButtonPosition();
}

void ToolWnd::setCursorFor(int type) {
  static const Qt::CursorShape shapes[] = {
      Qt::SizeAllCursor,   Qt::SizeFDiagCursor, Qt::SizeVerCursor, Qt::SizeBDiagCursor,
      Qt::SizeHorCursor,   Qt::SizeHorCursor,   Qt::SizeBDiagCursor, Qt::SizeVerCursor,
      Qt::SizeFDiagCursor};
  if (type >= 0 && type <= 8) setCursor(shapes[type]);
}

void ToolWnd::enterDrag(FocusPoint point) {
  skinwin::Control* frame = control("midhor");
  const bool framed = frame && frame->isVisible();
  const bool started = pressAt(drag_, point, framed);
  FocusPoint handle;
  setCursorFor(hitTest(drag_.rect, point, &handle));
  if (started && platform::debug_output_enabled()) {
    const FocusRect& r = drag_.rect;
    platform::debug_output(traceText("touch---EnterEasilyDrag---m_focusRect: l=%d, t=%d, r=%d, b=%d, m_dragType=%d\n",
                                     r.left, r.top, r.right, r.bottom, drag_.dragType));
  }
}

void ToolWnd::updateRect(FocusPoint point) {
  FocusPoint handle;
  setCursorFor(hitTest(drag_.rect, point, &handle));
  if (drag_.dragging) {
    if (skinwin::Control* guide = control("guideCtrl"); guide && guide->isVisible()) removeGuide();
  }
  bool showFrame = false;
  FocusPoint handleAt;
  if (!moveTo(drag_, point, width(), height(), &showFrame, &handleAt)) return;
  if (showFrame) setShown("midhor", true);
  if (platform::debug_output_enabled()) {
    const FocusRect& r = drag_.rect;
    platform::debug_output(traceText(
        "touch---UpdateRect: dragType=%d, left=%d, top=%d, right=%d, bottom=%d, p.x=%d, p,y=%d, pt.x=%d, pt.y=%d",
        drag_.dragType, r.left, r.top, r.right, r.bottom, handleAt.x, handleAt.y, point.x, point.y));
  }
  layoutShade();
  UpdateButtonPosition();
}

void ToolWnd::exitDrag(FocusPoint point) {
  LOGS_INFO << "ToolWnd::ExitEasilyDrag()---开始！" << std::endl;
  drag_.dragging = false;
  skinwin::Control* frame = control("midhor");
  skinwin::Control* bar = control("floatctrl");
  skinwin::Control* barHigh = control("floatctrl_high");
  if (point != drag_.beginMouse) {
    const bool framed = frame && frame->isVisible();
    setShown(scaleClass_ == 2 ? "floatctrl_high" : "floatctrl", framed);
    if (frame) {
      const QPoint at = frame->fixedXY();
      drag_.rect = {at.x() + 10, at.y() + 10, at.x() + frame->fixedWidth() - 10,
                    at.y() + frame->fixedHeight() - 10};
    }
    const FocusRect& r = drag_.rect;
    if (platform::debug_output_enabled())
      platform::debug_output(traceText("touch---ExitEasilyDrag---m_focusRect: l=%d, t=%d, r=%d, b=%d\n", r.left,
                                       r.top, r.right, r.bottom));
    LOGS_INFO << "ToolWnd::ExitEasilyDrag()---m_MidUI-visible=" << (framed ? "true" : "false")
              << ", m_focusRect: l=" << r.left << ", t=" << r.top << ", r=" << r.right
              << ", b=" << r.bottom << std::endl;
    LOGS_INFO << "ToolWnd::ExitEasilyDrag()-----m_FloatUI---w=" << (bar ? bar->fixedWidth() : 0)
              << ", h=" << (bar ? bar->fixedHeight() : 0)
              << "\tm_FloatUI_h---w=" << (barHigh ? barHigh->fixedWidth() : 0)
              << ",h=" << (barHigh ? barHigh->fixedHeight() : 0) << std::endl;
  } else {
    LOGS_INFO << "ToolWnd::ExitEasilyDrag()---原位点击！" << std::endl;
    const bool barShown = (bar && bar->isVisible()) || (barHigh && barHigh->isVisible());
    if ((barShown && barRect_.contains(point)) || (frame && frame->isVisible())) return;
    LOGS_INFO << "ToolWnd::ExitEasilyDrag()---原位点击触发initFocusRect()！" << std::endl;
    initFocusRect();
  }
  LOGS_INFO << "ToolWnd::ExitEasilyDrag()---结束！" << std::endl;
}

}  // namespace spotlight
