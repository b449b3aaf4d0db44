#include "apps/spotlight/src/spotlight/msg_box.h"

#include <QPointer>

namespace spotlight {

bool CMsgBox::create(QWidget* parent) {
  skinwin::CreateParams params;
  params.title = QStringLiteral("提示");
  params.parent = parent;
  params.kind = skinwin::WindowKind::Dialog;
  params.geometry = QRect(0, 0, 576, 280);
  params.topMost = true;
  return Create(params);
}

void CMsgBox::setTexts(const QString& line1, const QString& line2, const QString& okText,
                       const QString& cancelText, bool showOk, bool showCancel) {
  for (const auto& [name, text] : {std::make_pair("lblTips", line1), std::make_pair("lblTips2", line2)}) {
    if (skinwin::Control* label = FindControl(QString::fromLatin1(name))) {
      label->setAttribute(QStringLiteral("multiline"), QStringLiteral("true"));
      label->setText(text);
    }
  }
  if (skinwin::Control* ok = FindControl(QStringLiteral("btnOK"))) {
    ok->setText(okText);
    ok->setVisible(showOk);
  }
  if (skinwin::Control* cancel = FindControl(QStringLiteral("btnCancel"))) {
    cancel->setText(cancelText);
    cancel->setVisible(showCancel);
  }
}

int CMsgBox::run(QWidget* parent, const QString& line1, const QString& line2,
                 const QString& okText, const QString& cancelText, bool showOk,
                 bool showCancel) {
  QPointer<CMsgBox> box = new CMsgBox;
  if (!box->create(parent)) {
    delete box;
    return 0;
  }
  box->setTexts(line1, line2, okText, cancelText, showOk, showCancel);
  box->CenterWindow();
  box->BringToFront();
  const int result = box->ShowModal();
  delete box;  // also when the parent is gone meanwhile (it deleted the box then)
  return result;
}

void CMsgBox::OnClick(skinwin::Notification& msg) {
  Close(msg.senderName().compare(QLatin1String("btnOK"), Qt::CaseInsensitive) == 0 ? 1 : 2);
}

}  // namespace spotlight
