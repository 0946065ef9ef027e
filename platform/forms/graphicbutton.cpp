/*
 * Paints a button from its pictures: while pressed, the down picture if one is set, otherwise the
 * normal picture, scaled to fill the whole button, or a plain style bevel when neither picture
 * applies. A focus frame inset by one pixel is drawn over it while the button has focus. Setting
 * either picture schedules a repaint.
 */
#include "platform/forms/graphicbutton.h"

#include <QPainter>
#include <QStyleOptionButton>

namespace forms {

GraphicButton::GraphicButton(QWidget* parent)
    : Placed<QAbstractButton>(parent)
{
    setFocusPolicy(Qt::StrongFocus);
}

void GraphicButton::setPicture(const QPixmap& picture)
{
    picture_ = picture;
    update();
}

void GraphicButton::setDownPicture(const QPixmap& picture)
{
    downPicture_ = picture;
    update();
}

void GraphicButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Without a down picture the normal picture is shown while pressed too.
    const QPixmap& shown = isDown() && !downPicture_.isNull() ? downPicture_ : picture_;
    if (shown.isNull()) {
        // No picture: a plain button face, so the button can still be seen and pressed.
        QStyleOptionButton option;
        option.initFrom(this);
        option.state |= isDown() ? QStyle::State_Sunken : QStyle::State_Raised;
        style()->drawControl(QStyle::CE_PushButtonBevel, &option, &p, this);
    } else {
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawPixmap(rect(), shown);
    }
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        // Inset by one pixel so the frame is drawn inside the button's edge.
        focus.rect = rect().adjusted(1, 1, -1, -1);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &p, this);
    }
}

} // namespace forms
