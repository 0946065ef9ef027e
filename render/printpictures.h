#pragma once
// The print pictures of the ladder elements, drawn in code: 27 pictures of 32 × 32 pixels, each
// printed one cell square, addressed from 1 as the printer page writers choose them by kind.
#include "platform/imagelist/imagelist.h"

#include <QColor>
#include <QImage>
#include <array>

namespace render {

constexpr int PrintPictureCount = 27;
// Contacts and coils whose instruction type is not chosen yet, on their light grey cell.
constexpr int PrintPictureNaUntyped = 13;
constexpr int PrintPictureNcUntyped = 14;
constexpr int PrintPictureBobUntyped = 16;
constexpr QRgb PrintUntypedGround = 0xFFDDDDDE; // RGB(221,221,222)
constexpr QRgb PrintSeparatorBlue = 0xFF0000FF;

// The print image list. A printer or a PDF file has no raster operations, so a picture is kept
// in two layers that give the look of the picture ANDed onto the page: its ground, laid before
// the texts of its row, and its strokes with white transparent, drawn over them.
class PrintPictureList {
public:
    PrintPictureList();

    // The strokes of picture `index`; an index outside 1 to 27 raises error 35600.
    const imagelist::Picture& Item(int index) const;
    // Its cell ground: white, or light grey under an element without instruction type.
    QColor ground(int index) const;
    // The picture as a 24-bit picture: its strokes on its ground.
    QImage stored(int index) const;
    int Count() const { return PrintPictureCount; }

private:
    struct Entry {
        imagelist::Picture strokes;
        QColor ground;
    };
    const Entry& entry(int index) const;

    std::array<Entry, PrintPictureCount> entries_;
};

} // namespace render
