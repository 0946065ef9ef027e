#pragma once
// The element pictures of the sheet window's picture lists, drawn in code: 32 × 32 pixels, one
// per cell kind word and one for each contact or coil whose instruction is not chosen yet.
#include "platform/imagelist/imagelist.h"

#include <QStringList>

class QPainter;

namespace render {

// Which list the pictures are for: dark strokes on a transparent ground for a light sheet,
// light strokes for a dark one (which also gets the cursor mark "SELECTED"), and opaque black
// on white for the Windows 9x writers, which show a picture as it is.
enum class PictureSet { Light, Dark, Win9x };

constexpr int ElementPictureSize = 32;

// The twenty element keys, in the lists' order.
const QStringList& elementKeys();

// The key of the element picture of a cell kind code (1 "BLANK" to 12 "SEPA", 17 "NODOVD",
// 20 "IFF" to 23 "NAN"); "" for a code without a picture.
QString elementKeyOfKind(int kind);

// Adds the set's pictures to the list under their keys.
void addElementPictures(imagelist::ImageList& list, PictureSet set);

// A plain picture of the lists' size in one colour (the blank cell "NEW_BLANK").
QImage plainPicture(const QColor& color);

// The strokes of an element key (a kind word, without "_NEW") in one colour, on a picture of
// ElementPictureSize; the print pictures are drawn with them too.
void drawElement(QPainter& painter, const QString& key, const QColor& stroke);
// A junction dot on the power rail, where the rung leaves it.
void drawRailJunction(QPainter& painter, const QColor& stroke);

} // namespace render
