#include "mainwin/toolbaricons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <functional>

namespace mainwin {
namespace {
constexpr int kSize = 24;

QIcon draw(const std::function<void(QPainter&)>& paint)
{
    QPixmap pm(kSize, kSize);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    paint(p);
    p.end();
    return QIcon(pm);
}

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

void arrow(QPainter& p, QPointF from, QPointF to, const QColor& c)
{
    p.setPen(QPen(c, 2.4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(from, to);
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

QIcon toolbarIcon(const QString& key)
{
    if (key == QLatin1String("New"))
        return draw([](QPainter& p) {
            page(p);
            p.setPen(QPen(QColor(230, 170, 0), 1.8));
            p.drawLine(QPointF(17, 13), QPointF(23, 13));
            p.drawLine(QPointF(20, 10), QPointF(20, 16));
        });
    if (key == QLatin1String("Open"))
        return draw([](QPainter& p) {
            p.setPen(QPen(QColor(150, 110, 20), 1.2));
            p.setBrush(QColor(240, 200, 90));
            p.drawRect(QRectF(2, 6, 18, 14));
            p.setBrush(QColor(250, 220, 120));
            QPolygonF front({QPointF(5, 10), QPointF(23, 10), QPointF(20, 20), QPointF(2, 20)});
            p.drawPolygon(front);
        });
    if (key == QLatin1String("Save"))
        return draw([](QPainter& p) {
            p.setPen(QPen(QColor(30, 50, 110), 1.2));
            p.setBrush(QColor(60, 100, 190));
            p.drawRoundedRect(QRectF(3, 3, 18, 18), 2, 2);
            p.setBrush(Qt::white);
            p.drawRect(QRectF(7, 3, 10, 7));
            p.setBrush(QColor(200, 205, 215));
            p.drawRect(QRectF(6, 14, 12, 7));
        });
    if (key == QLatin1String("Undo"))
        return draw([](QPainter& p) {
            p.setPen(QPen(QColor(40, 90, 170), 2.4, Qt::SolidLine, Qt::RoundCap));
            p.setBrush(Qt::NoBrush);
            p.drawArc(QRectF(5, 6, 15, 13), 90 * 16, -200 * 16);
            arrow(p, QPointF(12, 6), QPointF(5, 6), QColor(40, 90, 170));
        });
    if (key == QLatin1String("Print"))
        return draw([](QPainter& p) {
            p.setPen(QPen(QColor(70, 70, 80), 1.2));
            p.setBrush(Qt::white);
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
            p.drawLine(QPointF(8, 14), QPointF(11, 18));
            p.drawLine(QPointF(11, 18), QPointF(17, 9));
        });
    if (key == QLatin1String("Transfer"))
        return draw([](QPainter& p) {
            controller(p, QColor(120, 130, 145));
            arrow(p, QPointF(12, 0), QPointF(12, 10), QColor(230, 120, 0));
        });
    if (key == QLatin1String("Desc"))
        return draw([](QPainter& p) {
            p.setPen(QPen(QColor(70, 70, 80), 1.2));
            p.setBrush(Qt::white);
            p.drawRect(QRectF(3, 3, 18, 18));
            p.setPen(QPen(QColor(60, 90, 160), 1.6));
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
            f.setPixelSize(8);
            f.setBold(true);
            p.setFont(f);
            p.drawText(QRectF(5, 8, 14, 12), Qt::AlignCenter, QStringLiteral("C"));
        });
    if (key == QLatin1String("Start"))
        return draw([](QPainter& p) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(30, 160, 60));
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
            p.setBrush(QColor(200, 230, 255, 160));
            p.drawEllipse(QRectF(3, 3, 13, 13));
            p.setPen(QPen(QColor(40, 40, 50), 3.2, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(15, 15), QPointF(21, 21));
        });
    if (key == QLatin1String("Editor"))
        return draw([](QPainter& p) {
            page(p);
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
            p.drawEllipse(QRectF(8, 3, 8, 18));
            p.drawLine(QPointF(3, 12), QPointF(21, 12));
        });
    if (key == QLatin1String("Mail"))
        return draw([](QPainter& p) {
            p.setPen(QPen(QColor(90, 90, 100), 1.2));
            p.setBrush(QColor(250, 245, 225));
            p.drawRect(QRectF(2, 6, 20, 13));
            p.drawLine(QPointF(2, 6), QPointF(12, 14));
            p.drawLine(QPointF(22, 6), QPointF(12, 14));
        });
    return QIcon();
}

} // namespace mainwin
