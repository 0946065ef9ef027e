/*
 * Draws the ladder-element pictures in code with QPainter on the same 32-by-32 grid. Fixed rows
 * and columns place the rung, the vertical line and the power rail, so that pictures in
 * neighbouring cells join edge to edge. Small helpers for wires, dots, plates, arrows and coils
 * are combined by drawKey, which chooses the strokes by key word. picture() runs drawKey on a new
 * image filled with the ground colour. addElementPictures fills a list from elementKeys with one
 * ink for each set, and grey for the "_NEW" keys. drawElement and drawRailJunction draw straight
 * onto the caller's painter.
 */
#include "render/elementpictures.h"

#include <QPainter>
#include <QPainterPath>

namespace render {
namespace {

constexpr int kS = ElementPictureSize;
// The rung runs through rows 20 and 21, vertical lines through columns 15 and 16: the upper
// part of a cell is left to its label.
constexpr int kRungY = 20;
// The vertical line's left column; with kLine it covers columns 15 and 16, the middle of 0 to 31.
constexpr int kMidX = 15;
// The thickness of every wire, in pixels.
constexpr int kLine = 2;

// The power rail runs through columns 3 to 6.
constexpr int kRailX = 3;
// The rail ends at column 6, so VCC's rung starts at column 7.
constexpr int kRailWidth = 4;

// stroke colours everything drawKey draws; only picture() reads ground, to fill the image before
// drawing.
struct Ink {
    QColor stroke;
    QColor ground; // transparent for the composed lists
};

void hWire(QPainter& p, const Ink& ink, int x0, int x1)
{
    // The width is x1 - x0, so x1 is exclusive: hWire(p, ink, 0, kS) covers columns 0 to 31.
    p.fillRect(x0, kRungY, x1 - x0, kLine, ink.stroke);
}

void vWire(QPainter& p, const Ink& ink, int y0, int y1)
{
    // Likewise y1 is exclusive: vWire(p, ink, 0, kS) covers rows 0 to 31.
    p.fillRect(kMidX, y0, kLine, y1 - y0, ink.stroke);
}

void dot(QPainter& p, const Ink& ink, qreal x = kMidX + 1)
{
    // The pen and brush stay changed after the dot; helpers that draw outlines set their own pen
    // first.
    p.setPen(Qt::NoPen);
    p.setBrush(ink.stroke);
    // The centre (16, 21) lies on the boundary between the wires' two columns and two rows, so the
    // radius-3 disc covers their crossing evenly.
    p.drawEllipse(QPointF(x, kRungY + 1), 3, 3);
}

// Two plates with the rung leading in and out: a contact.
void plates(QPainter& p, const Ink& ink)
{
    // The lead-ins overlap the plates: columns 0 to 10 reach into the left plate at columns 10 and
    // 11, and the right lead-in starts on column 21 of the right plate.
    hWire(p, ink, 0, 11);
    hWire(p, ink, 21, kS);
    // The plates cover rows 13 to 28, centred on the rung's rows 20 and 21.
    p.fillRect(10, 13, kLine, 16, ink.stroke);
    p.fillRect(20, 13, kLine, 16, ink.stroke);
}

void pen(QPainter& p, const Ink& ink, qreal width = 1.6)
{
    // With FlatCap each line stops exactly at its end points instead of running on by half its
    // width.
    p.setPen(QPen(ink.stroke, width, Qt::SolidLine, Qt::FlatCap));
    p.setBrush(Qt::NoBrush);
}

void arrow(QPainter& p, const Ink& ink, bool up)
{
    pen(p, ink, 1.4);
    const qreal x = kMidX + 1;
    p.drawLine(QPointF(x, 16), QPointF(x, 26));
    // Upward, the tip is at 15.5 and the base at 19.5; downward, 26.5 and 22.5. Either head is
    // therefore 4 pixels long and 6 wide, with its tip just past the shaft's end at 16 or 26.
    const qreal tip = up ? 15.5 : 26.5;
    const qreal back = up ? 19.5 : 22.5;
    QPainterPath head;
    head.moveTo(x, tip);
    head.lineTo(x - 3, back);
    head.lineTo(x + 3, back);
    head.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(ink.stroke);
    p.drawPath(head);
}

void coil(QPainter& p, const Ink& ink)
{
    hWire(p, ink, 0, 10);
    hWire(p, ink, 22, kS);
    pen(p, ink, 2);
    // Qt angles are sixteenths of a degree, counted anticlockwise from three o'clock. The span
    // from 100 to 260 degrees is the left side of the first ellipse, and from -80 to 80 degrees
    // the right side of the second, which together make the coil's two curves.
    p.drawArc(QRectF(9, 13, 9, 16), 100 * 16, 160 * 16);
    p.drawArc(QRectF(14, 13, 9, 16), -80 * 16, 160 * 16);
}

void drawKey(QPainter& p, const QString& key, const Ink& ink)
{
    if (key == QLatin1String("VCC")) {
        p.fillRect(kRailX, 0, kRailWidth, kS, ink.stroke);
        hWire(p, ink, kRailX + kRailWidth, kS);
    } else if (key == QLatin1String("NA")) {
        plates(p, ink);
    } else if (key == QLatin1String("NC")) {
        plates(p, ink);
        pen(p, ink);
        // The slash runs from lower left to upper right, past both plates.
        p.drawLine(QPointF(7, 29), QPointF(25, 13));
    } else if (key == QLatin1String("WIRE")) {
        hWire(p, ink, 0, kS);
    } else if (key == QLatin1String("BOB")) {
        coil(p, ink);
    } else if (key == QLatin1String("NODO")) {
        hWire(p, ink, 0, kS);
        vWire(p, ink, kRungY, kS);
        dot(p, ink);
    } else if (key == QLatin1String("NODOV")) {
        // The rung ends at kMidX + kLine, so it reaches across the whole width of the vertical
        // line.
        hWire(p, ink, 0, kMidX + kLine);
        vWire(p, ink, 0, kS);
        dot(p, ink);
    } else if (key == QLatin1String("WIREV")) {
        vWire(p, ink, 0, kS);
    } else if (key == QLatin1String("CURVA1")) {
        hWire(p, ink, 0, kMidX + kLine);
        // The vertical line stops at 22, the rung's lower edge, which closes the corner.
        vWire(p, ink, 0, kRungY + kLine);
    } else if (key == QLatin1String("CURVA2")) {
        vWire(p, ink, 0, kRungY + kLine);
        // The rung starts at kMidX, under the vertical line, so the corner has no gap.
        hWire(p, ink, kMidX, kS);
    } else if (key == QLatin1String("NODOVD")) {
        vWire(p, ink, 0, kS);
        hWire(p, ink, kMidX, kS);
        dot(p, ink);
    } else if (key == QLatin1String("SEPA")) {
        p.fillRect(0, 25, kS, 3, ink.stroke);
        p.fillRect(0, 30, kS, 1, ink.stroke);
    } else if (key == QLatin1String("IFF")) {
        hWire(p, ink, 0, 8);
        hWire(p, ink, 24, kS);
        pen(p, ink, 1.5);
        p.drawRect(QRectF(8.75, 13.75, 14.5, 14.5));
        p.fillRect(12, 18, 8, 1, ink.stroke);
        p.fillRect(12, 23, 8, 1, ink.stroke);
    } else if (key == QLatin1String("NOTT")) {
        hWire(p, ink, 0, 10);
        hWire(p, ink, 22, kS);
        pen(p, ink, 1.6);
        p.drawEllipse(QPointF(kMidX + 1, kRungY + 1), 6, 6);
        p.drawLine(QPointF(12, 25), QPointF(20, 17));
    } else if (key == QLatin1String("NAP")) {
        plates(p, ink);
        arrow(p, ink, true);
    } else if (key == QLatin1String("NAN")) {
        plates(p, ink);
        arrow(p, ink, false);
    }
    // "BLANK" shows the ground alone.
}

QImage picture(const QString& key, const Ink& ink)
{
    // Filling with the ground first gives Light and Dark pictures a transparent ground and Win9x
    // pictures a white one.
    QImage image(kS, kS, QImage::Format_ARGB32_Premultiplied);
    image.fill(ink.ground);
    QPainter p(&image);
    // Antialiasing smooths the arcs, circles, slashes and arrowheads.
    p.setRenderHint(QPainter::Antialiasing);
    drawKey(p, key, ink);
    return image;
}

// The cursor mark drawn over the cursor cell on a dark background: a bright frame whose inside
// lets the cell show.
QImage selectedMark()
{
    QImage image(kS, kS, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setPen(QPen(QColor(255, 215, 0), 2));
    p.setBrush(Qt::NoBrush);
    // The frame lies in the picture's outer pixels, and with no brush set the cell underneath
    // shows through its inside.
    p.drawRect(QRect(1, 1, kS - 2, kS - 2));
    return image;
}

} // namespace

void drawElement(QPainter& painter, const QString& key, const QColor& stroke)
{
    // drawKey never reads the ground, so whatever the caller's painter already holds shows
    // through.
    drawKey(painter, key, Ink{stroke, Qt::transparent});
}

void drawRailJunction(QPainter& painter, const QColor& stroke)
{
    // x = 7 is the first column past the rail, where VCC's rung begins.
    dot(painter, Ink{stroke, Qt::transparent}, kRailX + kRailWidth);
}

const QStringList& elementKeys()
{
    // Built once, on the first call; later calls return the same list.
    static const QStringList keys = {
        QStringLiteral("BLANK"), QStringLiteral("VCC"), QStringLiteral("NA"), QStringLiteral("NC"),
        QStringLiteral("WIRE"), QStringLiteral("BOB"), QStringLiteral("NODO"), QStringLiteral("NODOV"),
        QStringLiteral("WIREV"), QStringLiteral("CURVA1"), QStringLiteral("CURVA2"), QStringLiteral("SEPA"),
        QStringLiteral("NODOVD"), QStringLiteral("IFF"), QStringLiteral("NOTT"), QStringLiteral("NAP"),
        QStringLiteral("NAN"), QStringLiteral("NA_NEW"), QStringLiteral("NC_NEW"), QStringLiteral("BOB_NEW"),
    };
    return keys;
}

QString elementKeyOfKind(int kind)
{
    const QStringList& keys = elementKeys();
    // Kinds 1 to 12 map straight onto keys 0 to 11, e.g. 1 to "BLANK" and 12 to "SEPA". Kind 17
    // maps to "NODOVD", and 20 to 23 map to "IFF" through "NAN" (22 - 7 = 15, "NAP"). Every other
    // code, including 13 to 16, 18 and 19, gives "", and the "_NEW" keys are never returned.
    if (kind >= 1 && kind <= 12)
        return keys[kind - 1];
    if (kind == 17)
        return keys[12];
    if (kind >= 20 && kind <= 23)
        return keys[kind - 7];
    return QString();
}

void addElementPictures(imagelist::ImageList& list, PictureSet set)
{
    Ink ink;
    Ink unfinished;
    switch (set) {
    case PictureSet::Light:
        ink = {QColor(20, 20, 20), Qt::transparent};
        unfinished = {QColor(150, 150, 150), Qt::transparent};
        break;
    case PictureSet::Dark:
        ink = {QColor(235, 235, 235), Qt::transparent};
        unfinished = {QColor(130, 130, 130), Qt::transparent};
        break;
    case PictureSet::Win9x:
        ink = {Qt::black, Qt::white};
        unfinished = {QColor(150, 150, 150), Qt::white};
        break;
    }
    for (const QString& key : elementKeys()) {
        // An element whose instruction is not chosen yet: the element in grey.
        if (key.endsWith(QLatin1String("_NEW")))
            list.Add(key, picture(key.chopped(4), unfinished));
        else
            list.Add(key, picture(key, ink));
    }
    // Only the dark list gets the cursor frame.
    if (set == PictureSet::Dark)
        list.Add(QStringLiteral("SELECTED"), selectedMark());
}

QImage plainPicture(const QColor& color)
{
    QImage image(kS, kS, QImage::Format_ARGB32_Premultiplied);
    // One colour and no strokes: nothing is painted over the fill.
    image.fill(color);
    return image;
}

} // namespace render
