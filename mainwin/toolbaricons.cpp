/*
 * Paints the toolbar and project tree pictures with QPainter when they are asked for. draw makes a
 * transparent square pixmap, scales the painter so that every shape is given in 24-unit
 * coordinates, runs a painting function and wraps the result in an icon. A few shared shapes (a
 * page, an arrow, a folder, a connector, a controller box) are drawn by helpers that several
 * pictures reuse. toolbarIcon picks a picture by its key string and treePicture by a number; both
 * give a null icon for anything they do not know.
 */
#include "mainwin/toolbaricons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <functional>

namespace mainwin {
namespace {
// The design grid: every coordinate in the helpers and pictures below lies in 0..24, whatever
// pixel size the icon is drawn at.
constexpr int kSize = 24;

// Every picture is drawn on a grid of 24 units, scaled to the pixels asked for.
QIcon draw(const std::function<void(QPainter&)>& paint, int pixels = kSize)
{
    QPixmap pm(pixels, pixels);
    // Filled transparent first, because a new QPixmap's contents are undefined and only the
    // painted shapes should show.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // Example: for the 16-pixel tree pictures the factor is 16/24, so the point (12, 12) lands on
    // pixel (8, 8).
    p.scale(pixels / double(kSize), pixels / double(kSize));
    paint(p);
    // The painter is ended before the pixmap becomes an icon, so all its drawing has reached the
    // pixmap.
    p.end();
    return QIcon(pm);
}

// A sheet of paper with its top-right corner folded: the outline runs from (5,2) to (15,2), cuts
// across to (19,6) and down to (19,22), and the two extra lines draw the fold. The fill is white
// unless the caller tints it.
void page(QPainter& p, const QColor& fill = Qt::white)
{
    QPainterPath path;
    path.moveTo(5, 2);
    path.lineTo(15, 2);
    path.lineTo(19, 6);
    path.lineTo(19, 22);
    path.lineTo(5, 22);
    path.closeSubpath();
    p.setPen(QPen(QColor(90, 90, 100), 1.2));
    p.setBrush(fill);
    p.drawPath(path);
    p.drawLine(QPointF(15, 2), QPointF(15, 6));
    p.drawLine(QPointF(15, 6), QPointF(19, 6));
}

// A line from `from` to `to` with a head at `to`: two 6-unit strokes leave the tip and point back
// along the line, turned 35 degrees to either side.
void arrow(QPainter& p, QPointF from, QPointF to, const QColor& c)
{
    p.setPen(QPen(c, 2.4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(from, to);
    // The line is reversed (tip to tail) because setLength and setAngle keep the start point: both
    // head strokes then begin at the tip and take the direction back toward the tail.
    const QLineF l(to, from);
    QLineF a = l;
    a.setLength(6);
    a.setAngle(l.angle() + 35);
    QLineF b = l;
    b.setLength(6);
    b.setAngle(l.angle() - 35);
    p.drawLine(a);
    p.drawLine(b);
}

// A plain folder body, 18 by 14 units; the Open picture draws a slanted front over it.
void folder(QPainter& p)
{
    p.setPen(QPen(QColor(150, 110, 20), 1.2));
    p.setBrush(QColor(240, 200, 90));
    p.drawRect(QRectF(2, 6, 18, 14));
}

// A serial connector: a trapezoid shell with two rows of pins.
void connector(QPainter& p, const QColor& shell)
{
    p.setPen(QPen(shell.darker(170), 1.5));
    p.setBrush(shell);
    p.drawPolygon(QPolygonF({QPointF(2, 6.5), QPointF(22, 6.5), QPointF(19, 17.5), QPointF(5, 17.5)}));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(250, 250, 250));
    // Five pins on the upper row at x 6 to 18 and four on the lower row at x 7.5 to 16.5, three
    // units apart, each a circle of radius 1.2.
    for (int i = 0; i < 5; ++i)
        p.drawEllipse(QPointF(6 + i * 3, 10.2), 1.2, 1.2);
    for (int i = 0; i < 4; ++i)
        p.drawEllipse(QPointF(7.5 + i * 3, 14), 1.2, 1.2);
}

// A box with a green and a red dot on its left and four light vertical stripes at x 12, 14, 16 and
// 18.
void controller(QPainter& p, const QColor& c)
{
    p.setPen(QPen(QColor(50, 60, 70), 1.2));
    p.setBrush(c);
    p.drawRoundedRect(QRectF(3, 5, 18, 14), 2, 2);
    p.setBrush(QColor(40, 200, 60));
    p.drawEllipse(QRectF(6, 8, 3, 3));
    p.setBrush(QColor(230, 60, 50));
    p.drawEllipse(QRectF(6, 13, 3, 3));
    p.setPen(QPen(QColor(230, 230, 230), 1));
    for (int x = 12; x <= 18; x += 2)
        p.drawLine(x, 8, x, 16);
}
} // namespace

// Compares the key with each known key in turn, exactly and with case; the first match returns its
// picture.
QIcon toolbarIcon(const QString& key)
{
    if (key == QLatin1String("New"))
        return draw([](QPainter& p) {
            page(p);
            p.setPen(QPen(QColor(230, 170, 0), 1.8));
            // A plus sign crossing the page's right edge at x 19, from x 17 to 23.
            p.drawLine(QPointF(17, 13), QPointF(23, 13));
            p.drawLine(QPointF(20, 10), QPointF(20, 16));
        });
    if (key == QLatin1String("Open"))
        return draw([](QPainter& p) {
            folder(p);
            p.setBrush(QColor(250, 220, 120));
            // The front is a parallelogram whose top edge is shifted 3 units right of its bottom
            // edge, so the folder looks open.
            QPolygonF front({QPointF(5, 10), QPointF(23, 10), QPointF(20, 20), QPointF(2, 20)});
            p.drawPolygon(front);
        });
    if (key == QLatin1String("Save"))
        return draw([](QPainter& p) {
            p.setPen(QPen(QColor(30, 50, 110), 1.2));
            p.setBrush(QColor(60, 100, 190));
            p.drawRoundedRect(QRectF(3, 3, 18, 18), 2, 2);
            p.setBrush(Qt::white);
            // A white label at the top and a grey plate at the bottom of a blue rounded square.
            p.drawRect(QRectF(7, 3, 10, 7));
            p.setBrush(QColor(200, 205, 215));
            p.drawRect(QRectF(6, 14, 12, 7));
        });
    if (key == QLatin1String("Undo"))
        return draw([](QPainter& p) {
            p.setPen(QPen(QColor(40, 90, 170), 2.4, Qt::SolidLine, Qt::RoundCap));
            p.setBrush(Qt::NoBrush);
            // Qt angles are in sixteenths of a degree: the arc starts at 90 degrees, the top, and
            // a negative span of 200 degrees runs clockwise.
            p.drawArc(QRectF(5, 6, 15, 13), 90 * 16, -200 * 16);
            // The head sits at the arc's start, at its top point, and points left from (12,6) to
            // (5,6).
            arrow(p, QPointF(12, 6), QPointF(5, 6), QColor(40, 90, 170));
        });
    if (key == QLatin1String("Print"))
        return draw([](QPainter& p) {
            p.setPen(QPen(QColor(70, 70, 80), 1.2));
            p.setBrush(Qt::white);
            // Paper in, body, paper out: each shape covers the one before where they overlap, so
            // this order shows the top sheet behind the body and the lower sheet in front of it.
            p.drawRect(QRectF(7, 2, 10, 8));
            p.setBrush(QColor(150, 155, 165));
            p.drawRoundedRect(QRectF(2, 9, 20, 9), 2, 2);
            p.setBrush(Qt::white);
            p.drawRect(QRectF(7, 15, 10, 7));
        });
    if (key == QLatin1String("Compile"))
        return draw([](QPainter& p) {
            page(p, QColor(235, 240, 250));
            p.setPen(QPen(QColor(20, 120, 40), 2.2, Qt::SolidLine, Qt::RoundCap));
            // A check mark in two strokes that meet at (11, 18).
            p.drawLine(QPointF(8, 14), QPointF(11, 18));
            p.drawLine(QPointF(11, 18), QPointF(17, 9));
        });
    if (key == QLatin1String("Transfer"))
        return draw([](QPainter& p) {
            controller(p, QColor(120, 130, 145));
            // The arrow is drawn after the box, so it stays on top; it points down from the
            // picture's top edge into the box.
            arrow(p, QPointF(12, 0), QPointF(12, 10), QColor(230, 120, 0));
        });
    if (key == QLatin1String("Desc"))
        return draw([](QPainter& p) {
            p.setPen(QPen(QColor(70, 70, 80), 1.2));
            p.setBrush(Qt::white);
            p.drawRect(QRectF(3, 3, 18, 18));
            p.setPen(QPen(QColor(60, 90, 160), 1.6));
            // Three rows at y 7, 12 and 17, each a short stroke and a longer one.
            for (int y = 7; y <= 17; y += 5) {
                p.drawLine(6, y, 9, y);
                p.drawLine(11, y, 18, y);
            }
        });
    if (key == QLatin1String("deb"))
        return draw([](QPainter& p) {
            page(p);
            p.setPen(QColor(60, 60, 70));
            QFont f = p.font();
            // The size is in grid units, since the painter is already scaled: 8 of the 24 units.
            f.setPixelSize(8);
            f.setBold(true);
            p.setFont(f);
            p.drawText(QRectF(5, 8, 14, 12), Qt::AlignCenter, QStringLiteral("C"));
        });
    if (key == QLatin1String("Start"))
        return draw([](QPainter& p) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(30, 160, 60));
            // A triangle pointing right, its tip at (20, 12).
            p.drawPolygon(QPolygonF({QPointF(6, 4), QPointF(20, 12), QPointF(6, 20)}));
        });
    if (key == QLatin1String("Stop"))
        return draw([](QPainter& p) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(200, 40, 40));
            p.drawRoundedRect(QRectF(5, 5, 14, 14), 2, 2);
        });
    if (key == QLatin1String("StartPLC"))
        return draw([](QPainter& p) { controller(p, QColor(60, 110, 170)); });
    if (key == QLatin1String("Debug"))
        return draw([](QPainter& p) {
            p.setPen(QPen(QColor(40, 40, 50), 2));
            // An alpha of 160 leaves the lens partly see-through over whatever lies under the
            // icon.
            p.setBrush(QColor(200, 230, 255, 160));
            p.drawEllipse(QRectF(3, 3, 13, 13));
            p.setPen(QPen(QColor(40, 40, 50), 3.2, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(15, 15), QPointF(21, 21));
        });
    if (key == QLatin1String("Editor"))
        return draw([](QPainter& p) {
            page(p);
            // A thick orange shaft from (9,18) up to (20,7), then a dark tip from (9,18) to
            // (7,20).
            p.setPen(QPen(QColor(200, 120, 30), 3, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(9, 18), QPointF(20, 7));
            p.setPen(QPen(QColor(60, 60, 60), 1.5));
            p.drawLine(QPointF(7, 20), QPointF(9, 18));
        });
    if (key == QLatin1String("Pdf"))
        return draw([](QPainter& p) {
            page(p);
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(200, 30, 30));
            // The red band starts at x 3, left of the page's edge at 5, so it sticks out over the
            // page; the white text is centred in the band's own rectangle.
            p.drawRect(QRectF(3, 12, 15, 7));
            p.setPen(Qt::white);
            QFont f = p.font();
            f.setPixelSize(6);
            f.setBold(true);
            p.setFont(f);
            p.drawText(QRectF(3, 12, 15, 7), Qt::AlignCenter, QStringLiteral("PDF"));
        });
    if (key == QLatin1String("Web"))
        return draw([](QPainter& p) {
            p.setPen(QPen(QColor(30, 90, 160), 1.4));
            p.setBrush(QColor(190, 220, 250));
            p.drawEllipse(QRectF(3, 3, 18, 18));
            p.setBrush(Qt::NoBrush);
            // An inner ellipse 8 units wide and a horizontal line across the middle divide the
            // circle like a globe.
            p.drawEllipse(QRectF(8, 3, 8, 18));
            p.drawLine(QPointF(3, 12), QPointF(21, 12));
        });
    if (key == QLatin1String("Mail"))
        return draw([](QPainter& p) {
            p.setPen(QPen(QColor(90, 90, 100), 1.2));
            p.setBrush(QColor(250, 245, 225));
            p.drawRect(QRectF(2, 6, 20, 13));
            // The two flap lines meet at (12, 14), the middle of the envelope.
            p.drawLine(QPointF(2, 6), QPointF(12, 14));
            p.drawLine(QPointF(22, 6), QPointF(12, 14));
        });
    // A key matched by none of the comparisons above gets a null icon.
    return QIcon();
}

// Numbers without a case, such as 4 to 7, 9, 13, 14 and 17, give a null icon. The pictures are
// drawn at 16 pixels, so every 24-unit shape shrinks to two thirds.
QIcon treePicture(int n)
{
    constexpr int kTree = 16;
    switch (n) {
    case 1: // the program areas
        return draw([](QPainter& p) { folder(p); }, kTree);
    case 2: // an area or a program: a rung between the two rails
        return draw([](QPainter& p) {
            p.setPen(QPen(QColor(20, 60, 160), 2.4));
            // Two rails at x 3 and 21 across the full height; the rung joins them at y 12, broken
            // by two plates at x 9 and 15.
            p.drawLine(QPointF(3, 1), QPointF(3, 23));
            p.drawLine(QPointF(21, 1), QPointF(21, 23));
            p.setPen(QPen(QColor(20, 60, 160), 1.8));
            p.drawLine(QPointF(3, 12), QPointF(9, 12));
            p.drawLine(QPointF(15, 12), QPointF(21, 12));
            p.drawLine(QPointF(9, 7), QPointF(9, 17));
            p.drawLine(QPointF(15, 7), QPointF(15, 17));
        }, kTree);
    case 3: // a port
        return draw([](QPainter& p) { connector(p, QColor(120, 120, 130)); }, kTree);
    case 8: // the project's first port
        return draw([](QPainter& p) { connector(p, QColor(40, 150, 70)); }, kTree);
    case 10: // the project's other ports
        return draw([](QPainter& p) { connector(p, QColor(40, 110, 190)); }, kTree);
    case 11: // a controller
        return draw([](QPainter& p) { controller(p, QColor(90, 100, 115)); }, kTree);
    case 12: // a bookmark: a ribbon
        return draw([](QPainter& p) {
            p.setPen(QPen(QColor(0, 70, 0), 1.5));
            p.setBrush(QColor(40, 160, 60));
            // A ribbon whose lower end is cut in a notch that rises to (12, 16.5).
            p.drawPolygon(QPolygonF({QPointF(6.5, 2), QPointF(17.5, 2), QPointF(17.5, 22), QPointF(12, 16.5),
                                     QPointF(6.5, 22)}));
        }, kTree);
    case 15: // the project file
        return draw([](QPainter& p) {
            page(p);
            p.setPen(QPen(QColor(150, 150, 160), 1.5));
            // Three grey lines at y 10, 14 and 18.
            for (int y = 10; y <= 18; y += 4)
                p.drawLine(8, y, 16, y);
        }, kTree);
    case 16: // a version: an information mark
        return draw([](QPainter& p) {
            p.setPen(QPen(QColor(30, 80, 150), 1.5));
            p.setBrush(QColor(70, 130, 210));
            p.drawEllipse(QRectF(2, 2, 20, 20));
            p.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap));
            // A round-capped point of width 3 draws the dot above the stroke.
            p.drawPoint(QPointF(12, 7));
            p.drawLine(QPointF(12, 11), QPointF(12, 17));
        }, kTree);
    case 18: // the connection: a screen and its cable
        return draw([](QPainter& p) {
            p.setPen(QPen(QColor(60, 60, 70), 1.5));
            p.setBrush(QColor(180, 215, 240));
            p.drawRect(QRectF(2, 2, 15, 12));
            // The stand below the screen: a short post at x 9.5 and a foot from x 4 to 15.
            p.drawLine(QPointF(9.5, 14), QPointF(9.5, 18));
            p.drawLine(QPointF(4, 19), QPointF(15, 19));
            // The orange cable leaves the screen's right side at y 9 and runs down the right edge
            // to y 22.
            p.setPen(QPen(QColor(220, 120, 20), 2.2));
            p.drawLine(QPointF(17, 9), QPointF(22, 9));
            p.drawLine(QPointF(22, 9), QPointF(22, 22));
        }, kTree);
    default:
        return QIcon();
    }
}

} // namespace mainwin
