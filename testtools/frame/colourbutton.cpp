/*
 * Paints a push button either through the base class or, once a back colour is set, by hand: a
 * flat fill, a one-pixel shaded panel that sinks while the button is down or checked, the caption
 * centred in the palette's button-text colour, and the style's focus frame.
 */
#include "testtools/frame/colourbutton.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <qdrawutil.h>

namespace testtools {

ColourButton::ColourButton(QWidget* parent)
    : QPushButton(parent)
{
}

ColourButton::ColourButton(const QString& text, QWidget* parent)
    : QPushButton(text, parent)
{
}

void ColourButton::setBackColor(const std::optional<QColor>& colour)
{
    // Setting the same colour again repaints nothing; nullopt returns the button to the base
    // painting.
    if (back_ == colour)
        return;
    back_ = colour;
    update();
}

void ColourButton::paintEvent(QPaintEvent* event)
{
    if (!back_) {
        QPushButton::paintEvent(event);
        return;
    }
    QPainter p(this);
    const QRect r = rect();
    p.fillRect(r, *back_);
    qDrawShadePanel(&p, r, palette(), isDown() || isChecked(), 1);
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    p.drawText(r.adjusted(3, 1, -3, -1), Qt::AlignCenter | Qt::TextSingleLine, text());
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = r.adjusted(3, 3, -3, -3);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &p, this);
    }
}

} // namespace testtools
