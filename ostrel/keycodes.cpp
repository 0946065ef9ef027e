/*
 * Turns Qt key and mouse events into the numeric codes the box's handlers take; each function is
 * stateless and stands alone. characterCode decides what a press types: Backspace, Enter and
 * Escape are fixed first, and Ctrl letters become control codes. virtualKeyCode maps the key
 * itself, first by letter, digit and function-key ranges, then by tables, with the keypad table
 * searched first.
 */
#include "ostrel/keycodes.h"

namespace ostrel {

std::optional<qint16> characterCode(const QKeyEvent& event)
{
    const Qt::KeyboardModifiers mods = event.modifiers();
    const bool ctrl = mods & Qt::ControlModifier;
    const bool alt = mods & Qt::AltModifier;
    const int key = event.key();
    switch (key) {
    // Ctrl turns Backspace into 127 and Enter into 10, whatever other modifiers are held.
    case Qt::Key_Backspace: return qint16(ctrl ? 127 : 8);
    case Qt::Key_Return:
    case Qt::Key_Enter: return qint16(ctrl ? 10 : 13);
    case Qt::Key_Escape: return qint16(27);
    default: break;
    }
    if (ctrl && !alt) {
        // Ctrl+C gives Key_C minus Key_A plus 1, which is 3; Ctrl with any non-letter types
        // nothing.
        if (key >= Qt::Key_A && key <= Qt::Key_Z)
            return qint16(key - Qt::Key_A + 1);
        return std::nullopt;
    }
    // Alt alone types nothing, even where the platform gives the key text.
    if (alt && !ctrl)
        return std::nullopt;
    // Ctrl+Alt is AltGr where it types a character.
    const QString text = event.text();
    // Only a single UTF-16 unit at or above space, 127 excluded, counts; empty text or a surrogate
    // pair gives nullopt.
    if (text.size() == 1 && text[0].unicode() >= 32 && text[0].unicode() != 127)
        return qint16(text[0].unicode());
    return std::nullopt;
}

qint16 virtualKeyCode(const QKeyEvent& event)
{
    const int key = event.key();
    const bool keypad = event.modifiers() & Qt::KeypadModifier;
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return qint16(65 + key - Qt::Key_A);
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return qint16((keypad ? 96 : 48) + key - Qt::Key_0);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return qint16(112 + key - Qt::Key_F1);
    struct Pair {
        int qtKey;
        qint16 vk;
    };
    static constexpr Pair table[] = {
        {Qt::Key_Cancel, 3}, {Qt::Key_Backspace, 8}, {Qt::Key_Tab, 9}, {Qt::Key_Backtab, 9},
        {Qt::Key_Clear, 12}, {Qt::Key_Return, 13}, {Qt::Key_Enter, 13}, {Qt::Key_Shift, 16},
        {Qt::Key_Control, 17}, {Qt::Key_Alt, 18}, {Qt::Key_Pause, 19}, {Qt::Key_CapsLock, 20},
        {Qt::Key_Escape, 27}, {Qt::Key_Space, 32}, {Qt::Key_PageUp, 33}, {Qt::Key_PageDown, 34},
        {Qt::Key_End, 35}, {Qt::Key_Home, 36}, {Qt::Key_Left, 37}, {Qt::Key_Up, 38},
        {Qt::Key_Right, 39}, {Qt::Key_Down, 40}, {Qt::Key_Print, 44}, {Qt::Key_Insert, 45},
        {Qt::Key_Delete, 46}, {Qt::Key_Meta, 91}, {Qt::Key_Menu, 93}, {Qt::Key_NumLock, 144},
        {Qt::Key_ScrollLock, 145}, {Qt::Key_Semicolon, 186}, {Qt::Key_Equal, 187},
        {Qt::Key_Comma, 188}, {Qt::Key_Minus, 189}, {Qt::Key_Period, 190}, {Qt::Key_Slash, 191},
        {Qt::Key_QuoteLeft, 192}, {Qt::Key_BracketLeft, 219}, {Qt::Key_Backslash, 220},
        {Qt::Key_BracketRight, 221}, {Qt::Key_Apostrophe, 222},
    };
    static constexpr Pair keypadTable[] = {
        {Qt::Key_Asterisk, 106}, {Qt::Key_Plus, 107}, {Qt::Key_Minus, 109}, {Qt::Key_Period, 110},
        {Qt::Key_Comma, 110}, {Qt::Key_Slash, 111},
    };
    // Keypad minus is 109, while the same key without the keypad flag falls through to the main
    // table's 189.
    if (keypad)
        for (const Pair& p : keypadTable)
            if (p.qtKey == key)
                return p.vk;
    for (const Pair& p : table)
        if (p.qtKey == key)
            return p.vk;
    return 0;
}

qint16 shiftState(Qt::KeyboardModifiers modifiers)
{
    return qint16(((modifiers & Qt::ShiftModifier) ? 1 : 0) | ((modifiers & Qt::ControlModifier) ? 2 : 0)
                  | ((modifiers & Qt::AltModifier) ? 4 : 0));
}

qint16 mouseButton(Qt::MouseButton button)
{
    switch (button) {
    case Qt::LeftButton: return 1;
    case Qt::RightButton: return 2;
    case Qt::MiddleButton: return 4;
    default: return 0;
    }
}

} // namespace ostrel
