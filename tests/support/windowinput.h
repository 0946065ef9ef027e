#pragma once
// Input as a window system delivers it: pointer moves, presses and releases, and keys queued for
// a top-level window and taken by the event loop when it next runs, with Qt's own bookkeeping of
// the pointer (enter and leave, the button that took the press, double clicks). QTest's functions
// deliver at once, which no user's input ever does while the program is busy.
#include <QPoint>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

namespace testsupport {

class WindowInput {
public:
    // Input for the top-level window of w; its native window must exist (the widget shown).
    explicit WindowInput(QWidget& w)
        : window_(w.window()->windowHandle())
        , top_(w.window())
    {
    }

    // The pointer moves to the middle of target (or to pos in target's coordinates).
    void moveTo(const QWidget& target) { moveTo(target, target.rect().center()); }
    void moveTo(const QWidget& target, QPoint pos) { send(target.mapTo(top_, pos)); }
    void press(Qt::MouseButton b = Qt::LeftButton) { send(at_, buttons_ | b, b, QEvent::MouseButtonPress); }
    void release(Qt::MouseButton b = Qt::LeftButton) { send(at_, buttons_ & ~b, b, QEvent::MouseButtonRelease); }
    // Moves onto target, presses and releases: the user's click, queued.
    void click(const QWidget& target)
    {
        moveTo(target);
        press();
        release();
    }
    void key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = QString())
    {
        if (!window_)
            return;
        QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::AsynchronousDelivery>(window_, QEvent::KeyPress, key,
                                                                                              mods, text);
        QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::AsynchronousDelivery>(window_, QEvent::KeyRelease,
                                                                                              key, mods, text);
    }

    // The wheel turned by notches where the pointer is (positive: away from the user).
    void wheel(int notches)
    {
        if (window_)
            QWindowSystemInterface::handleWheelEvent(window_, QPointF(at_), QPointF(window_->mapToGlobal(at_)), QPoint(),
                                                     QPoint(0, 120 * notches));
    }

    // The window manager's request to close the window: its close button, or Alt+F4 as it
    // handles that key.
    void close()
    {
        if (window_)
            QWindowSystemInterface::handleCloseEvent<QWindowSystemInterface::AsynchronousDelivery>(window_);
    }

private:
    void send(QPoint at) { send(at, buttons_, Qt::NoButton, QEvent::MouseMove); }
    void send(QPoint at, Qt::MouseButtons buttons, Qt::MouseButton button, QEvent::Type type)
    {
        if (!window_)
            return;
        at_ = at;
        buttons_ = buttons;
        QWindowSystemInterface::handleMouseEvent<QWindowSystemInterface::AsynchronousDelivery>(
            window_, QPointF(at), QPointF(window_->mapToGlobal(at)), buttons, button, type);
    }

    QPointer<QWindow> window_;
    QWidget* top_;
    QPoint at_;
    Qt::MouseButtons buttons_;
};

} // namespace testsupport
