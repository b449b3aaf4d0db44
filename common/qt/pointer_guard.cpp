#include "common/qt/pointer_guard.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QSocketNotifier>
#include <QTabletEvent>
#include <QWidget>
#include <QWindow>

#include "platform/x11/pen_watch.h"

namespace {

PointerGuard* theGuard = nullptr;

// The widget whose window this is (null: a window of Qt Quick's or of its own).
QWidget* widgetOf(QWindow* window) {
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->windowHandle() == window) return top;
    }
    return nullptr;
}

// A press gives the focus as Qt gives it to a press of the mouse: to the first widget
// from the one pressed up to its window that takes it by a click.
void focusByClick(QWidget* pressed) {
    for (QWidget* w = pressed; w; w = w->parentWidget()) {
        QWidget* f = w->focusProxy() ? w->focusProxy() : w;
        if (w->isEnabled() && (f->focusPolicy() & Qt::ClickFocus)) {
            w->setFocus(Qt::MouseFocusReason);
            return;
        }
        if (w->isWindow() || f->hasFocus()) return;
    }
}

}  // namespace

PointerGuard* PointerGuard::install() {
    if (!theGuard) {
        theGuard = new PointerGuard;
        if (QCoreApplication* app = QCoreApplication::instance()) {
            theGuard->setParent(app);
            app->installEventFilter(theGuard);
            // The pen anywhere on the screen, where the program draws on X.
            if (QGuiApplication::platformName() == QLatin1String("xcb")) theGuard->setPenWatch(platform::watch_pen());
        }
    }
    return theGuard;
}

PointerGuard::PointerGuard() : clock_(&platform::system_monotonic_clock()) {}

PointerGuard::~PointerGuard() {
    if (theGuard == this) theGuard = nullptr;
}

void PointerGuard::setPenWatch(std::unique_ptr<platform::PenWatch> watch) {
    delete watchNews_;
    watchNews_ = nullptr;
    watch_ = std::move(watch);
    // What the server tells of the pen is read as it comes, so that little waits at
    // the next question.
    if (watch_ && watch_->descriptor() >= 0) {
        watchNews_ = new QSocketNotifier(watch_->descriptor(), QSocketNotifier::Read, this);
        connect(watchNews_, &QSocketNotifier::activated, this, [this] { watch_->readPending(); });
    }
}

bool PointerGuard::penNear() {
    const int64_t now = clock_->now_ms();
    const auto recent = [&](int64_t heardMs) { return heardMs >= 0 && now - heardMs < kPalmMs; };
    if (penTipDown_ || recent(penHeardMs_)) return true;
    if (!watch_) return false;
    const platform::PenWatch::Heard heard = watch_->heard();
    return heard.tipDown || recent(heard.lastMs);
}

bool PointerGuard::eventFilter(QObject* watched, QEvent* event) {
    QWindow* window = watched->isWindowType() ? static_cast<QWindow*>(watched) : nullptr;
    switch (event->type()) {
        case QEvent::TabletPress:
        case QEvent::TabletMove:
        case QEvent::TabletRelease:
            heardPen();
            penTipDown_ = static_cast<QTabletEvent*>(event)->buttons().testFlag(Qt::LeftButton);
            if (window) source_ = kPen;
            break;
        case QEvent::TabletEnterProximity: heardPen(); break;
        case QEvent::TabletLeaveProximity:
            heardPen();
            penTipDown_ = false;
            break;
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TouchCancel:
            if (window) {
                source_ = kFinger;
                return refuseTouch(window, event);
            }
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::MouseButtonRelease:
            if (window) return route(window, static_cast<QMouseEvent*>(event));
            break;
        default: break;
    }
    return false;
}

bool PointerGuard::refuseTouch(QWindow* window, QEvent* event) {
    switch (event->type()) {
        case QEvent::TouchBegin:
            if (!penNear()) {
                palms_.remove(window);
                return false;
            }
            palms_.insert(window);
            break;
        case QEvent::TouchUpdate:
            if (!palms_.contains(window)) return false;
            break;
        case QEvent::TouchEnd:
            if (!palms_.remove(window)) return false;
            break;
        default:  // (a cancel reaches the window: what it began ends there)
            palms_.remove(window);
            return false;
    }
    // Taken, so that Qt makes no mouse event of it either.
    event->accept();
    return true;
}

bool PointerGuard::route(QWindow* window, QMouseEvent* event) {
    if (event->source() != Qt::MouseEventSynthesizedByQt) return false;
    QPointer<QWidget>& held = held_[source_];
    // A popup takes every pointer until it closes; a widget that grabbed the mouse
    // takes every press: Qt's own.
    if (QApplication::activePopupWidget() || QWidget::mouseGrabber()) {
        held = nullptr;
        return false;
    }
    const QEvent::Type type = event->type();
    if (!held) {
        if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick) return false;  // a hover
        QWidget* top = widgetOf(window);
        if (!top) return false;
        QWidget* pressed = top->childAt(event->pos());
        held = pressed ? pressed : top;
        if (type == QEvent::MouseButtonPress) focusByClick(held);
    }
    QWidget* target = held;
    // A press that Qt follows with a double-click reaches the widget as that.
    const bool deliver = !(type == QEvent::MouseButtonPress && event->flags().testFlag(Qt::MouseEventCreatedDoubleClick));
    if (type == QEvent::MouseButtonRelease && event->buttons() == Qt::NoButton) held = nullptr;
    if (deliver) {
        const QPointF at = event->windowPos() - QPointF(target->mapTo(target->window(), QPoint(0, 0)));
        QMouseEvent mouse(type, at, event->windowPos(), event->screenPos(), event->button(), event->buttons(),
                          event->modifiers(), event->source());
        mouse.setTimestamp(event->timestamp());
        QCoreApplication::sendEvent(target, &mouse);
        event->setAccepted(mouse.isAccepted());
    }
    return true;
}
