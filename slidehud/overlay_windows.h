#pragma once
// The four floating overlay windows. Each owns one QQuickView showing its page from
// the library's resources, lives on the GUI thread and is driven through its own Qt
// signals: a signal emitted on another thread reaches the slot queued on the GUI
// thread. The teacher's clicks come back as boost signals, emitted on the GUI thread.
//
// The windows are frameless tool windows that bypass the window manager and never
// take the focus, so clicking them leaves the slide show active.
#include <QObject>
#include <QQuickView>
#include <QString>
#include <QVariant>
#include <atomic>
#include <memory>
#include <string>

#include "slidehud/boost_signals.h"

class QQuickItem;

namespace slidehud {

// What the windows have in common: the view, the native handle, the geometry the
// next show applies and the fade relay signals of the page.
class OverlayWindow : public QObject {
  Q_OBJECT
 public:
  ~OverlayWindow() override;

  WId hwnd() const { return m_hwnd; }
  // Stores the geometry and emits onShow().
  void showAt(int x, int y, int width, int height);
  // The next show only moves and resizes the window, then clears the flag.
  void setPlaceOnly(bool placeOnly) { m_placeOnly = placeOnly; }
  bool isVisible() const { return m_view.isVisible(); }

  QQuickView& view() { return m_view; }
  QQuickItem* page() const;

  boost::signals2::signal<void(WId)> sigHwnd;

 Q_SIGNALS:
  void onShow();
  void onClose();
  void onHide();
  void onSetRealSize(double size);
  void bgShowd();
  void bgHided();
  void setBgShow();
  void setBgHide();
  void bgSetOpc();

 public Q_SLOTS:
  void _show();
  void _close();
  void _hide();
  void SetRealSize(double size);

 protected:
  OverlayWindow(WId parent, const QString& importPath, const QString& page, const QString& title);
  // Sets a property of the page's root item; nothing without a root item.
  void setPageProperty(const char* name, const QVariant& value);
  // Connects a signal of the page's root item to a slot or signal of this object,
  // or the reverse; nothing without a root item.
  void fromPage(const char* pageSignal, const char* member);
  void toPage(const char* signal, const char* pageSignal);
  void storeGeometry(int x, int y, int width, int height);

  virtual void beforeShow() {}
  virtual void afterShow() {}
  virtual void beforeHide() {}
  virtual void afterHide() {}

  std::unique_ptr<QWindow> m_parentWindow;  // the host's window, when it is one
  QQuickView m_view;
  WId m_hwnd = 0;
  std::atomic<int> m_x{0};
  std::atomic<int> m_y{0};
  std::atomic<int> m_width{0};
  std::atomic<int> m_height{0};
  WId m_parent = 0;
  std::atomic<bool> m_placeOnly{false};
};

class GobackWindow : public OverlayWindow {
  Q_OBJECT
 public:
  GobackWindow(WId parent, const QString& importPath);

  boost::signals2::signal<void()> sigClicked;

 Q_SIGNALS:
  void onSetLeft(bool bLeft);

 public Q_SLOTS:
  void SetLeft(bool bLeft) { setPageProperty("bLeft", bLeft); }
  void onClickGoback() { sigClicked(); }
};

class ExchWindow : public OverlayWindow {
  Q_OBJECT
 public:
  ExchWindow(WId parent, const QString& importPath);

  boost::signals2::signal<void()> sigClicked;

 public Q_SLOTS:
  void onClickExch() { sigClicked(); }
};

class PageCtlWindow : public OverlayWindow {
  Q_OBJECT
 public:
  PageCtlWindow(WId parent, const QString& importPath);

  boost::signals2::signal<void()> sigPrevious;
  boost::signals2::signal<void()> sigCenter;
  boost::signals2::signal<void()> sigNext;

 Q_SIGNALS:
  void onSetPageIndex(int pageIndex);
  void onSetPageSize(int pageSize);
  void onSetPageOpen(bool pageOpen);
  void onSetLeft(bool bLeft);

 public Q_SLOTS:
  void setPageIndex(int pageIndex) { setPageProperty("currentIndex", pageIndex); }
  void SetPageSize(int pageSize) { setPageProperty("allPage", pageSize); }
  void SetPageOpen(bool pageOpen) { setPageProperty("pageOpen", pageOpen); }
  void SetLeft(bool bLeft) { setPageProperty("bLeft", bLeft); }
  void onClickPreview() { sigPrevious(); }
  void onClickNext() { sigNext(); }
  void onClickCenter() { sigCenter(); }
  // The page-open state from any thread.
  void SetPageOpenAsync(bool pageOpen) { Q_EMIT onSetPageOpen(pageOpen); }
};

class PreivewWindow : public OverlayWindow {
  Q_OBJECT
 public:
  PreivewWindow(WId parent, const QString& importPath);

  // Stores the geometry, then emits onSetHeight and onSetRect: moves without showing.
  void placeAt(int x, int y, int width, int height);
  // Hands page `index`'s thumbnail file to the page, as an image source of the
  // thumbnail provider (thumbnails.h): the file is read off the GUI thread.
  void setThumbnail(int index, const std::string& path);

  boost::signals2::signal<void(int)> sigPage;
  boost::signals2::signal<void()> sigShown;
  boost::signals2::signal<void()> sigHidden;
  boost::signals2::signal<void()> sigHideRequest;
  boost::signals2::signal<void()> sigAnimFinished;

 Q_SIGNALS:
  void onSetRect();
  void onSetPageIndex(int pageIndex);
  void onSetPageSize(int pageSize);
  void onSetHeight(int height);
  void onSetLeft(bool bLeft);
  void onPreviewget(int index, QString src);
  void flushPageImmediately();

 public Q_SLOTS:
  void _setRect();
  void setPageIndex(int pageIndex) { setPageProperty("pageIndex", pageIndex); }
  void SetPageSize(int pageSize);
  void SetHeight(int height) { setPageProperty("height", height); }
  void SetLeft(bool bLeft) { setPageProperty("bLeft", bLeft); }
  void onClickPage(int index) { sigPage(index); }
  void OnSetHideAsync() { sigHideRequest(); }
  void OnAnimFinishd() { sigAnimFinished(); }

 protected:
  void beforeShow() override;
  void afterShow() override;
  void beforeHide() override;
  void afterHide() override;
};

}  // namespace slidehud
