#pragma once
// What the window manager may do with a top-level window: close, move, minimise, maximise.
// Qt's window flags cannot say "no control box, not movable": a window without minimise,
// maximise and close buttons tells the X window manager nothing about its functions, so one
// such as openbox offers all of them. The functions set here are written to the window's
// Motif hints each time it is shown (Qt rewrites them when the window is made anew, as when a
// modal form is given its owner), and kept on the widget for the program and its tests.
#include <QFlags>

class QWidget;

namespace forms {

enum class WindowFunction {
    Close = 0x1,
    Move = 0x2,
    Minimize = 0x4,
    Maximize = 0x8,
    Resize = 0x10, // a border the user may drag (maximising implies it)
};
Q_DECLARE_FLAGS(WindowFunctions, WindowFunction)
Q_DECLARE_OPERATORS_FOR_FLAGS(WindowFunctions)

// Restricts the top-level window to the functions given; its flags lose the buttons of the
// functions it lacks.
void setWindowFunctions(QWidget& window, WindowFunctions functions);

// The functions set for the window; every function when none were set.
WindowFunctions windowFunctions(const QWidget& window);

} // namespace forms
