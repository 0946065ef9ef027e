#pragma once
// Qt key and mouse events in the codes the box's handlers take: the character a key gives
// (Backspace 8, Enter 13, Esc 27, Ctrl+letter 1 to 26, printable characters) and the key's
// virtual-key code on release.
#include <QKeyEvent>
#include <QtGlobal>
#include <optional>

namespace ostrel {

// The character the key types, or nullopt for a key that types none the box takes (Delete,
// arrows, Home, End, function keys, Alt combinations, characters of two UTF-16 units): the text
// box then handles it as an editing key only, never inserting its text.
std::optional<qint16> characterCode(const QKeyEvent& event);
// The virtual-key code of the key (A is 65, Delete 46, Right arrow 39); 0 when it has none.
qint16 virtualKeyCode(const QKeyEvent& event);
// Shift 1, Ctrl 2, Alt 4.
qint16 shiftState(Qt::KeyboardModifiers modifiers);
// Left 1, right 2, middle 4.
qint16 mouseButton(Qt::MouseButton button);

} // namespace ostrel
