/*
 * Paints a lamp as a circle with a black outline, filled with the colour last set. The widget is
 * two pixels wider than the diameter so the outline fits, and a repaint happens only when the
 * colour actually changes.
 */
#include "testtools/frame/lamp.h"

#include <QPainter>

namespace testtools {

Lamp::Lamp(int diameter, QWidget* parent)
    : QWidget(parent)
    , diameter_(diameter)
{
    setFixedSize(diameter + 2, diameter + 2);
}

void Lamp::setFillColor(const QColor& c)
{
    if (c == fill_)
        return;
    fill_ = c;
    update();
}

QSize Lamp::sizeHint() const
{
    return {diameter_ + 2, diameter_ + 2};
}

void Lamp::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(fill_);
    p.drawEllipse(QRectF(1, 1, diameter_, diameter_));
}

} // namespace testtools
