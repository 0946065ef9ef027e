#pragma once
// Mouse events sent straight to a widget, each with the buttons held after it, so that a test
// says exactly what Qt would deliver (QTest's double click sends the double click alone and
// leaves its button held for the next test).
#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

namespace testsupport {

inline void sendMouse(QWidget* widget, QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons held,
                      Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QMouseEvent event(type, pos, widget->mapToGlobal(pos), button, held, modifiers);
    QApplication::sendEvent(widget, &event);
}

inline void press(QWidget* w, QPoint pos, Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers modifiers = {})
{
    sendMouse(w, QEvent::MouseButtonPress, pos, button, button, modifiers);
}

inline void release(QWidget* w, QPoint pos, Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers modifiers = {})
{
    sendMouse(w, QEvent::MouseButtonRelease, pos, button, Qt::NoButton, modifiers);
}

inline void move(QWidget* w, QPoint pos, Qt::MouseButtons held = Qt::NoButton)
{
    sendMouse(w, QEvent::MouseMove, pos, Qt::NoButton, held);
}

// A double click as Qt delivers it: press, release, the double click, release.
inline void doubleClick(QWidget* w, QPoint pos, Qt::MouseButton button = Qt::LeftButton)
{
    press(w, pos, button);
    release(w, pos, button);
    sendMouse(w, QEvent::MouseButtonDblClick, pos, button, button);
    release(w, pos, button);
}

} // namespace testsupport
