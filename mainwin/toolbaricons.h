#pragma once
// The pictures of the main toolbar's buttons and of the project tree, drawn by the program.
#include <QIcon>
#include <QString>

namespace mainwin {

// The picture of the button with this key; an empty icon for an unknown key.
QIcon toolbarIcon(const QString& key);

// The project tree's picture number n (1, 2, 3, 8, 10, 11, 12, 15, 16, 18); an empty icon for
// the others.
QIcon treePicture(int n);

} // namespace mainwin
