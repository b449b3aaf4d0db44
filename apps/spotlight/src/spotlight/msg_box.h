#pragma once
// A modal box with one or two lines of text and up to two buttons, owned by its
// parent window, centred on it and top-most: "btnOK" ends it with 1, any other control
// with 2.
#include "apps/spotlight/skinwin/skin_window.h"

namespace spotlight {

class CMsgBox : public skinwin::SkinWindow {
  Q_OBJECT
 public:
  CMsgBox() = default;

  QString GetWindowClassName() const override { return QStringLiteral("msgbox"); }
  QString GetSkinFile() const override { return QStringLiteral("msgbox.xml"); }

  // Creates the window as a dialog of `parent` (may be null); false without its skin.
  bool create(QWidget* parent);
  void setTexts(const QString& line1, const QString& line2, const QString& okText,
                const QString& cancelText, bool showOk, bool showCancel);

  // Builds, shows modally and deletes a box: its result (1 OK, 2 otherwise; 0 when it
  // could not be shown or the program ended meanwhile).
  static int run(QWidget* parent, const QString& line1, const QString& line2,
                 const QString& okText, const QString& cancelText, bool showOk,
                 bool showCancel);

 protected:
  void OnClick(skinwin::Notification& msg) override;
};

}  // namespace spotlight
