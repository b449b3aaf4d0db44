#pragma once
// The bridge between the toolbar's Qt Quick page and the native side. Published to
// the page as the singleton "QC": every button press of the page arrives through
// sendEvent() and is posted, as a QmlEvent, to the dialog filter of the pressing
// window; a few direct services (log, cursor, tool switch, login request) and
// read-only properties complete it. It owns the engine that loads the page from
// ":/ui/qml/". The other direction, native code calling the page, goes through the
// root object's functions (WndController::callRoot).
#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QUrl>

#include <map>
#include <memory>

class QCoreApplication;
class QQmlApplicationEngine;
class QQmlEngine;
class QJSEngine;
class QWindow;
namespace platform {
class CompositorWatch;
}

class QmlController : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool isLogin READ isLogin CONSTANT)
  Q_PROPERTY(int phase READ phase CONSTANT)
  Q_PROPERTY(float scale READ scale CONSTANT)
  Q_PROPERTY(bool isScene READ isScene CONSTANT)
  Q_PROPERTY(bool isEBoard READ isEBoard CONSTANT)
  Q_PROPERTY(bool isSceneBehind READ isSceneBehind CONSTANT)
  Q_PROPERTY(QPointF mousePos READ mousePos CONSTANT)
  Q_PROPERTY(QString deviceType READ deviceType CONSTANT)
  Q_PROPERTY(QRectF workAreaRect READ workAreaRect CONSTANT)
  // A compositor shows the page's transparent pixels through; without one they show
  // black, and the page draws its windows opaque. Followed while the page runs.
  Q_PROPERTY(bool compositing READ compositing NOTIFY compositingChanged)

 public:
  static QmlController& instance();
  // The page's root file.
  static constexpr const char* kRootUrl = "qrc:/ui/qml/SceneToolbar.qml";

  // Registers "QC" (module QmlController 1.0), "DM" (module DataModel 1.0) and the
  // gadget types the page reads; before the page is loaded.
  static void registerTypes();

  // Creates the engine and loads the page. When the root file fails to load, the
  // event loop ends with -1 as soon as it runs.
  void initQmlAppEngine(QCoreApplication* app, const QUrl& root = QUrl(kRootUrl));
  QQmlApplicationEngine* engine() const { return engine_; }
  // Ends the page: its windows and the script heap go with the engine. Once, after
  // the event loop and before the application object ends.
  void releaseEngine();
  QObject* rootObject() const;
  bool invokeRoot(const QString& name);
  QObject* findChild(const QString& objectName) const;
  bool invokeChild(const QString& objectName, const QString& name);
  // The filter that receives the commands of the page window `wid`, or none.
  QObject* filterFor(const QString& wid) const;

  Q_INVOKABLE void sendEvent(const QString& wid, const QString& cid, const QString& data);
  Q_INVOKABLE void log(const QString& info, const QString& level = QStringLiteral("info"));
  Q_INVOKABLE void setMousePos(int x, int y);
  Q_INVOKABLE void switchTools(const QString& mode);
  Q_INVOKABLE void activeLogin();
  // Keeps one of the page's windows above every other program's window. Call it
  // before the window is first shown: a map request the window manager still holds
  // is dropped once the window leaves the manager, and the window stays unmapped.
  Q_INVOKABLE void keepOnTop(QObject* window);

  bool isLogin() const;
  int phase() const;
  float scale() const;
  bool isScene() const;
  bool isEBoard() const;
  bool isSceneBehind() const;
  QPointF mousePos() const;
  QString deviceType() const;
  QRectF workAreaRect() const;
  bool compositing() const { return compositing_; }

  QmlController();
  ~QmlController() override;

 signals:
  void compositingChanged();

 private:
  void setCompositing(bool running);

  QQmlApplicationEngine* engine_ = nullptr;  // from initQmlAppEngine() to releaseEngine()
  bool compositing_ = true;  // without X (offscreen) nothing shows black
  std::unique_ptr<platform::CompositorWatch> compositorWatch_;
  std::map<QString, std::unique_ptr<QObject>> filters_;
};
