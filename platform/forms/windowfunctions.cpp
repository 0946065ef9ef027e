/*
 * Stores a window's allowed functions as a dynamic property on the widget and turns them into two
 * things: Qt window flags for the title-bar buttons and, in builds with xcb support, the
 * _MOTIF_WM_HINTS property that tells the window manager which functions and decorations to offer.
 * The first setting installs an event filter that rewrites the hints on every Show, because the
 * native window may be new each time; a window already visible gets them at once as well. Without
 * xcb the hint writer does nothing and only the flags apply.
 */
#include "platform/forms/windowfunctions.h"

#include <QEvent>
#include <QGuiApplication>
#include <QVariant>
#include <QWidget>

#if defined(LADRIX_WITH_XCB) && QT_CONFIG(xcb)
#include <xcb/xcb.h>
#define LADRIX_HAS_XCB 1
#endif

namespace forms {
namespace {

// Dynamic property holding the functions as an int; when it is absent, none were set.
const char* const kProperty = "ladrixWindowFunctions";

#ifdef LADRIX_HAS_XCB
// The Motif hints as window managers read them.
constexpr uint32_t MwmHintsFunctions = 1u << 0;
constexpr uint32_t MwmHintsDecorations = 1u << 1;
constexpr uint32_t MwmFuncResize = 1u << 1;
constexpr uint32_t MwmFuncMove = 1u << 2;
constexpr uint32_t MwmFuncMinimize = 1u << 3;
constexpr uint32_t MwmFuncMaximize = 1u << 4;
constexpr uint32_t MwmFuncClose = 1u << 5;
constexpr uint32_t MwmDecorBorder = 1u << 1;
constexpr uint32_t MwmDecorResizeHandle = 1u << 2;
constexpr uint32_t MwmDecorTitle = 1u << 3;
constexpr uint32_t MwmDecorMinimize = 1u << 5;
constexpr uint32_t MwmDecorMaximize = 1u << 6;

void writeMotifHints(QWidget& window, WindowFunctions f)
{
    // On another platform, or before the native window exists, there is nothing to write.
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection || !window.windowHandle())
        return;
    uint32_t functions = 0;
    // Border and title are always decorated; each allowed function adds its own bits, and
    // maximising also allows resizing without adding the resize handle.
    uint32_t decorations = MwmDecorBorder | MwmDecorTitle;
    if (f & WindowFunction::Close)
        functions |= MwmFuncClose;
    if (f & WindowFunction::Move)
        functions |= MwmFuncMove;
    if (f & WindowFunction::Minimize) {
        functions |= MwmFuncMinimize;
        decorations |= MwmDecorMinimize;
    }
    if (f & WindowFunction::Maximize) {
        functions |= MwmFuncMaximize | MwmFuncResize;
        decorations |= MwmDecorMaximize;
    }
    if (f & WindowFunction::Resize) {
        functions |= MwmFuncResize;
        decorations |= MwmDecorResizeHandle;
    }
    // The five 32-bit fields of the Motif hints: which fields are set, functions, decorations,
    // then input mode and status, left 0.
    const uint32_t hints[5] = {MwmHintsFunctions | MwmHintsDecorations, functions, decorations, 0, 0};
    static const char kName[] = "_MOTIF_WM_HINTS";
    // The atom lookup waits for the server's reply; xcb allocates the reply, which is freed once
    // the property is written.
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, sizeof kName - 1, kName), nullptr);
    if (!atom)
        return;
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, xcb_window_t(window.winId()), atom->atom, atom->atom, 32, 5, hints);
    xcb_flush(connection);
    free(atom);
}
#else
void writeMotifHints(QWidget&, WindowFunctions) {}
#endif

// Writes the hints once the native window exists, before the window manager maps it.
class HintWriter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
            // watched is always the widget the filter was installed on.
            auto* window = static_cast<QWidget*>(watched);
            // A widget that is no longer a top-level window gets no hints.
            if (window->isWindow())
                writeMotifHints(*window, windowFunctions(*window));
        }
        return false;
    }
};

} // namespace

void setWindowFunctions(QWidget& window, WindowFunctions functions)
{
    // Only the first call installs the filter, so repeated calls do not stack filters.
    const bool first = !window.property(kProperty).isValid();
    window.setProperty(kProperty, int(functions));
    // CustomizeWindowHint makes Qt take the button flags one by one instead of its defaults; the
    // title bar is kept.
    Qt::WindowFlags flags = window.windowFlags() | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    flags.setFlag(Qt::WindowCloseButtonHint, functions.testFlag(WindowFunction::Close));
    flags.setFlag(Qt::WindowMinimizeButtonHint, functions.testFlag(WindowFunction::Minimize));
    flags.setFlag(Qt::WindowMaximizeButtonHint, functions.testFlag(WindowFunction::Maximize));
    flags.setFlag(Qt::WindowSystemMenuHint, false);
    window.setWindowFlags(flags);
    // The writer's parent is the window, so it is deleted with it.
    if (first)
        window.installEventFilter(new HintWriter(&window));
    if (window.isVisible())
        writeMotifHints(window, functions);
}

WindowFunctions windowFunctions(const QWidget& window)
{
    const QVariant v = window.property(kProperty);
    // A window never restricted allows every function.
    if (!v.isValid())
        return WindowFunction::Close | WindowFunction::Move | WindowFunction::Minimize | WindowFunction::Maximize
               | WindowFunction::Resize;
    return WindowFunctions::fromInt(v.toInt());
}

} // namespace forms
