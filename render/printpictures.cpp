/*
 * Builds all 27 print pictures once, at construction, from a fixed table. Each picture is its
 * element's strokes, drawn in code on a transparent square, plus a cell ground colour. Every
 * lookup goes through entry(), which checks the 1-based index and maps it to a slot of entries_.
 * stored() lays the strokes over the ground to make one opaque image.
 */
#include "render/printpictures.h"

#include "platform/vb/err.h"
#include "render/elementpictures.h"

#include <QPainter>

namespace render {
namespace {

constexpr int32_t ErrIndexOutOfBounds = 35600;

// Two rows can share one key: NA and NA_NEW draw the same strokes and differ only in their ground.
struct Drawn {
    const char* name; // what the picture shows
    const char* key;  // the element strokes, nullptr for a white picture
    QRgb stroke;
    QRgb ground;
};

constexpr QRgb kBlack = 0xFF000000;
constexpr QRgb kWhite = 0xFFFFFFFF;

// In the list's order. Pictures 15, 18, 19 and 24 to 27 are printed for no kind.
constexpr Drawn kPictures[PrintPictureCount] = {
    {"BLANK", nullptr, kBlack, kWhite},
    {"VCC", "VCC", kBlack, kWhite},
    {"NA", "NA", kBlack, kWhite},
    {"NC", "NC", kBlack, kWhite},
    {"WIRE", "WIRE", kBlack, kWhite},
    {"BOB", "BOB", kBlack, kWhite},
    {"NODO", "NODO", kBlack, kWhite},
    {"NODOV", "NODOV", kBlack, kWhite},
    {"WIREV", "WIREV", kBlack, kWhite},
    {"CURVA1", "CURVA1", kBlack, kWhite},
    {"CURVA2", "CURVA2", kBlack, kWhite},
    {"SEPA", "SEPA", PrintSeparatorBlue, kWhite},
    {"NA_NEW", "NA", kBlack, PrintUntypedGround},
    {"NC_NEW", "NC", kBlack, PrintUntypedGround},
    {"BLANK", nullptr, kBlack, kWhite},
    {"BOB_NEW", "BOB", kBlack, PrintUntypedGround},
    {"NODOVD", "NODOVD", kBlack, kWhite},
    {"BLANK", nullptr, kBlack, kWhite},
    {"BLANK", nullptr, kBlack, kWhite},
    {"IFF", "IFF", kBlack, kWhite},
    {"NOTT", "NOTT", kBlack, kWhite},
    {"NAP", "NAP", kBlack, kWhite},
    {"NAN", "NAN", kBlack, kWhite},
    {"BLANK", nullptr, kBlack, kWhite},
    {"BLANK", nullptr, kBlack, kWhite},
    {"BLANK", nullptr, kBlack, kWhite},
    {"BLANK", nullptr, kBlack, kWhite},
};

// A row without a key stays fully transparent, so over its ground it shows only the ground.
QImage strokesOf(const Drawn& d)
{
    QImage image(ElementPictureSize, ElementPictureSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    if (!d.key)
        return image;
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QString key = QString::fromLatin1(d.key);
    const QColor stroke = QColor::fromRgb(d.stroke);
    drawElement(p, key, stroke);
    if (key == QLatin1String("VCC"))
        drawRailJunction(p, stroke);
    return image;
}

} // namespace

PrintPictureList::PrintPictureList()
{
    for (int i = 0; i < PrintPictureCount; ++i) {
        const Drawn& d = kPictures[i];
        // Slot i holds picture i + 1, so picture 1 is kPictures[0], BLANK.
        entries_[size_t(i)] = {{strokesOf(d), QString::fromLatin1(d.name)}, QColor::fromRgb(d.ground)};
    }
}

const PrintPictureList::Entry& PrintPictureList::entry(int index) const
{
    // Index 0 and index 28 both raise; index 1 reads slot 0 and index 27 reads slot 26.
    if (index < 1 || index > PrintPictureCount)
        vb::raise(ErrIndexOutOfBounds, QStringLiteral("ImageList"), QStringLiteral("Index out of bounds"));
    return entries_[size_t(index - 1)];
}

const imagelist::Picture& PrintPictureList::Item(int index) const
{
    return entry(index).strokes;
}

QColor PrintPictureList::ground(int index) const
{
    return entry(index).ground;
}

QImage PrintPictureList::stored(int index) const
{
    const Entry& e = entry(index);
    // Format_RGB32 has no alpha channel, so wherever the strokes are transparent the ground shows.
    // For example, picture 13 shows the NA strokes on RGB(221,221,222).
    QImage image(e.strokes.image.size(), QImage::Format_RGB32);
    image.fill(e.ground);
    QPainter p(&image);
    p.drawImage(0, 0, e.strokes.image);
    return image;
}

} // namespace render
