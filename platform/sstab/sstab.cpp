/*
 * Implements the wrapping tab strip. captions_ holds one caption per tab, so its size is the tab
 * count, and tab_ indexes the selected tab. tabRect computes every tab's place from the widget
 * width, TabsPerRow and TabHeight, and painting, hit testing and mouse selection all go through
 * it. Each path that moves the selection stores the new tab first and then emits Click with the
 * previous one. Arguments out of range raise error 380 with the source "SSTab".
 */
#include "platform/sstab/sstab.h"

#include "platform/vb/err.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionFocusRect>

namespace sstab {
namespace {
const QString kSource = QStringLiteral("SSTab");
}

SSTab::SSTab(QWidget* parent)
    : forms::Placed<QWidget>(parent)
    , captions_(3)
{
    // Strong focus lets the strip take focus by click or Tab key, so keyPressEvent receives the
    // arrow, Home and End keys.
    setFocusPolicy(Qt::StrongFocus);
}

void SSTab::checkTab(int tab) const
{
    if (tab < 0 || tab >= Tabs())
        vb::raise(ErrInvalidPropertyValue, kSource, QStringLiteral("Invalid property value: tab %1 (the strip has %2 tabs).").arg(tab).arg(Tabs()));
}

void SSTab::setTabs(int tabs)
{
    if (tabs < 1)
        vb::raise(ErrInvalidPropertyValue, kSource, QStringLiteral("Invalid property value: %1 tabs.").arg(tabs));
    // Tabs that remain keep their captions, and added tabs get empty ones.
    captions_.resize(size_t(tabs));
    // Shrinking below the selection selects the last tab; for example, tab_ 4 with three tabs
    // becomes 2 and emits Click(4).
    if (tab_ >= tabs) {
        const int previous = tab_;
        tab_ = tabs - 1;
        emit Click(previous);
    }
    update();
}

void SSTab::setTabsPerRow(int tabsPerRow)
{
    if (tabsPerRow < 1)
        vb::raise(ErrInvalidPropertyValue, kSource, QStringLiteral("Invalid property value: %1 tabs per row.").arg(tabsPerRow));
    tabsPerRow_ = tabsPerRow;
    update();
}

void SSTab::setTabHeight(int32_t twips)
{
    tabHeight_ = qMax<int32_t>(0, twips);
    update();
}

void SSTab::setTab(int tab)
{
    checkTab(tab);
    // Selecting the current tab emits no Click.
    if (tab == tab_)
        return;
    const int previous = tab_;
    tab_ = tab;
    update();
    emit Click(previous);
}

void SSTab::setCaption(const QString& caption)
{
    // tab_ is always a valid index, because setTabs clamps it and setTab checks it.
    captions_[size_t(tab_)] = caption;
    update();
}

QString SSTab::TabCaption(int tab) const
{
    checkTab(tab);
    return captions_[size_t(tab)];
}

QRect SSTab::tabRect(int tab) const
{
    // Converts the height from twips to pixels; for example, 300 twips at 15 twips per pixel gives
    // rows 20 pixels high.
    const int rowHeight = qRound(tabHeight_ / forms::screenTwipsPerPixel());
    const int row = tab / tabsPerRow_;
    const int col = tab % tabsPerRow_;
    // Each column's right edge is the next column's left edge, so no gaps are left; at width 100
    // and three per row the edges are 0, 33, 66 and 100.
    const int left = width() * col / tabsPerRow_;
    const int right = width() * (col + 1) / tabsPerRow_;
    return QRect(left, row * rowHeight, right - left, rowHeight);
}

int SSTab::tabAt(const QPoint& point) const
{
    for (int t = 0; t < Tabs(); ++t)
        if (tabRect(t).contains(point))
            return t;
    return -1;
}

void SSTab::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QPalette& pal = palette();
    for (int t = 0; t < Tabs(); ++t) {
        // Shrinks by one pixel so the outline's right and bottom edges stay inside the tab.
        const QRect r = tabRect(t).adjusted(0, 0, -1, -1);
        const bool selected = t == tab_;
        p.fillRect(r, selected ? pal.color(QPalette::Base) : pal.color(QPalette::Button));
        p.setPen(pal.color(QPalette::Mid));
        p.drawRect(r);
        QFont f = font();
        f.setBold(selected);
        p.setFont(f);
        p.setPen(pal.color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
        // Elides to the width less the 3-pixel margins on each side.
        p.drawText(r.adjusted(3, 0, -3, 0), Qt::AlignCenter | Qt::TextSingleLine,
                   p.fontMetrics().elidedText(captions_[size_t(t)], Qt::ElideRight, r.width() - 6));
        if (selected && hasFocus()) {
            QStyleOptionFocusRect focus;
            focus.initFrom(this);
            focus.rect = r.adjusted(2, 2, -2, -2);
            style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &p, this);
        }
    }
}

void SSTab::mousePressEvent(QMouseEvent* event)
{
    const int t = tabAt(event->position().toPoint());
    // Any button is hit-tested, but only a left press selects; the event still goes to QWidget.
    if (event->button() == Qt::LeftButton && t >= 0)
        setTab(t);
    QWidget::mousePressEvent(event);
}

void SSTab::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Left:
        // Clamped, so Left on the first tab selects the same tab and emits nothing.
        setTab(qMax(0, tab_ - 1));
        return;
    case Qt::Key_Right:
        setTab(qMin(Tabs() - 1, tab_ + 1));
        return;
    case Qt::Key_Home:
        setTab(0);
        return;
    case Qt::Key_End:
        setTab(Tabs() - 1);
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

} // namespace sstab
