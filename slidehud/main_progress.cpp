#include "slidehud/main_progress.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMetaObject>
#include <QThread>
#include <ctime>
#include <exception>
#include <iostream>
#include <stdexcept>

#include "common/json/cm_json.h"
#include "platform/codepage.h"
#include "platform/desktop/desktop_windows.h"
#include "platform/paths.h"
#include "platform/qt/display_info.h"
#include "slidehud/overlay_layout.h"
#include "slidehud/overlay_log.h"
#include "slidehud/overlay_windows.h"
#include "platform/x11/x11_desktop_windows.h"

namespace slidehud {

namespace {

std::mutex g_desktopMutex;
std::shared_ptr<platform::DesktopWindows> g_desktop;

OverlayLog& hudLog() { return OverlayLog::instance(); }

void trace(const std::string& text) { std::cout << ">>>>>>>>>>" << text << std::endl; }

void trace(const std::string& text, int id) { std::cout << ">>>>>>>>>>" << text << id << std::endl; }

// Whether `id` names an existing window on the desktop.
bool isWindow(WId id) {
  if (id == 0) return false;
  std::shared_ptr<platform::DesktopWindows> desktop;
  {
    std::lock_guard<std::mutex> lock(g_desktopMutex);
    if (!g_desktop) g_desktop = platform::make_x11_desktop_windows();
    desktop = g_desktop;
  }
  return desktop && desktop->exists(id);
}

// Integer conversion with the texts the log has always shown for the two failures.
int toInt(const std::string& text) {
  try {
    return std::stoi(text);
  } catch (const std::invalid_argument&) {
    throw std::invalid_argument("invalid stoi argument");
  } catch (const std::out_of_range&) {
    throw std::out_of_range("stoi argument out of range");
  }
}

}  // namespace

MainProgress::MainProgress() { trace(" MainProgress Create "); }

MainProgress::~MainProgress() {
  std::shared_ptr<ZmqManager> link;
  {
    std::lock_guard<std::mutex> lock(m_zmqMutex);
    link.swap(m_zmq);
  }
  if (link) {
    link->requestStop();
    link->stop();
  }
}

void MainProgress::setDesktopWindows(std::shared_ptr<platform::DesktopWindows> desktop) {
  std::lock_guard<std::mutex> lock(g_desktopMutex);
  g_desktop = std::move(desktop);
}

std::shared_ptr<ZmqManager> MainProgress::link() const {
  std::lock_guard<std::mutex> lock(m_zmqMutex);
  return m_zmq;
}

bool MainProgress::hasLink() const { return link() != nullptr; }

void MainProgress::onGui(std::function<void(MainProgress&)> work) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) return;
  if (QThread::currentThread() == app->thread()) {
    work(*this);
    return;
  }
  std::weak_ptr<MainProgress> weak = weak_from_this();
  QMetaObject::invokeMethod(
      app,
      [weak, work = std::move(work)] {
        if (std::shared_ptr<MainProgress> self = weak.lock()) work(*self);
      },
      Qt::QueuedConnection);
}

void MainProgress::init(int processId) {
  trace(" init ", processId);
  if (!m_bUninit) {
    if (processId == m_processId) {
      trace("you have init , and return. ", processId);
      return;
    }
    trace(" uninit ", processId);
    uninit();
  }
  trace(" init ...", processId);
  m_processId = processId;
  m_bUninit = false;

  const std::string temp = platform::to_slash(platform::temp_dir());
  m_logDir = temp + "/PPTAddin/slidehud/";
  platform::make_dirs(m_logDir);
  OverlayLog& log = hudLog();
  log.setPath(m_logDir + std::to_string(std::time(nullptr)) + ".log");
  log.open();
  log.info("***********************init*********************");
  log.info("processId", processId);

  const std::string portFile = temp + "/PPTAddin/cache/tcp_port" + std::to_string(processId) + ".txt";
  try {
    JsonFile ports(portFile);
    ports.load();
    const std::string port1 = ports["port1"].string_value();
    const std::string port3 = ports["port3"].string_value();
    const int send = toInt(port1);
    const int listen = toInt(port3);
    log.info("port1", port1, ",port3", port3);
    auto zmq = std::make_shared<ZmqManager>();
    zmq->setPorts(static_cast<unsigned short>(listen), static_cast<unsigned short>(send));
    const QRect screen = platform::DisplayInfo::instance()->geometry();
    zmq->setScreenSize(screen.width(), screen.height());
    connectLink(*zmq);
    {
      std::lock_guard<std::mutex> lock(m_zmqMutex);
      m_zmq = zmq;
    }
    zmq->start();
  } catch (const std::exception& e) {
    log.error(e.what());
  } catch (...) {
    log.error("Some thing Error Happen...");
  }

  try {
    std::lock_guard<std::mutex> lock(m_configMutex);
    m_config.setPath(sideSettingPath());
    m_config.load();
    m_bLeft = m_config["bLeft"].bool_value();
  } catch (const std::exception&) {
  }
}

void MainProgress::connectLink(ZmqManager& zmq) {
  zmq.presentShow.connect([this](int currentIndex, int pageSize, RECT rect, double dpix,
                                 double dpiy, bool loginFinish) {
    onSlideShowBegin(currentIndex, pageSize, rect, dpix, dpiy, loginFinish);
  });
  zmq.presentEnd.connect([this] { onSlideShowEnd(); });
  zmq.activeGoPage.connect([this](int pageIndex) { onSideShowNext(pageIndex); });
  zmq.GenerateBase64Prev.connect(
      [this](int page, const std::string& path) { onThumbnailGeneration(page, path); });
  zmq.powerpntClose.connect([this] { onProgramExit(); });
  zmq.toolbarHeightChange.connect(
      [this](int height, int fullHeight) { onToolbarHeightChange(height, fullHeight); });
}

void MainProgress::createWindows(std::vector<WId>& handles, WId parent) {
  trace(" createWindows ");
  if (m_bWindowsCreated) {
    trace(" you have createWindows , so you dont have create");
  } else {
    trace(" make Windows ... ");
    hudLog().info("***********************createWindows*********************");
    if (!isWindow(parent)) parent = 0;

    m_goback = std::make_shared<GobackWindow>(parent, m_importPath);
    m_pageCtl = std::make_shared<PageCtlWindow>(parent, m_importPath);
    m_preview = std::make_shared<PreivewWindow>(parent, m_importPath);
    m_exch = std::make_shared<ExchWindow>(parent, m_importPath);

    m_goback->sigClicked.connect([this] { sendGoBack(); });
    m_pageCtl->sigNext.connect([this] { sendClickNext(); });
    m_pageCtl->sigCenter.connect([this] { togglePreview(); });
    m_pageCtl->sigPrevious.connect([this] { sendClickForward(); });
    m_preview->sigPage.connect([this](int index) { sendGoToPage(index); });
    m_exch->sigClicked.connect([this] { toggleLeft(); });

    // When one window wakes up or fades, the other three follow.
    OverlayWindow* const windows[] = {m_goback.get(), m_exch.get(), m_pageCtl.get(), m_preview.get()};
    for (OverlayWindow* sender : windows) {
      for (OverlayWindow* receiver : windows) {
        if (sender == receiver) continue;
        QObject::connect(sender, &OverlayWindow::bgShowd, receiver, &OverlayWindow::setBgShow);
        QObject::connect(sender, &OverlayWindow::bgHided, receiver, &OverlayWindow::setBgHide);
      }
    }
    m_preview->sigShown.connect([this] { sendPreviewShow(); });
    m_preview->sigHidden.connect([this] { sendPreviewHide(); });
    m_preview->sigAnimFinished.connect([this] { closePreview(); });

    const QRect screen = platform::DisplayInfo::instance()->geometry();
    Q_EMIT m_pageCtl->onSetPageIndex(m_currentIndex);
    Q_EMIT m_pageCtl->onSetPageSize(m_pageSize);
    Q_EMIT m_preview->onSetPageSize(m_pageSize);
    m_screenRect = ScreenRect{0, 0, screen.width(), screen.height()};
    if (std::shared_ptr<ZmqManager> zmq = link()) zmq->setScreenSize(screen.width(), screen.height());
    m_bWindowsCreated = true;
  }
  handles.clear();
  handles.push_back(m_goback->hwnd());
  handles.push_back(m_pageCtl->hwnd());
  handles.push_back(m_preview->hwnd());
  handles.push_back(m_exch->hwnd());
}

void MainProgress::showAllWindows() {
  trace(" showAllWindows ...");
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    hudLog().info("showAllWindows m_setLogn, m_bLogin", m_setLogn.load(), m_bLogin.load());
    if (!m_setLogn) {
      m_setLogn = true;
      return;  // the windows wait for "presentShow"
    }
  }
  if (!m_bLogin) {
    trace(" you no't login, so windows is not show ...");
    return;
  }
  hudLog().info("***********************showAllWindows*********************");
  onGui([](MainProgress& self) { self.showNow(); });
}

void MainProgress::showNow() {
  if (!m_bWindowsCreated) {
    hudLog().error("showAllWindows: no windows to show");
    return;
  }
  const bool left = m_bLeft;
  Q_EMIT m_goback->onSetLeft(left);
  Q_EMIT m_pageCtl->onSetLeft(left);
  Q_EMIT m_preview->onSetLeft(left);
  layoutAllWindows(m_toolbarHeight, false);
}

void MainProgress::hideAllWindows() {
  trace(" hideAllWindows ...");
  hudLog().info("***********************hideAllWindows*********************");
  onGui([](MainProgress& self) {
    if (!self.m_bWindowsCreated) {
      hudLog().error("hideAllWindows: no windows to hide");
      return;
    }
    Q_EMIT self.m_goback->onHide();
    Q_EMIT self.m_exch->onHide();
    Q_EMIT self.m_pageCtl->onHide();
    Q_EMIT self.m_preview->onHide();
  });
}

void MainProgress::deleteAllWindows() {
  trace(" deleteAllWindows ...");
  hudLog().info("***********************deleteAllWindows*********************");
  onGui([](MainProgress& self) {
    if (!self.m_bWindowsCreated) {
      hudLog().error("deleteAllWindows: no windows to delete");
      return;
    }
    Q_EMIT self.m_goback->onClose();
    Q_EMIT self.m_exch->onClose();
    Q_EMIT self.m_pageCtl->onClose();
    Q_EMIT self.m_preview->onClose();
    self.m_bWindowsCreated = false;
    self.m_goback.reset();
    self.m_exch.reset();
    self.m_pageCtl.reset();
    self.m_preview.reset();
  });
}

void MainProgress::uninit() {
  hudLog().info("***********************uninit*********************");
  std::shared_ptr<ZmqManager> zmq;
  {
    std::lock_guard<std::mutex> lock(m_zmqMutex);
    zmq.swap(m_zmq);
  }
  if (zmq) {
    zmq->requestStop();
    zmq->stop();
  } else {
    hudLog().error("uninit: no link to stop");
  }
  m_bUninit = true;
  hudLog().info("^^^^^^^^^^^^^^^^^^^^^^uninit^^^^^^^^^^^^^^^^^^^^^");
}

int MainProgress::exec() {
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    hudLog().error("exec: the host created no application object");
    return -1;
  }
  return QGuiApplication::exec();
}

void MainProgress::layoutAllWindows(int height, bool placeOnly) {
  if (!m_goback || !m_exch || !m_pageCtl || !m_preview) return;
  if (placeOnly) {
    // The strip is only ever placed here (the centre button shows it), so it keeps
    // no place-only flag that would swallow that show.
    m_goback->setPlaceOnly(true);
    m_exch->setPlaceOnly(true);
    m_pageCtl->setPlaceOnly(true);
  }
  const OverlayLayout layout =
      computeLayout(m_screenRect.left, m_screenRect.right, m_screenRect.bottom, height, m_bLeft);
  Q_EMIT m_goback->onSetRealSize(layout.scale);
  Q_EMIT m_exch->onSetRealSize(layout.scale);
  Q_EMIT m_pageCtl->onSetRealSize(layout.scale);
  Q_EMIT m_preview->onSetRealSize(layout.scale);
  const auto& g = layout.goback;
  const auto& e = layout.exch;
  const auto& p = layout.pageCtl;
  const auto& s = layout.preview;
  m_goback->showAt(g.x, g.y, g.width, g.height);
  m_exch->showAt(e.x, e.y, e.width, e.height);
  m_pageCtl->showAt(p.x, p.y, p.width, p.height);
  m_preview->placeAt(s.x, s.y, s.width, s.height);
}

void MainProgress::onSlideShowBegin(int currentIndex, int pageSize, RECT, double dpix,
                                    double dpiy, bool loginFinish) {
  OverlayLog& log = hudLog();
  log.info("onSlideShowBegin m_setLogn, m_bLogin", m_setLogn.load(), m_bLogin.load());
  log.info("***********************开始放映*********************");
  log.info("SlideShowBegin", currentIndex, pageSize, dpix, dpiy);
  m_currentIndex = currentIndex;
  m_pageSize = pageSize;
  m_bLogin = loginFinish;
  // Without windows the word stops here: the rendezvous is armed only by a show
  // that has windows to show, so an early word leaves it to the next one.
  if (!m_bWindowsCreated) return;
  onGui([currentIndex, pageSize](MainProgress& self) {
    if (!self.m_pageCtl || !self.m_preview) return;
    Q_EMIT self.m_pageCtl->onSetPageSize(pageSize);
    Q_EMIT self.m_preview->onSetPageSize(pageSize);
    Q_EMIT self.m_pageCtl->onSetPageIndex(currentIndex);
    Q_EMIT self.m_preview->onSetPageIndex(currentIndex);
    Q_EMIT self.m_preview->flushPageImmediately();
    self.m_pageCtl->SetPageOpenAsync(false);
    Q_EMIT self.m_goback->bgSetOpc();
    Q_EMIT self.m_pageCtl->bgSetOpc();
    Q_EMIT self.m_exch->bgSetOpc();
    Q_EMIT self.m_preview->bgSetOpc();
  });
  bool wasSet;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    wasSet = m_setLogn;
    m_setLogn = true;
  }
  if (wasSet) showAllWindows();
}

void MainProgress::onSlideShowEnd() {
  hudLog().info("***********************退出放映*********************");
  hudLog().info("onSlideShowEnd");
  m_setLogn = false;
}

void MainProgress::onSideShowNext(int pageIndex) {
  hudLog().info("***********************翻页*********************");
  hudLog().info("onSideShowNext", pageIndex);
  m_currentIndex = pageIndex;
  onGui([pageIndex](MainProgress& self) {
    if (!self.m_pageCtl || !self.m_preview) return;
    Q_EMIT self.m_pageCtl->onSetPageIndex(pageIndex);
    Q_EMIT self.m_preview->onSetPageIndex(pageIndex);
  });
}

void MainProgress::onThumbnailGeneration(int page, std::string path) {
  hudLog().info("onThumbnailGeneration", page, cmjson::printable(path, 256));
  onGui([page, path = std::move(path)](MainProgress& self) {
    if (!self.m_pageCtl || !self.m_preview) return;
    self.m_preview->setThumbnail(page, path);
  });
}

void MainProgress::onProgramExit() {
  hudLog().info("***********************程序退出*********************");
  if (std::shared_ptr<ZmqManager> zmq = link()) zmq->requestStop();
}

void MainProgress::onToolbarHeightChange(int height, int) {
  m_toolbarHeight = height;
  onGui([height](MainProgress& self) { self.layoutAllWindows(height, true); });
}

void MainProgress::send(const std::string& word, const std::string& pageIndex) {
  json11::Json::object message{{"cmdLine", word}};
  if (!pageIndex.empty()) message["data"] = json11::Json::object{{"pageIndex", pageIndex}};
  const std::string text = platform::ansi_to_utf8(json11::Json(message).dump());
  if (std::shared_ptr<ZmqManager> zmq = link()) {
    zmq->send(text);
  } else {
    hudLog().error("no link to the add-in, not sent", text);
  }
}

void MainProgress::sendGoBack() { send("goBack"); }
void MainProgress::sendClickNext() { send("clickNext"); }
void MainProgress::sendClickForward() { send("clickForward"); }
void MainProgress::sendGoToPage(int index) { send("goToPage", std::to_string(index)); }
void MainProgress::sendPreviewShow() { send("preivewShow"); }
void MainProgress::sendPreviewHide() { send("preivewHide"); }

void MainProgress::togglePreview() {
  if (!m_bWindowsCreated) return;
  Q_EMIT m_goback->bgSetOpc();
  Q_EMIT m_pageCtl->bgSetOpc();
  Q_EMIT m_exch->bgSetOpc();
  Q_EMIT m_preview->bgSetOpc();
  if (m_preview->isVisible())
    Q_EMIT m_preview->onHide();
  else
    Q_EMIT m_preview->onShow();
}

void MainProgress::closePreview() {
  if (!m_bWindowsCreated) return;
  m_pageCtl->SetPageOpenAsync(false);
  Q_EMIT m_preview->onHide();
}

void MainProgress::toggleLeft() {
  const bool left = !m_bLeft;
  m_bLeft = left;
  try {
    std::lock_guard<std::mutex> lock(m_configMutex);
    m_config["bLeft"] = left;
    m_config.save();
  } catch (const std::exception& e) {
    hudLog().error("side setting not saved", m_config.path(), e.what());
  }
  showAllWindows();
}

}  // namespace slidehud
