/*
 * Draws each of the downloader's pictures with QPainter onto a fresh transparent pixmap from
 * blank(), so no image files are read. Every function here calls blank() with its default, so each
 * picture is 32 x 32 and is drawn anew on every call.
 */
#include "quentor/icons.h"

#include <QPainter>
#include <QPainterPath>

namespace quentor::icons {
namespace {

// The transparent fill is needed because a new QPixmap's contents are undefined; whatever is not
// painted, such as the rows above and below the flags' band, stays see-through.
QPixmap blank(int size = 32)
{
    QPixmap p(size, size);
    p.fill(Qt::transparent);
    return p;
}

} // namespace

QPixmap britishFlag()
{
    QPixmap p = blank();
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    // The flag is a 32 by 20 band on rows 6 to 26, centred in the 32-pixel square.
    const QRectF r(0, 6, 32, 20);
    g.fillRect(r, QColor(0x01, 0x21, 0x69));
    // The clip keeps the square ends of the 5-pixel diagonals from spilling into the transparent
    // margin above and below the band.
    g.setClipRect(r);
    g.setPen(QPen(Qt::white, 5));
    g.drawLine(r.topLeft(), r.bottomRight());
    g.drawLine(r.bottomLeft(), r.topRight());
    // The narrower diagonals go over the wide white ones, so a white edge shows on each side.
    g.setPen(QPen(QColor(0xC8, 0x10, 0x2E), 2));
    g.drawLine(r.topLeft(), r.bottomRight());
    g.drawLine(r.bottomLeft(), r.topRight());
    // The crosses are painted after the diagonals so they cover them: white is 8 wide at x 12..20
    // and rows 13..19, and the red inside it is 5 at x 13.5..18.5 and 4 at rows 14..18, both
    // centred on 16.
    g.fillRect(QRectF(12, 6, 8, 20), Qt::white);
    g.fillRect(QRectF(0, 13, 32, 6), Qt::white);
    g.fillRect(QRectF(13.5, 6, 5, 20), QColor(0xC8, 0x10, 0x2E));
    g.fillRect(QRectF(0, 14, 32, 4), QColor(0xC8, 0x10, 0x2E));
    // Clipping is turned off so the border is not cut; the half-pixel inset puts the 1-pixel pen
    // on the band's edge pixels.
    g.setClipping(false);
    g.setPen(QPen(Qt::darkGray, 1));
    g.setBrush(Qt::NoBrush);
    g.drawRect(r.adjusted(0.5, 0.5, -0.5, -0.5));
    return p;
}

QPixmap italianFlag()
{
    QPixmap p = blank();
    QPainter g(&p);
    // The three bands are 11 + 10 + 11 = 32 wide on whole-pixel edges, so no antialiasing is set.
    g.fillRect(QRectF(0, 6, 11, 20), QColor(0x00, 0x92, 0x46));
    g.fillRect(QRectF(11, 6, 10, 20), Qt::white);
    g.fillRect(QRectF(21, 6, 11, 20), QColor(0xCE, 0x2B, 0x37));
    g.setPen(QPen(Qt::darkGray, 1));
    // The half-pixel offsets put the 1-pixel border on the centres of the band's outer pixels.
    g.drawRect(QRectF(0.5, 6.5, 31, 19));
    return p;
}

QPixmap openFile()
{
    QPixmap p = blank();
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(QColor(0x80, 0x60, 0x10), 1.2));
    g.setBrush(QColor(0xF0, 0xC8, 0x50));
    g.drawRect(QRectF(3, 9, 22, 17));
    g.drawRect(QRectF(3, 6, 9, 4));
    // The front panel is drawn after the back and tab with a lighter brush; its top edge runs from
    // x 7 to 30 at row 13 and its bottom from 3 to 25 at row 26.
    QPainterPath front;
    front.moveTo(7, 13);
    front.lineTo(30, 13);
    front.lineTo(25, 26);
    front.lineTo(3, 26);
    front.closeSubpath();
    g.setBrush(QColor(0xFF, 0xDE, 0x7A));
    g.drawPath(front);
    return p;
}

QPixmap download()
{
    QPixmap p = blank();
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    // The PC's plug, the line and the controller below it.
    g.setPen(QPen(Qt::black, 1.2));
    g.setBrush(QColor(0x40, 0x70, 0xC0));
    g.drawRect(QRectF(4, 22, 24, 7));
    g.setBrush(QColor(0x30, 0xC0, 0x30));
    g.drawEllipse(QRectF(22, 24, 3, 3));
    // The shaft spans x 12..20 down to row 11; the head spans x 6..26 and its tip at (16, 20)
    // stops just above the bar at row 22.
    QPainterPath arrow;
    arrow.moveTo(12, 2);
    arrow.lineTo(20, 2);
    arrow.lineTo(20, 11);
    arrow.lineTo(26, 11);
    arrow.lineTo(16, 20);
    arrow.lineTo(6, 11);
    arrow.lineTo(12, 11);
    arrow.closeSubpath();
    g.setBrush(QColor(0x20, 0xA0, 0x20));
    g.drawPath(arrow);
    return p;
}

QPixmap upgrade()
{
    QPixmap p = blank();
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    // A chip with its pins.
    g.setPen(QPen(Qt::black, 1.2));
    // Each side gets four pins at 9, 14, 19 and 24, each 5 long; they are drawn first so the body
    // drawn next covers their inner ends.
    for (int i = 0; i < 4; ++i) {
        g.drawLine(QPointF(9 + 5 * i, 3), QPointF(9 + 5 * i, 8));
        g.drawLine(QPointF(9 + 5 * i, 24), QPointF(9 + 5 * i, 29));
        g.drawLine(QPointF(3, 9 + 5 * i), QPointF(8, 9 + 5 * i));
        g.drawLine(QPointF(24, 9 + 5 * i), QPointF(29, 9 + 5 * i));
    }
    g.setBrush(QColor(0x30, 0x30, 0x30));
    g.drawRect(QRectF(7, 7, 18, 18));
    // An upward arrow on the chip: a stroke from row 21 to 11, with two strokes meeting at its top
    // (16, 11).
    g.setPen(QPen(QColor(0xF0, 0xA0, 0x20), 2));
    g.drawLine(QPointF(16, 11), QPointF(16, 21));
    g.drawLine(QPointF(12, 15), QPointF(16, 11));
    g.drawLine(QPointF(20, 15), QPointF(16, 11));
    return p;
}

QPixmap window()
{
    QPixmap p = blank();
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(QColor(0x10, 0x30, 0x70), 1.5));
    g.setBrush(QColor(0x30, 0x60, 0xB0));
    g.drawRoundedRect(QRectF(2, 2, 28, 28), 5, 5);
    // A 3-pixel ring with a stroke leaving its lower right, drawn in white over the rounded
    // square.
    g.setPen(QPen(Qt::white, 3));
    g.drawEllipse(QRectF(8, 7, 14, 16));
    g.drawLine(QPointF(18, 19), QPointF(25, 27));
    return p;
}

} // namespace quentor::icons
