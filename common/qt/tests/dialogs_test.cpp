// The file dialogs on a real X server (Xvfb) without a window manager, so that the
// position the dialog asked for is where the server puts it.
#include "common/qt/cm_dialogs.h"
#include "platform/qt/dpi_awareness.h"
#include "testsupport/x_session.h"

#include <QApplication>
#include <QFileDialog>
#include <QTimer>
#include <QWindow>

#include <QDialog>
#include <QLineEdit>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <xcb/xcb.h>

namespace {

constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 1024;

testsupport::XSession* g_display = nullptr;
QApplication* g_app = nullptr;

class XvfbEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    // Qt's file dialog keeps its history in the user's settings: give it a home
    // of its own.
    char tmpl[] = "/tmp/cm_dialogs_home.XXXXXX";
    if (const char* made = mkdtemp(tmpl)) {
      home_ = made;
      setenv("HOME", made, 1);
      setenv("XDG_CONFIG_HOME", (home_ + "/config").c_str(), 1);
      setenv("XDG_CACHE_HOME", (home_ + "/cache").c_str(), 1);
      setenv("XDG_DATA_HOME", (home_ + "/data").c_str(), 1);
      setenv("XDG_RUNTIME_DIR", made, 1);
    }
    // No desktop session bus: the tests need none, and libdbus keeps memory
    // that the leak checker would report.
    setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
    static testsupport::XSession display;
    if (!display.start({kScreenWidth, kScreenHeight, false, false})) return;
    g_display = &display;
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    static int argc = 1;
    static char name[] = "cm_dialogs_tests";
    static char* argv[] = {name, nullptr};
    platform::make_dpi_aware();
    g_app = new QApplication(argc, argv);
  }
  void TearDown() override {
    delete g_app;
    g_app = nullptr;
    if (g_display) g_display->stop();
    if (!home_.empty()) std::system(("rm -rf '" + home_ + "'").c_str());
  }

 private:
  std::string home_;
};

const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new XvfbEnvironment);

// What the X server says about a window.
struct ServerView {
  int x = -1, y = -1, width = 0, height = 0;
  bool above = false;
};

ServerView query_server(unsigned long window) {
  ServerView v;
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(c)) {
    xcb_disconnect(c);
    return v;
  }
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  const auto w = static_cast<xcb_window_t>(window);
  if (auto* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr)) {
    v.width = g->width;
    v.height = g->height;
    free(g);
  }
  if (auto* t = xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, w, root, 0, 0), nullptr)) {
    v.x = t->dst_x;
    v.y = t->dst_y;
    free(t);
  }
  auto atom = [c](const char* name) {
    xcb_atom_t a = XCB_ATOM_NONE;
    if (auto* r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, strlen(name), name), nullptr)) {
      a = r->atom;
      free(r);
    }
    return a;
  };
  const xcb_atom_t state = atom("_NET_WM_STATE");
  const xcb_atom_t above = atom("_NET_WM_STATE_ABOVE");
  if (auto* p = xcb_get_property_reply(c, xcb_get_property(c, 0, w, state, XCB_ATOM_ATOM, 0, 32), nullptr)) {
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(p));
    for (int i = 0; i < xcb_get_property_value_length(p) / 4; ++i) v.above = v.above || atoms[i] == above;
    free(p);
  }
  xcb_disconnect(c);
  return v;
}

// Closes every dialog left open (a dialog that refused to close, or a message box
// it raised) so that a failing test ends instead of blocking.
void close_all_dialogs() {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (auto* dialog = qobject_cast<QDialog*>(w)) {
      if (!dialog->isVisible()) continue;
      ADD_FAILURE() << "dialog still open: " << dialog->metaObject()->className() << " "
                    << dialog->windowTitle().toStdString();
      dialog->reject();
    }
  }
}

void watch_for_hang() { QTimer::singleShot(5000, qApp, close_all_dialogs); }

// Types into the dialog's file name field, as a user would.
void type_file_names(QFileDialog* dialog, const QString& text) {
  auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
  ASSERT_NE(edit, nullptr);
  edit->setText(text);
}

// Runs `act` on the file dialog once the server shows it. The dialog functions
// block in their own event loop, so the test acts from a timer.
void when_dialog_shown(std::function<void(QFileDialog*)> act) {
  auto* timer = new QTimer;
  auto ticks = std::make_shared<int>(0);
  QObject::connect(timer, &QTimer::timeout, [timer, ticks, act] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* dialog = qobject_cast<QFileDialog*>(w);
      if (dialog && dialog->isVisible() && dialog->windowHandle() && dialog->windowHandle()->isExposed()) {
        timer->stop();
        timer->deleteLater();
        act(dialog);
        watch_for_hang();
        return;
      }
    }
    if (++*ticks > 1000) {  // ten seconds: give up rather than block the test
      timer->stop();
      timer->deleteLater();
      ADD_FAILURE() << "no dialog was shown";
      close_all_dialogs();
    }
  });
  timer->start(10);
}

class TempFolder {
 public:
  TempFolder() {
    char tmpl[] = "/tmp/cm_dialogs_test.XXXXXX";
    path_ = mkdtemp(tmpl);
  }
  ~TempFolder() { std::system(("rm -rf '" + path_ + "'").c_str()); }
  std::string file(const std::string& name) const {
    std::ofstream(path_ + "/" + name) << "x";
    return path_ + "/" + name;
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

std::string cwd() {
  char buf[4096];
  return getcwd(buf, sizeof buf) ? buf : "";
}

class Dialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!g_app) GTEST_SKIP() << "Xvfb could not be started";
  }
};

}  // namespace

TEST_F(Dialogs, OpenImageDialogSitsBottomLeftOnTopAndCancels) {
  const std::string before = cwd();
  ServerView seen;
  QStringList filters;
  when_dialog_shown([&](QFileDialog* dialog) {
    // Let the queued second placement run before looking.
    QCoreApplication::processEvents();
    QTimer::singleShot(50, dialog, [&, dialog] {
      seen = query_server(dialog->winId());
      filters = dialog->nameFilters();
      dialog->reject();
    });
  });
  EXPECT_EQ(cm_open_image_dialog(), "");
  EXPECT_EQ(cwd(), before);
  ASSERT_GT(seen.height, 0);
  EXPECT_EQ(seen.x, 0);
  EXPECT_EQ(seen.y, kScreenHeight - seen.height);
  EXPECT_TRUE(seen.above);
  EXPECT_EQ(filters, QStringList{QString::fromUtf8("图片文件 (*.bmp *.jpg *.jpeg *.jpe *.gif *.tiff *.png *.ico)")});
}

TEST_F(Dialogs, OpenImageDialogReturnsTheChosenFile) {
  TempFolder folder;
  const std::string image = folder.file("board shot.png");
  when_dialog_shown([&](QFileDialog* dialog) {
    dialog->setDirectory(QString::fromStdString(folder.path()));
    type_file_names(dialog, "board shot.png");
    QMetaObject::invokeMethod(dialog, "accept");
  });
  EXPECT_EQ(cm_open_image_dialog(), image);
}

TEST_F(Dialogs, OpenFilesDialogAppendsEveryChosenFile) {
  TempFolder folder;
  const std::string a = folder.file("a.txt"), b = folder.file("b.log"), c = folder.file("c.txt");
  QWidget owner;
  const std::wstring initial(folder.path().begin(), folder.path().end());
  const wchar_t filter[] = L"Texts\0*.txt;*.log\0All\0*\0";
  QString directory;
  QStringList filters;
  QWidget* parent = nullptr;
  ServerView seen;
  when_dialog_shown([&](QFileDialog* dialog) {
    directory = dialog->directory().absolutePath();
    filters = dialog->nameFilters();
    parent = dialog->parentWidget();
    seen = query_server(dialog->winId());
    type_file_names(dialog, "\"a.txt\" \"b.log\" \"c.txt\"");
    QMetaObject::invokeMethod(dialog, "accept");
  });
  std::vector<std::string> out{"kept"};
  cm_open_files_dialog(&owner, initial.c_str(), filter, out);
  EXPECT_EQ(out, (std::vector<std::string>{"kept", a, b, c}));
  EXPECT_EQ(directory.toStdString(), folder.path());
  EXPECT_EQ(filters, (QStringList{"Texts (*.txt *.log)", "All (*)"}));
  EXPECT_EQ(parent, &owner);
  EXPECT_EQ(seen.x, 0);
  EXPECT_EQ(seen.y, kScreenHeight - seen.height);

  when_dialog_shown([](QFileDialog* dialog) { dialog->reject(); });
  cm_open_files_dialog(nullptr, nullptr, nullptr, out);
  EXPECT_EQ(out.size(), 4u);
}

TEST_F(Dialogs, BrowseFolderDialogReturnsTheFolderOrNothing) {
  TempFolder folder;
  const std::string sub = folder.path() + "/lessons";
  ASSERT_EQ(mkdir(sub.c_str(), 0755), 0);
  when_dialog_shown([&](QFileDialog* dialog) {
    dialog->setDirectory(QString::fromStdString(sub));
    QMetaObject::invokeMethod(dialog, "accept");
  });
  EXPECT_EQ(cm_browse_folder_dialog(), sub);
  when_dialog_shown([](QFileDialog* dialog) { dialog->reject(); });
  EXPECT_EQ(cm_browse_folder_dialog(), "");
}
