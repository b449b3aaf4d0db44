#include "slidehud/overlay_windows.h"

#include "slidehud/overlay_log.h"
#include "slidehud/thumbnails.h"

#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QSurfaceFormat>
#include <QUrl>
#include <iostream>
#include <mutex>

// The pages and images are compiled into the library's resources; a static library
// has to register them itself.
static void registerOverlayResources() { Q_INIT_RESOURCE(slidehud); }

namespace slidehud {

namespace {

// Only the X11 platform can wrap another program's window or restack a window;
// the offscreen one of the tests cannot.
bool onX11() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

}  // namespace

OverlayWindow::OverlayWindow(WId parent, const QString& importPath, const QString& page,
                             const QString& title)
    : m_parent(parent) {
  static std::once_flag resources;
  std::call_once(resources, registerOverlayResources);

  if (!importPath.isEmpty()) m_view.engine()->addImportPath(importPath);
  connect(this, &OverlayWindow::onShow, this, &OverlayWindow::_show);
  connect(this, &OverlayWindow::onClose, this, &OverlayWindow::_close);
  connect(this, &OverlayWindow::onHide, this, &OverlayWindow::_hide);
  connect(this, &OverlayWindow::onSetRealSize, this, &OverlayWindow::SetRealSize);

  QSurfaceFormat format = m_view.format();
  format.setAlphaBufferSize(8);
  m_view.setFormat(format);
  m_view.setColor(Qt::transparent);
  m_view.setResizeMode(QQuickView::SizeRootObjectToView);
  m_view.setSource(QUrl(page));

  if (parent != 0 && onX11()) {
    m_parentWindow.reset(QWindow::fromWinId(parent));
    if (m_parentWindow) m_view.setTransientParent(m_parentWindow.get());
  }
  m_view.setFlags(Qt::FramelessWindowHint | Qt::Tool | Qt::BypassWindowManagerHint |
                  Qt::WindowDoesNotAcceptFocus);

  fromPage(SIGNAL(bgShowd()), SIGNAL(bgShowd()));
  fromPage(SIGNAL(bgHided()), SIGNAL(bgHided()));
  toPage(SIGNAL(setBgShow()), SIGNAL(setBgShow()));
  toPage(SIGNAL(setBgHide()), SIGNAL(setBgHide()));
  toPage(SIGNAL(bgSetOpc()), SIGNAL(bgSetOpc()));

  m_hwnd = m_view.winId();
  m_view.setTitle(title);
}

OverlayWindow::~OverlayWindow() {
  // The view goes before the host's window it was transient for.
  m_view.setTransientParent(nullptr);
}

QQuickItem* OverlayWindow::page() const { return m_view.rootObject(); }

void OverlayWindow::storeGeometry(int x, int y, int width, int height) {
  m_x = x;
  m_y = y;
  m_width = width;
  m_height = height;
}

void OverlayWindow::showAt(int x, int y, int width, int height) {
  storeGeometry(x, y, width, height);
  Q_EMIT onShow();
}

void OverlayWindow::_show() {
  beforeShow();
  m_view.setGeometry(m_x, m_y, m_width, m_height);
  if (!m_placeOnly) {
    m_view.show();
    m_hwnd = m_view.winId();
    if (m_parentWindow) m_view.setTransientParent(m_parentWindow.get());
    afterShow();
    sigHwnd(m_hwnd);
  }
  m_placeOnly = false;
}

void OverlayWindow::_close() { m_view.close(); }

void OverlayWindow::_hide() {
  beforeHide();
  m_view.hide();
  afterHide();
}

void OverlayWindow::SetRealSize(double size) { setPageProperty("bSize", size); }

void OverlayWindow::setPageProperty(const char* name, const QVariant& value) {
  if (QQuickItem* root = page()) root->setProperty(name, value);
}

void OverlayWindow::fromPage(const char* pageSignal, const char* member) {
  if (QQuickItem* root = page()) connect(root, pageSignal, this, member);
}

void OverlayWindow::toPage(const char* signal, const char* pageSignal) {
  if (QQuickItem* root = page()) connect(this, signal, root, pageSignal);
}

GobackWindow::GobackWindow(WId parent, const QString& importPath)
    : OverlayWindow(parent, importPath, QStringLiteral("qrc:/Goback.qml"), QStringLiteral("Goback")) {
  connect(this, &GobackWindow::onSetLeft, this, &GobackWindow::SetLeft);
  fromPage(SIGNAL(clickgoback()), SLOT(onClickGoback()));
}

ExchWindow::ExchWindow(WId parent, const QString& importPath)
    : OverlayWindow(parent, importPath, QStringLiteral("qrc:/Exch.qml"), QStringLiteral("Exch")) {
  fromPage(SIGNAL(clickexch()), SLOT(onClickExch()));
}

PageCtlWindow::PageCtlWindow(WId parent, const QString& importPath)
    : OverlayWindow(parent, importPath, QStringLiteral("qrc:/Pagectl.qml"), QStringLiteral("PageCtl")) {
  connect(this, &PageCtlWindow::onSetPageIndex, this, &PageCtlWindow::setPageIndex);
  connect(this, &PageCtlWindow::onSetPageSize, this, &PageCtlWindow::SetPageSize);
  connect(this, &PageCtlWindow::onSetPageOpen, this, &PageCtlWindow::SetPageOpen);
  connect(this, &PageCtlWindow::onSetLeft, this, &PageCtlWindow::SetLeft);
  fromPage(SIGNAL(clickpreview()), SLOT(onClickPreview()));
  fromPage(SIGNAL(clicknext()), SLOT(onClickNext()));
  fromPage(SIGNAL(clickcenter()), SLOT(onClickCenter()));
}

PreivewWindow::PreivewWindow(WId parent, const QString& importPath)
    : OverlayWindow(parent, importPath, QStringLiteral("qrc:/Preview.qml"), QStringLiteral("Preview")) {
  // The engine owns the provider. The page asks it for thumbnails only once the add-in
  // has named their files, after this.
  m_view.engine()->addImageProvider(QLatin1String(ThumbnailProvider::kName), new ThumbnailProvider);
  connect(this, &PreivewWindow::onSetRect, this, &PreivewWindow::_setRect);
  connect(this, &PreivewWindow::onSetPageIndex, this, &PreivewWindow::setPageIndex);
  connect(this, &PreivewWindow::onSetPageSize, this, &PreivewWindow::SetPageSize);
  connect(this, &PreivewWindow::onSetHeight, this, &PreivewWindow::SetHeight);
  connect(this, &PreivewWindow::onSetLeft, this, &PreivewWindow::SetLeft);
  fromPage(SIGNAL(clickpage(int)), SLOT(onClickPage(int)));
  toPage(SIGNAL(onPreviewget(int, QString)), SIGNAL(previewget(int, QString)));
  fromPage(SIGNAL(bgHided()), SLOT(OnSetHideAsync()));
  fromPage(SIGNAL(animFinishd()), SLOT(OnAnimFinishd()));
  toPage(SIGNAL(flushPageImmediately()), SIGNAL(flushPageImmediately()));
  connect(this, &PreivewWindow::setBgHide, this, &PreivewWindow::OnSetHideAsync);
}

void PreivewWindow::placeAt(int x, int y, int width, int height) {
  storeGeometry(x, y, width, height);
  Q_EMIT onSetHeight(height);
  Q_EMIT onSetRect();
}

void PreivewWindow::setThumbnail(int index, const std::string& path) {
  Q_EMIT onPreviewget(index, ThumbnailProvider::source(path));
}

void PreivewWindow::_setRect() { m_view.setGeometry(m_x, m_y, m_width, m_height); }

void PreivewWindow::SetPageSize(int pageSize) {
  std::cout << ">>>>>>>>>> SetPageSize " << pageSize << std::endl;
  setPageProperty("pageSize", pageSize);
}

void PreivewWindow::beforeShow() { OverlayLog::instance().info("_show 设置窗口状态为show"); }

void PreivewWindow::beforeHide() { OverlayLog::instance().info("_hide 设置窗口状态为show"); }

void PreivewWindow::afterShow() {
  if (onX11()) m_view.raise();  // the strip stays above the slide show
  sigShown();
}

void PreivewWindow::afterHide() { sigHidden(); }

}  // namespace slidehud
