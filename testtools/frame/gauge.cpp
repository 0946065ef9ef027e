/*
 * Draws the TR dial and keeps its needle in step with the last value set. setValue stores the
 * value and asks for a repaint only when it differs. paintEvent then draws a grey disc, eleven
 * ticks spread clockwise over 270 degrees from the lower left, labels on every second tick, and a
 * red needle placed from needleValue(). Because the needle goes through needleValue(), values
 * beyond 0..1000 pin it at the ends.
 */
#include "testtools/frame/gauge.h"

#include <QPainter>
#include <QtMath>
#include <algorithm>

namespace testtools {
namespace {

// The dial runs clockwise over 270 degrees, from the lower left to the lower right.
constexpr double kStartDegrees = 225;
constexpr double kSweepDegrees = 270;
constexpr int kMajorTicks = 10;

// Degrees count counterclockwise from the right-hand horizontal, and y is subtracted because
// screen y grows downward; 90 degrees gives the point straight above the centre.
QPointF onCircle(const QPointF& centre, double radius, double degrees)
{
    const double a = qDegreesToRadians(degrees);
    return {centre.x() + radius * std::cos(a), centre.y() - radius * std::sin(a)};
}

} // namespace

Gauge::Gauge(QWidget* parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void Gauge::setValue(double value)
{
    // An unchanged reading from a repeated poll cycle schedules no repaint.
    if (value == value_)
        return;
    value_ = value;
    update();
}

double Gauge::needleValue() const
{
    // NaN never reaches here from a register, but a dial has no place for it: the low end.
    if (!(value_ >= kLowest))
        return kLowest;
    return std::min(value_, kHighest);
}

QSize Gauge::sizeHint() const
{
    return {130, 130};
}

void Gauge::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Four pixels under the smaller side, so the 2-pixel rim drawn on the circle's edge stays
    // inside the widget.
    const double side = std::min(width(), height()) - 4;
    const QPointF centre(width() / 2.0, height() / 2.0);
    const double r = side / 2;

    p.setPen(QPen(Qt::darkGray, 2));
    p.setBrush(QColor(0xF0, 0xF0, 0xF0));
    p.drawEllipse(centre, r, r);

    QFont f = font();
    f.setPointSizeF(std::max(5.0, r / 9));
    f.setBold(false);
    p.setFont(f);
    for (int i = 0; i <= kMajorTicks; ++i) {
        // Tick i sits at 225 - 27*i degrees: i=0 is 225 (lower left), i=5 is 90 (top), i=10 is -45
        // (lower right).
        const double deg = kStartDegrees - kSweepDegrees * i / kMajorTicks;
        p.setPen(QPen(Qt::black, i % 5 == 0 ? 2 : 1));
        p.drawLine(onCircle(centre, r * 0.78, deg), onCircle(centre, r * 0.92, deg));
        if (i % 2 == 0) {
            // Only even ticks are labelled, giving 0, 200, 400 ... 1000.
            const QString label = QString::number(int(kLowest + (kHighest - kLowest) * i / kMajorTicks));
            const QPointF at = onCircle(centre, r * 0.58, deg);
            const QRectF box(at.x() - r * 0.3, at.y() - r * 0.12, r * 0.6, r * 0.24);
            p.drawText(box, Qt::AlignCenter, label);
        }
    }

    // Same mapping as the ticks: 500 gives 225 - 270*0.5 = 90, the needle straight up.
    const double deg = kStartDegrees - kSweepDegrees * (needleValue() - kLowest) / (kHighest - kLowest);
    p.setPen(QPen(Qt::red, 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(centre, onCircle(centre, r * 0.85, deg));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawEllipse(centre, r * 0.07, r * 0.07);
}

} // namespace testtools
