#include "apps/classbar/src/toolbar/qml/qml_controller.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QQmlApplicationEngine>
#include <QQmlEngine>
#include <QScreen>
#include <QWindow>

#include "apps/classbar/src/toolbar/events/app_events.h"
#include "apps/classbar/src/toolbar/filter/interact_filters.h"
#include "apps/classbar/src/toolbar/filter/qml_event_filters.h"
#include "apps/classbar/src/toolbar/ipc/mq/mq_client_manager.h"
#include "apps/classbar/src/toolbar/qml/data_model.h"
#include "apps/classbar/src/toolbar/store/class_status.h"
#include "apps/classbar/src/toolbar/store/user_manager.h"
#include "apps/classbar/src/toolbar/wnd/wnd_controller.h"
#include "logging/log_stream.h"
#include "platform/debug_sink.h"
#include "platform/qt/display_info.h"
#include "platform/qt/keep_on_top.h"
#include "platform/x11/compositor.h"

static void initPageResources() { Q_INIT_RESOURCE(classbar_ui); }

QmlController& QmlController::instance() {
  static QmlController* controller = new QmlController;  // lives for the process
  return *controller;
}

QmlController::QmlController() {
  filters_["dlgPen"] = std::make_unique<PenEventFilter>();
  filters_["dlgEraser"] = std::make_unique<EraserEventFilter>();
  filters_["sceneToolbar"] = std::make_unique<SceneToolbarEventFilter>();
  filters_["dlgLogo"] = std::make_unique<LogoEventFilter>();
  filters_["mainWindow"] = std::make_unique<MainWindowEventFilter>();
  filters_["dlgMore"] = std::make_unique<MoreEventFilter>();
  filters_["dlgInteract"] = std::make_unique<InteractEventFilter>();
  filters_["dlgSubject"] = std::make_unique<SubjectEventFilter>();
}

QmlController::~QmlController() = default;

void QmlController::registerTypes() {
  qmlRegisterSingletonType<QmlController>(
      "QmlController", 1, 0, "QC", [](QQmlEngine*, QJSEngine*) -> QObject* {
        QObject* c = &QmlController::instance();
        QQmlEngine::setObjectOwnership(c, QQmlEngine::CppOwnership);
        return c;
      });
  qmlRegisterSingletonType<DataModel>("DataModel", 1, 0, "DM",
                                      [](QQmlEngine*, QJSEngine*) -> QObject* {
                                        QObject* m = &DataModel::instance();
                                        QQmlEngine::setObjectOwnership(m, QQmlEngine::CppOwnership);
                                        return m;
                                      });
  qRegisterMetaType<UserInfo>("UserInfo");
  qRegisterMetaType<ClassInfo>("ClassInfo");
  qRegisterMetaType<QPptInfo>("QPptInfo");
}

void QmlController::initQmlAppEngine(QCoreApplication* app, const QUrl& root) {
  initPageResources();
  // The page is drawn by Qt Quick's software renderer: a strip and small dialogs of
  // flat shapes, pictures and text shows its dialogs sooner than with OpenGL, whose
  // every new window makes a context of its own, and the process needs no GL driver
  // (on a machine without a GPU, Mesa's software GL and its compiler were over a third
  // of the toolbar's memory at rest). QT_QUICK_BACKEND ("opengl" for OpenGL) still
  // chooses.
  if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
    QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software);
  if (QGuiApplication::platformName() == QLatin1String("xcb")) {
    compositing_ = platform::compositing_manager_running();
    compositorWatch_ = std::make_unique<platform::CompositorWatch>([this](bool running) {
      QMetaObject::invokeMethod(this, [this, running] { setCompositing(running); }, Qt::QueuedConnection);
    });
    QObject::connect(app, &QCoreApplication::aboutToQuit, this, [this] { compositorWatch_.reset(); });
  }
  engine_ = new QQmlApplicationEngine;
  QObject::connect(
      engine_, &QQmlApplicationEngine::objectCreated, app,
      [root](QObject* object, const QUrl& url) {
        if (object || url != root) return;
        LOGS_ERROR << "QmlController::initQmlAppEngine()----qml文件加载失败，程序退出！" << std::endl;
        QCoreApplication::exit(-1);
      },
      Qt::QueuedConnection);
  engine_->load(root);
}

void QmlController::releaseEngine() {
  delete engine_;
  engine_ = nullptr;
}

void QmlController::setCompositing(bool running) {
  if (running == compositing_) return;
  compositing_ = running;
  emit compositingChanged();
}

QObject* QmlController::rootObject() const {
  if (!engine_ || engine_->rootObjects().isEmpty()) return nullptr;
  return engine_->rootObjects().first();
}

bool QmlController::invokeRoot(const QString& name) {
  QObject* root = rootObject();
  return root && QMetaObject::invokeMethod(root, name.toLocal8Bit().constData());
}

QObject* QmlController::findChild(const QString& objectName) const {
  QObject* root = rootObject();
  return root ? root->findChild<QObject*>(objectName) : nullptr;
}

bool QmlController::invokeChild(const QString& objectName, const QString& name) {
  QObject* child = findChild(objectName);
  return child && QMetaObject::invokeMethod(child, name.toLocal8Bit().constData());
}

QObject* QmlController::filterFor(const QString& wid) const {
  auto it = filters_.find(wid);
  return it == filters_.end() ? nullptr : it->second.get();
}

void QmlController::sendEvent(const QString& wid, const QString& cid, const QString& data) {
  LOGS_INFO << "QmlController::sendEvent()----wid=" << wid.toStdString() << ", cid=" << cid.toStdString()
            << ", data=" << data.toStdString() << std::endl;
  if (QObject* filter = filterFor(wid)) QCoreApplication::postEvent(filter, new QmlEvent(cid, data));
}

void QmlController::log(const QString& info, const QString& level) {
  const std::string text = info.toLocal8Bit().toStdString();
  if (level == "info") LOGS_INFO << "QML_LOG:" << text << std::endl;
  else if (level == "error") LOGS_ERROR << "QML_LOG:" << text << std::endl;
  platform::debug_output(text);
}

void QmlController::setMousePos(int x, int y) { QCursor::setPos(x, y); }

void QmlController::switchTools(const QString& mode) { WndController::instance().switchTools(mode); }

void QmlController::activeLogin() {
  MqClientManager::instance().sendBusinessMsg("ActiveLogin", "{}", kSharedTopic, 1);
}

void QmlController::keepOnTop(QObject* window) {
  if (auto* w = qobject_cast<QWindow*>(window)) platform::keep_on_top(w);
}

bool QmlController::isLogin() const { return UserManager::instance().isLogin(); }
int QmlController::phase() const { return UserManager::instance().phase(); }
float QmlController::scale() const { return WndController::instance().displayScale(); }
bool QmlController::isScene() const { return WndController::instance().isScene(); }
bool QmlController::isEBoard() const { return WndController::instance().ctrlWndId() == 0; }
bool QmlController::isSceneBehind() const { return WndController::instance().isSceneBehind(); }
QPointF QmlController::mousePos() const { return QCursor::pos(); }
QString QmlController::deviceType() const {
  return ClassStatus::instance().deviceType() == 1 ? "screen" : "pad";
}
QRectF QmlController::workAreaRect() const {
  return QRectF(platform::DisplayInfo::instance()->availableGeometry());
}
