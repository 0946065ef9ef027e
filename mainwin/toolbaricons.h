#pragma once
// The pictures of the main toolbar's buttons, drawn by the program.
#include <QIcon>
#include <QString>

namespace mainwin {

// The picture of the button with this key; an empty icon for an unknown key.
QIcon toolbarIcon(const QString& key);

} // namespace mainwin
