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

bool isQuick(QWindow* window) { return window->inherits("QQuickWindow"); }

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
            if (window) source_ = Pointer::Pen;
            break;
        case QEvent::TabletEnterProximity: heardPen(); break;
        case QEvent::TabletLeaveProximity:
            heardPen();
            penTipDown_ = false;
            // (No release of the pen comes anymore.)
            for (QuickHold& hold : quick_) {
                if (hold.holder == Pointer::Pen) hold.holder = Pointer::None;
                hold.kept &= ~bit(Pointer::Pen);
            }
            break;
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TouchCancel:
            if (window) {
                source_ = Pointer::Finger;
                if (refuseTouch(window, event)) return true;
                return isQuick(window) && keptFromQuick(window, Pointer::Finger, event);
            }
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::MouseButtonRelease:
            if (window) {
                auto* mouse = static_cast<QMouseEvent*>(event);
                if (!isQuick(window)) return route(window, mouse);
                const Pointer pointer = mouse->source() == Qt::MouseEventNotSynthesized ? Pointer::Mouse : source_;
                return keptFromQuick(window, pointer, event);
            }
            break;
        case QEvent::Hide:
        case QEvent::PlatformSurface:  // (made or going)
            if (window) quick_.remove(window);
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
    QPointer<QWidget>& held = source_ == Pointer::Pen ? heldByPen_ : heldByFinger_;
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

bool PointerGuard::keptFromQuick(QWindow* window, Pointer pointer, QEvent* event) {
    const QEvent::Type type = event->type();
    const bool press = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick ||
                       type == QEvent::TouchBegin;
    const bool release =
        (type == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->buttons() == Qt::NoButton) ||
        type == QEvent::TouchEnd || type == QEvent::TouchCancel;
    auto it = quick_.find(window);
    if (it == quick_.end()) {
        if (!press) return false;  // (mostly so: nobody holds the window)
        it = quick_.insert(window, QuickHold());
    }
    QuickHold& hold = *it;
    bool kept = hold.kept & bit(pointer);
    if (!kept && hold.holder != Pointer::None && hold.holder != pointer) {
        kept = true;
        if (press) hold.kept |= bit(pointer);
    } else if (!kept && press) {
        hold.holder = pointer;
    }
    if (release) {
        hold.kept &= ~bit(pointer);
        if (hold.holder == pointer) hold.holder = Pointer::None;
    }
    if (hold.holder == Pointer::None && !hold.kept) quick_.erase(it);
    // Taken, so that Qt makes no mouse event of it either.
    if (kept) event->accept();
    return kept;
}
