#include "common/qt/cm_dialogs.h"

#include <QApplication>
#include <QEvent>
#include <QFileDialog>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>

#include <climits>
#include <unistd.h>

namespace {

// Places the dialog each time it is shown. A window manager tells the frame's
// size only after the window is mapped, so the dialog is placed once more then.
class DialogPlacer : public QObject {
 public:
  explicit DialogPlacer(QWidget* dialog) : QObject(dialog) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show) {
      QWidget* dialog = static_cast<QWidget*>(watched);
      cm_place_dialog(dialog);
      QPointer<QWidget> guard(dialog);
      QTimer::singleShot(0, this, [guard] {
        if (guard && guard->isVisible()) cm_place_dialog(guard);
      });
    }
    return false;
  }
};

// The current folder is put back after a dialog, whatever the outcome.
class CurrentFolderGuard {
 public:
  CurrentFolderGuard() {
    char buf[PATH_MAX];
    if (getcwd(buf, sizeof buf)) saved_ = buf;
  }
  ~CurrentFolderGuard() {
    if (!saved_.empty() && chdir(saved_.c_str()) != 0) {
      // The folder is gone; nothing better to go back to.
    }
  }

 private:
  std::string saved_;
};

bool have_widgets() { return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr; }

// "Images\0*.png;*.jpg\0...\0" -> {"Images (*.png *.jpg)", ...}
QStringList name_filters(const wchar_t* filter) {
  QStringList out;
  if (!filter) return out;
  const wchar_t* p = filter;
  while (*p) {
    const std::wstring description(p);
    p += description.size() + 1;
    if (!*p) break;
    const std::wstring pattern_text(p);
    p += pattern_text.size() + 1;
    QString patterns = QString::fromStdWString(pattern_text);
    patterns.replace(';', ' ');
    out << QString::fromStdWString(description) + " (" + patterns.simplified() + ")";
  }
  return out;
}

void prepare_open_dialog(QFileDialog& dialog) {
  // Native dialogs cannot be placed; Qt's own dialog can.
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  cm_dialog_hook(&dialog);
}

std::string utf8(const QString& s) { return s.toUtf8().toStdString(); }

}  // namespace

void cm_place_dialog(QWidget* dialog) {
  if (!dialog) return;
  QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect area = screen->geometry();
  const int frame_height = dialog->frameGeometry().height();
  dialog->move(area.x(), area.y() + area.height() - frame_height);
}

void cm_dialog_hook(QWidget* dialog) {
  if (!dialog) return;
  dialog->setWindowFlag(Qt::WindowStaysOnTopHint, true);
  dialog->installEventFilter(new DialogPlacer(dialog));
}

std::string cm_open_image_dialog() {
  if (!have_widgets()) return std::string();
  QFileDialog dialog;
  prepare_open_dialog(dialog);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setNameFilters(name_filters(L"图片文件\0*.bmp;*.jpg;*.jpeg;*.jpe;*.gif;*.tiff;*.png;*.ico\0"));
  CurrentFolderGuard folder;
  if (dialog.exec() != QDialog::Accepted) return std::string();
  const QStringList files = dialog.selectedFiles();
  return files.isEmpty() ? std::string() : utf8(files.first());
}

void cm_open_files_dialog(QWidget* owner, const wchar_t* initial_folder, const wchar_t* filter,
                          std::vector<std::string>& out) {
  if (!have_widgets()) return;
  QFileDialog dialog(owner);
  prepare_open_dialog(dialog);
  dialog.setFileMode(QFileDialog::ExistingFiles);
  if (initial_folder && *initial_folder) dialog.setDirectory(QString::fromWCharArray(initial_folder));
  const QStringList filters = name_filters(filter);
  if (!filters.isEmpty()) dialog.setNameFilters(filters);
  CurrentFolderGuard folder;
  if (dialog.exec() != QDialog::Accepted) return;
  for (const QString& file : dialog.selectedFiles()) out.push_back(utf8(file));
}

std::string cm_browse_folder_dialog() {
  if (!have_widgets()) return std::string();
  QFileDialog dialog;
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly, true);
  if (dialog.exec() != QDialog::Accepted) return std::string();
  const QStringList folders = dialog.selectedFiles();
  return folders.isEmpty() ? std::string() : utf8(folders.first());
}
