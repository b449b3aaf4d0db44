#pragma once
// A short notice that closes itself: an icon and a text in a small bar at the middle
// of the work area, shown without taking the focus, closed by its timer or its close
// button and then deleted.
#include <string>

#include "apps/spotlight/skinwin/skin_window.h"

namespace spotlight {

class CToast : public skinwin::SkinWindow {
  Q_OBJECT
 public:
  // iconType: 0 success, 2 warning, 3 error, other values information.
  CToast(std::string text, int durationMs, int width, int iconType);

  QString GetWindowClassName() const override { return QStringLiteral("CToast"); }
  QString GetSkinFile() const override { return QStringLiteral("xml/toast.xml"); }

  // Creates the window, top-most (above every other window, also a focused full-screen
  // one after the focus window has hidden) and transient for `owner` when given; false
  // when the skin is missing.
  bool create(QWidget* owner = nullptr);
  void show();
  void close(int timerId);

  static QString iconFile(int iconType);

 protected:
  void OnCreate() override;
  void OnClick(skinwin::Notification& msg) override;
  platform::LResult HandleMessage(uint32_t msg, platform::WParam wparam, platform::LParam lparam,
                                  bool& handled) override;

 private:
  std::string text_;
  int durationMs_;
  int width_;
  int iconType_;
  skinwin::Control* closeButton_ = nullptr;
};

}  // namespace spotlight
