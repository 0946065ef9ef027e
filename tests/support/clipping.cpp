/*
 * Walks a shown window's widget tree and reports each text that its control, or the parents around
 * it, cut off, along with a window title too wide for its title bar. clippedTexts checks the
 * title, then calls check on each child widget that is not a window of its own, and check recurses
 * through the tree. check asks neededSize how much room a text needs and compares that with the
 * control's size and with shownPart, the rectangle all its parents leave visible. For group boxes
 * it also looks for controls that overlap the title (titleRect), either from inside the group or
 * from beside it (checkTitleClear). answerMessageBoxOf polls for the modal message box a call
 * shows, records what it cuts off, saves a picture of it and accepts it.
 */
#include "tests/support/clipping.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QToolButton>
#include <QWidget>

namespace testsupport {
namespace {

// What a title bar takes beside its text: margins, the window's icon and each of its buttons.
int titleBarReserve(const QWidget& window)
{
    const Qt::WindowFlags flags = window.windowFlags();
    int buttons = 0;
    // Only with CustomizeWindowHint do the button hints decide which buttons show; otherwise a
    // top-level window counts three buttons and any other window type counts one.
    if (flags.testFlag(Qt::CustomizeWindowHint))
        buttons = int(flags.testFlag(Qt::WindowCloseButtonHint)) + int(flags.testFlag(Qt::WindowMinimizeButtonHint))
                  + int(flags.testFlag(Qt::WindowMaximizeButtonHint));
    else
        buttons = (window.windowType() == Qt::Window) ? 3 : 1;
    // 40 px covers margins and icon, plus 28 px per button: a plain top-level window needs 40 + 3
    // * 28 = 124 px beside its text.
    return 40 + 28 * buttons;
}

QString nameOf(const QWidget& w)
{
    QString name = QString::fromLatin1(w.metaObject()->className());
    if (!w.objectName().isEmpty())
        name += QLatin1Char(' ') + w.objectName();
    return name;
}

// The size its text needs in a control of this kind; an empty size for a control without text.
QSize neededSize(const QWidget& w)
{
    const QFontMetrics fm = w.fontMetrics();
    if (const auto* label = qobject_cast<const QLabel*>(&w)) {
        // Wrapped, rich-text and pixmap labels (a pixmap gives a nonzero cache key) return an
        // empty size, so check reports nothing for them.
        if (label->text().isEmpty() || label->wordWrap() || label->pixmap().cacheKey() != 0 || label->textFormat() == Qt::RichText
            || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text())))
            return {};
        const QRect text = fm.boundingRect(QRect(0, 0, 100000, 100000), Qt::AlignLeft | Qt::AlignTop, label->text());
        // The frame is what the label's rectangle adds around its contents rectangle, plus its
        // margin on both sides; the indent is added to the width only.
        const int frame = label->width() - label->contentsRect().width() + 2 * qMax(0, label->margin());
        return {text.width() + frame + qMax(0, label->indent()), text.height() + label->height() - label->contentsRect().height()};
    }
    if (qobject_cast<const QCheckBox*>(&w) || qobject_cast<const QRadioButton*>(&w)) {
        const auto& b = static_cast<const QAbstractButton&>(w);
        if (b.text().isEmpty())
            return {};
        const QSize hint = b.sizeHint();
        // The width comes from sizeHint, so it includes the indicator; the height is one font
        // line.
        return {hint.width(), fm.height()};
    }
    if (const auto* button = qobject_cast<const QPushButton*>(&w)) {
        if (button->text().isEmpty())
            return {};
        const int icon = button->icon().isNull() ? 0 : button->iconSize().width() + 4;
        // Ampersands are removed before measuring; an icon adds its width plus a 4 px gap, and 8
        // px is added for padding.
        return {fm.horizontalAdvance(QString(button->text()).remove(QLatin1Char('&'))) + icon + 8, fm.height()};
    }
    if (const auto* box = qobject_cast<const QComboBox*>(&w)) {
        if (box->currentText().isEmpty())
            return {};
        // The style's scroll bar width stands in for the drop-down arrow, with 10 px more for
        // padding.
        const int arrow = box->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, box);
        return {fm.horizontalAdvance(box->currentText()) + arrow + 10, fm.height()};
    }
    if (const auto* edit = qobject_cast<const QLineEdit*>(&w)) {
        // A box the user types into scrolls its text; one that only shows a value must hold it.
        if (!edit->isReadOnly() || edit->text().isEmpty() || edit->echoMode() != QLineEdit::Normal
            || qobject_cast<const QComboBox*>(w.parentWidget()))
            return {};
        const QMargins m = edit->textMargins();
        // A frame adds 6 px and no frame adds 2 px, on top of the text margins.
        return {fm.horizontalAdvance(edit->text()) + m.left() + m.right() + (edit->hasFrame() ? 6 : 2), fm.height()};
    }
    if (const auto* group = qobject_cast<const QGroupBox*>(&w)) {
        if (group->title().isEmpty())
            return {};
        // The height is 0, so only the title's width is checked against the box.
        return {fm.horizontalAdvance(QString(group->title()).remove(QLatin1Char('&'))) + 16, 0};
    }
    return {};
}

// The part of w the window shows, in w's own coordinates: its rectangle cut by every parent.
QRect shownPart(const QWidget& w, const QWidget& window)
{
    QRect shown = w.rect();
    // Each ancestor's rectangle, mapped into w's coordinates, narrows the result. The loop stops
    // after the window's own rectangle has been applied.
    for (const QWidget* p = &w; p && p != &window; p = p->parentWidget()) {
        const QWidget* parent = p->parentWidget();
        if (!parent)
            break;
        const QRect parentInW(w.mapFrom(parent, QPoint(0, 0)), parent->size());
        shown &= parentInW;
    }
    return shown;
}

// A control that draws where it stands; containers and scroll areas show what they hold.
bool isControl(const QWidget& w)
{
    return qobject_cast<const QAbstractButton*>(&w) || qobject_cast<const QLabel*>(&w) || qobject_cast<const QLineEdit*>(&w)
           || qobject_cast<const QComboBox*>(&w) || qobject_cast<const QAbstractSpinBox*>(&w)
           || qobject_cast<const QAbstractItemView*>(&w) || qobject_cast<const QGroupBox*>(&w);
}

// The title of a frame, in the frame's coordinates.
QRect titleRect(const QGroupBox& group)
{
    QStyleOptionGroupBox option;
    option.initFrom(&group);
    option.text = group.title();
    option.lineWidth = 1;
    option.midLineWidth = 0;
    option.textAlignment = group.alignment();
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    if (group.isCheckable())
        option.subControls |= QStyle::SC_GroupBoxCheckBox;
    return group.style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, &group);
}

// A frame's title run over by a control beside it in the same container, one that reaches into
// the title from above or from the side.
void checkTitleClear(const QGroupBox& group, const QString& what, const QWidget& window, QStringList& out)
{
    const QWidget* container = group.parentWidget();
    if (!container)
        return;
    // The title is first cut to what the parents show, then moved into window coordinates so it
    // can be compared with controls anywhere under the same container.
    const QRect local = titleRect(group) & shownPart(group, window);
    const QRect title(group.mapTo(&window, local.topLeft()), local.size());
    for (const QWidget* other : container->findChildren<const QWidget*>()) {
        // findChildren searches recursively. Controls inside the group are skipped because check
        // already tests them, and other group boxes are skipped too.
        if (other == &group || !isControl(*other) || !other->isVisibleTo(&window) || other->isWindow()
            || group.isAncestorOf(other) || qobject_cast<const QGroupBox*>(other))
            continue;
        const QRect shown = shownPart(*other, window);
        const QRect inWindow(other->mapTo(&window, shown.topLeft()), shown.size());
        // The overlap must be more than 1 px in both directions, so controls that only touch the
        // title's edge pass.
        if ((inWindow & title).height() > 1 && (inWindow & title).width() > 1)
            out << QStringLiteral("%1: title run over by %2").arg(what, nameOf(*other));
    }
}

void check(const QWidget& w, const QWidget& window, QStringList& out)
{
    // A hidden widget returns before its children are visited, so nothing beneath it is checked.
    if (!w.isVisibleTo(&window))
        return;
    const QSize needed = neededSize(w);
    // A group title's size such as {96, 0} counts as empty; the width test still lets it through.
    if (!needed.isEmpty() || needed.width() > 0) {
        QString text;
        if (const auto* l = qobject_cast<const QLabel*>(&w))
            text = l->text();
        else if (const auto* b = qobject_cast<const QAbstractButton*>(&w))
            text = b->text();
        else if (const auto* c = qobject_cast<const QComboBox*>(&w))
            text = c->currentText();
        else if (const auto* e = qobject_cast<const QLineEdit*>(&w))
            text = e->text();
        else if (const auto* g = qobject_cast<const QGroupBox*>(&w))
            text = g->title();
        const QString what = nameOf(w) + QStringLiteral(" \"") + text + QLatin1Char('"');
        // Only one fault is reported per control: width first, then height with 2 px of tolerance,
        // and the shown part only when both fit.
        if (needed.width() > w.width())
            out << QStringLiteral("%1: needs %2 px across, has %3").arg(what).arg(needed.width()).arg(w.width());
        else if (needed.height() > w.height() + 2)
            out << QStringLiteral("%1: needs %2 px down, has %3").arg(what).arg(needed.height()).arg(w.height());
        else {
            // The height is at least 1, so a group title's zero-height size still forms a
            // rectangle that contains() can test.
            const QRect textPart(0, 0, needed.width(), qMax(needed.height(), 1));
            if (!shownPart(w, window).contains(textPart & w.rect()))
                out << QStringLiteral("%1: cut off by the control around it").arg(what);
        }
        if (const auto* group = qobject_cast<const QGroupBox*>(&w)) {
            const QRect title = titleRect(*group);
            for (const QWidget* inner : group->findChildren<const QWidget*>()) {
                if (!isControl(*inner) || !inner->isVisibleTo(&window) || inner->isWindow())
                    continue;
                // Where the control draws: its text is as high as its font, centred.
                const int inset = qMax(0, (inner->height() - inner->fontMetrics().height()) / 2);
                // For a 30 px control with a 16 px font, the inset is 7 and rows 7 to 22 are
                // tested against the title.
                const QRect shown = shownPart(*inner, window) & inner->rect().adjusted(0, inset, 0, -inset);
                const QRect inGroup(inner->mapTo(group, shown.topLeft()), shown.size());
                // Without a horizontal overlap the intersection is empty and its height is 0, so
                // only a real overlap is reported.
                if ((inGroup & title).height() > 1)
                    out << QStringLiteral("%1: title run over by %2").arg(what, nameOf(*inner));
            }
            checkTitleClear(*group, what, window, out);
        }
    }
    for (const QObject* o : w.children())
        if (const auto* child = qobject_cast<const QWidget*>(o); child && !child->isWindow())
            check(*child, window, out);
}

} // namespace

QStringList clippedTexts(const QWidget& window)
{
    QStringList out;
    QFont titleFont = window.font();
    titleFont.setBold(true);
    // The title is measured in the bold form of the window's font.
    const int titleWidth = QFontMetrics(titleFont).horizontalAdvance(window.windowTitle());
    const int reserve = titleBarReserve(window);
    // An empty title is never reported, whatever the window's width.
    if (!window.windowTitle().isEmpty() && titleWidth + reserve > window.width())
        out << QStringLiteral("window title \"%1\": needs %2 px across, has %3").arg(window.windowTitle()).arg(titleWidth + reserve).arg(window.width());
    for (const QObject* o : window.children())
        if (const auto* child = qobject_cast<const QWidget*>(o); child && !child->isWindow())
            check(*child, window, out);
    return out;
}

std::string clipped(const QWidget& window)
{
    // There is one line per fault, and an empty string when every text fits.
    return clippedTexts(window).join(QLatin1Char('\n')).toStdString();
}

ShownBox answerMessageBoxOf(const std::function<void()>& show, const QString& imagePath)
{
    ShownBox shown;
    QTimer closer;
    // The lambda captures shown by reference; this is sound because closer stops when the function
    // returns. Once accepted, the box is hidden, so the ticks that follow return early.
    QObject::connect(&closer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || box->isHidden())
            return;
        shown.text = box->text();
        shown.clipped = clipped(*box);
        // A failed save is appended to clipped, so a test that expects an empty result fails.
        if (!box->grab().toImage().save(imagePath))
            shown.clipped += " (the picture could not be saved to " + imagePath.toStdString() + ")";
        box->accept();
    });
    // The timer is started before show() so that, if show() runs a modal loop, the timer ticks
    // inside that loop and can answer the box. If no box ever comes, clipped keeps "not shown".
    closer.start(20);
    show();
    return shown;
}

} // namespace testsupport
