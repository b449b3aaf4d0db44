#pragma once
// The focus window: full screen while focus mode is on, it shows the frozen desktop,
// shades all but the spotlight rectangle, follows presses that draw, move and resize
// the rectangle, zooms into it and carries the action bar. The command line and the
// bus drive it with the window messages of focus_messages.h; what it tells others
// goes through a BusSender.
//
// Files beside the program: config.ini (section "setting": "date", "index",
// "isFirstRun"), and while shown the work files focus_full.bmp (the capture),
// focus_cut.bmp and focus_scale.png (the zoom), removed whenever it hides.
#include <functional>
#include <string>
#include <thread>

#include "apps/spotlight/skinwin/skin_window.h"
#include "apps/spotlight/src/spotlight/focus_geometry.h"

namespace spotlight {

class BusSender;

class ToolWnd : public skinwin::SkinWindow {
  Q_OBJECT
 public:
  // `programDir`: the folder of config.ini and the work files; `bus` is not owned.
  ToolWnd(BusSender* bus, std::string programDir);
  ~ToolWnd() override;

  QString GetWindowClassName() const override { return QStringLiteral("SpotlightWnd"); }
  QString GetSkinFile() const override { return QStringLiteral("xml/focusview.xml"); }

  // Creates the hidden native window ("SolvantaVexa-聚焦").
  bool create();

  // What ends the program at the end of focus mode (default: the event loop ends with 0).
  void setQuit(std::function<void()> quit) { quit_ = std::move(quit); }
  void setBus(BusSender* bus) { bus_ = bus; }

  // Focus mode.
  void exitFocus();
  void resetAndHide();
  void resetFocusView(bool animate);
  // Ends focus mode 3 s from now (after a save).
  void delayedExit();

  // The bar's actions with the rectangle's picture.
  void saveScreenshot();
  void insertToBoard();
  void sendToClass(int kind);

  // Picture side.
  void captureScreen();
  void layoutShade();
  void stepShade();
  void applyLight(bool animate);
  void toggleLight();
  void zoomFocusRect();
  void stepZoom();
  void placeZoomImage(int left, int top, int right, int bottom);
  void initFocusRect();

  // The action bar's looks.
  void UpdateButtonPosition();
  void applyScaleClass(int scaleClass);
  void fitInteractTool();
  void setInteractPadding();
  void showSharePic(bool show);
  void hideInteractButton(bool hide);
  void setDraftEntrance(bool show);
  void setDiscussEntrance(bool show);
  void setInteractEnabled(bool enabled);
  void setInteractSelected(bool selected);
  void setLoggedIn(bool flag);
  void loadClientMode();

  // Notices.
  void showToast(const std::string& text, int seconds, int width, int iconType);
  unsigned showMessageBox(const std::string& line1, const std::string& line2,
                          const std::string& okText, const std::string& cancelText, bool showOk,
                          bool showCancel);

  // State the tests and the actions read.
  const FocusRect& focusRect() const { return drag_.rect; }
  int dragType() const { return drag_.dragType; }
  double shadeAlpha() const { return shadeAlpha_; }
  int shadeTarget() const { return shadeTarget_; }
  bool lightOn() const { return lightOn_; }
  bool zoomed() const { return zoomed_; }
  bool fromEbook() const { return fromEbook_; }
  bool loggedIn() const { return loggedIn_; }
  bool isFirstRun() const { return isFirstRun_; }
  bool hiddenWhileZoomed() const { return hiddenWhileZoomed_; }
  bool topMost() const { return aboveOn_; }
  int scaleClass() const { return scaleClass_; }
  int shotIndex() const { return shotIndex_; }
  void setShotIndex(int index) { shotIndex_ = index; }
  const std::string& today() const { return today_; }
  const std::string& configPath() const { return configPath_; }
  const std::string& programDir() const { return programDir_; }
  const FocusRect& zoomRect() const { return zoomRect_; }
  FocusRect barRect() const { return barRect_; }
  GuideFrame guideFrame() const { return guide_; }
  int screenWidth() const { return screenWidth_; }
  int screenHeight() const { return screenHeight_; }
  std::string workFile(const char* name) const { return programDir_ + "/" + name; }
  // The capture's file (focus_full.bmp) once written.
  std::string captureFile();
  BusSender* bus() const { return bus_; }

 protected:
  void OnCreate() override;
  void Notify(skinwin::Notification& msg) override;
  void OnClick(skinwin::Notification& msg) override;
  void OnTimer(int id) override;
  platform::LResult HandleMessage(uint32_t msg, platform::WParam wparam, platform::LParam lparam,
                                  bool& handled) override;

 private:
  // One row of the button table: a control name, the usage event it reports first
  // (null: none) and what it does: the action, or with none sendToClass(kind); a
  // usage event to report after it (null: none).
  struct ClickRow {
    const char* name;
    const char* usageEvent;
    void (ToolWnd::*action)();
    int kind = -1;
    const char* usageAfter = nullptr;
  };
  static const ClickRow kClickRows[];

  bool handleUserMessage(uint32_t msg, platform::WParam wparam, platform::LParam lparam);
  void onShowRequest(platform::WParam wparam);
  void onShowWindow(bool show);
  void onDisplayChange();
  void clickSave();
  void clickExplain();
  void clickInteract();
  void closeInteractBar();
  void enterDrag(FocusPoint point);
  void updateRect(FocusPoint point);
  void exitDrag(FocusPoint point);
  void removeGuide();
  void setCursorFor(int type);
  void showDragText();
  void setTopMostState(bool on);
  void setShown(const char* name, bool visible, bool alsoInternal = false);
  skinwin::Control* control(const char* name) const { return FindControl(QString::fromLatin1(name)); }
  void report(const char* eventId);
  void directive(int code);
  void writeSetting(const char* key, const std::string& value);
  void finishCaptureFile();
  void storeShotStateAside();
  void finishShotStateStore();

  BusSender* bus_;
  QImage capture_;              // the frozen desktop while shown
  std::thread captureWriter_;   // writes the capture's file
  std::thread shotStateStore_;  // writes the desktop pictures' number to config.ini
  std::string programDir_;
  std::string configPath_;
  std::string today_;
  std::function<void()> quit_;

  DragState drag_;
  FocusRect barRect_;
  FocusRect zoomRect_;
  double zoomProgress_ = 0;
  double shadeAlpha_ = 0;
  int shadeTarget_ = 0;
  bool lightOn_ = false;
  bool zooming_ = false;
  bool zoomed_ = false;
  int shotIndex_ = 1;
  bool loggedIn_ = false;
  bool fromEbook_ = false;
  GuideFrame guide_{1, 2};
  int guideX_ = 0;
  int guideY_ = 0;
  int screenWidth_ = 0;
  int screenHeight_ = 0;
  bool isFirstRun_ = false;
  bool shadeRising_ = true;
  bool hiddenWhileZoomed_ = false;
  bool aboveOn_ = false;
  int scaleClass_ = 1;
};

}  // namespace spotlight
