#pragma once
// The downloader's pictures, drawn here: the two flags, the buttons' icons and the window's.
#include <QPixmap>

namespace quentor::icons {

QPixmap britishFlag();  // 32 x 32
QPixmap italianFlag();  // 32 x 32
QPixmap openFile();
QPixmap download();
QPixmap upgrade();
QPixmap window();

} // namespace quentor::icons
