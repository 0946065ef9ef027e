#include "ostrel/numbox.h"

#include "ostrel/keycodes.h"
#include "ostrel/numbertext.h"
#include "platform/dialogs/dialogs.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPalette>
#include <QPointer>
#include <algorithm>
#include <cmath>
#include <optional>

namespace ostrel {

// ---------------------------------------------------------------------------------------------
// The text box: its key, mouse and focus events go to the control's handlers.

class numBox::TextBox final : public QLineEdit {
public:
    explicit TextBox(numBox* owner) : QLineEdit(owner), owner_(owner)
    {
        // Every character must come as a key press, where the filter sees it: no input method,
        // no drops, no paste or cut by menu, key or middle button.
        setAttribute(Qt::WA_InputMethodEnabled, false);
        setAcceptDrops(false);
        setDragEnabled(false);
    }
    // The control is going: no more events reach it.
    void detach() { owner_ = nullptr; }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        const std::optional<qint16> code = owner_ ? characterCode(*event) : std::nullopt;
        if (!code) {
            // Shift+Insert and Shift+Delete paste and cut without a character to filter.
            if (changesTextPastTheFilter(*event)) {
                event->accept();
                return;
            }
            editWithoutText(event); // editing keys: Delete, arrows, Home, End
            return;
        }
        qint16 keyAscii = *code;
        const QPointer<TextBox> alive(this); // a host may delete the control from its events
        handling_ = true;
        owner_->txtBox_KeyPress(keyAscii);
        if (!alive)
            return;
        handling_ = false;
        if (keyAscii == 0)
            event->accept();
        else
            QLineEdit::keyPressEvent(event);
    }

    void keyReleaseEvent(QKeyEvent* event) override
    {
        QLineEdit::keyReleaseEvent(event);
        // Held keys repeat their presses; the key goes up once.
        if (!owner_ || event->isAutoRepeat())
            return;
        qint16 keyCode = virtualKeyCode(*event);
        if (keyCode != 0)
            owner_->txtBox_KeyUp(keyCode, shiftState(event->modifiers()));
    }

    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // The middle button pastes the selection where the system has one.
        if (event->button() != Qt::MiddleButton)
            QLineEdit::mouseReleaseEvent(event);
        if (owner_)
            owner_->txtBox_MouseUp(mouseButton(event->button()), shiftState(event->modifiers()),
                                   float(event->position().x()), float(event->position().y()));
    }

    void focusOutEvent(QFocusEvent* event) override
    {
        QLineEdit::focusOutEvent(event);
        // Another window taking the keyboard (the control's own message box too) or a popup
        // menu is no focus loss: the focus stays with the box in its window. Nor is any focus
        // change while a handler runs.
        if (!owner_ || handling_ || event->reason() == Qt::ActiveWindowFocusReason
            || event->reason() == Qt::PopupFocusReason)
            return;
        const QPointer<TextBox> alive(this);
        handling_ = true;
        owner_->txtBox_LostFocus();
        if (alive)
            handling_ = false;
    }

    void contextMenuEvent(QContextMenuEvent* event) override
    {
        // The menu copies and selects; what would change the text is there but disabled.
        QMenu* menu = createStandardContextMenu();
        // The entries are known by the texts Qt gives them, in the interface's language.
        static const char* const changing[] = {"&Undo", "&Redo", "Cu&t", "&Paste", "Delete"};
        for (QAction* action : menu->actions())
            for (const char* entry : changing)
                if (action->text().section(QLatin1Char('\t'), 0, 0) == QCoreApplication::translate("QLineEdit", entry))
                    action->setEnabled(false);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(event->globalPos());
    }

    void dragEnterEvent(QDragEnterEvent* event) override { event->ignore(); }
    void dragMoveEvent(QDragMoveEvent* event) override { event->ignore(); }
    void dropEvent(QDropEvent* event) override { event->ignore(); }

private:
    // A key the filter never saw may still carry text (Alt+5 types "5" under X, a character
    // beyond 16 bits comes as two units): the line edit gets the key without it, so that only
    // what the filter let through is ever inserted, while the key still moves and deletes.
    void editWithoutText(QKeyEvent* event)
    {
        if (event->text().isEmpty()) {
            QLineEdit::keyPressEvent(event);
            return;
        }
        QKeyEvent bare(event->type(), event->key(), event->modifiers(), event->nativeScanCode(),
                       event->nativeVirtualKey(), event->nativeModifiers(), QString(), event->isAutoRepeat(),
                       quint16(event->count()), event->device());
        bare.setTimestamp(event->timestamp());
        QLineEdit::keyPressEvent(&bare);
        event->setAccepted(bare.isAccepted()); // an unused key goes on to the host as before
    }

    static bool changesTextPastTheFilter(const QKeyEvent& event)
    {
        return event.matches(QKeySequence::Paste) || event.matches(QKeySequence::Cut) || event.matches(QKeySequence::Undo)
            || event.matches(QKeySequence::Redo);
    }

    numBox* owner_;
    bool handling_ = false;
};

// ---------------------------------------------------------------------------------------------
// Messages

namespace {

// Italian first, English second, chosen by Language (kept 0 or 1).
struct Pair {
    const char* italian;
    const char* english;
    QString of(qint16 language) const { return QString::fromUtf8(language == numBox::Inglese ? english : italian); }
};

constexpr Pair kBadLanguage{"Lingua non accettata.", "Bad language."};
constexpr Pair kMinOverMax{"Il minimo non può superare il massimo.", "Min value must be less then max value."};
constexpr Pair kValueOutOfRange{"Valore non compreso nel range.", "Value out of range."};
constexpr Pair kEnteredOutOfRange{"Il valore inserito è esterno al range prefissato.", "Value out of range."};
constexpr Pair kEnteredCaption{"Errore valore inserito.", "Error inserted value."};
const char* const kLibraryTitle = "Ostrel";

// Bag values as the load takes them; nullopt skips the step.
std::optional<double> doubleOf(const QVariant& v)
{
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok || !std::isfinite(d))
        return std::nullopt;
    return d;
}

std::optional<qint16> integerOf(const QVariant& v)
{
    bool ok = false;
    const qlonglong n = v.toLongLong(&ok);
    if (!ok || n < -32768 || n > 32767)
        return std::nullopt;
    return qint16(n);
}

std::optional<quint32> colourOf(const QVariant& v)
{
    bool ok = false;
    const qlonglong n = v.toLongLong(&ok);
    if (!ok || n < -2147483648LL || n > 0xFFFFFFFFLL)
        return std::nullopt;
    return quint32(n);
}

std::optional<QFont> fontOf(const QVariant& v)
{
    if (v.metaType().id() == QMetaType::QFont)
        return v.value<QFont>();
    QFont f;
    if (v.metaType().id() != QMetaType::QString || !f.fromString(v.toString()))
        return std::nullopt;
    return f;
}

// Delete, Clear and Cancel count the digits of the text's number as a 16-bit integer; beyond
// that range the nearest 16-bit value stands for it.
double toInteger16(double value)
{
    return std::clamp(std::nearbyint(value), -32768.0, 32767.0);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Life cycle and layout

numBox::numBox(QWidget* parent) : QWidget(parent), box_(new TextBox(this))
{
    box_->setText(QStringLiteral("0"));
    // The box's design font, and so the control's own font from the start.
    QFont design(QStringLiteral("Times New Roman"));
    design.setPointSizeF(8.25);
    setFont(design);
    setFocusProxy(box_);
    setFocusPolicy(box_->focusPolicy());
    UserControl_Initialize();
    UserControl_InitProperties();
}

numBox::~numBox()
{
    box_->detach();
}

QLineEdit* numBox::txtBox() const
{
    return box_;
}

void numBox::UserControl_Initialize()
{
    box_->move(0, 0);
    showValue();
    box_->resize(width(), height());
}

void numBox::UserControl_Resize()
{
    UserControl_Initialize();
}

void numBox::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    UserControl_Resize();
}

void numBox::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The box and the control share one font, whichever way the control's font changes (as
    // QWidget's own font property in Designer).
    if (event->type() == QEvent::FontChange)
        ApplyTextFont();
}

void numBox::showValue()
{
    box_->setText(displayText(Value_));
    box_->setCursorPosition(std::min(signLength(Value_), int(box_->text().size())));
}

void numBox::UserControl_InitProperties()
{
    ApplyTextFont();
    Language_ = Italiano;
    MinValue_ = -1000;
    MaxValue_ = 1000;
    Value_ = 0;
    BackTextColor_ = 0xFFFFFF;
    TextColor_ = 0;
    box_->setText(displayText(Value_));
    box_->resize(width(), height());
    computeMaxDigits();
}

void numBox::UserControl_ReadProperties(const ostrel::PropertyBag& PropBag)
{
    if (const auto font = fontOf(PropBag.ReadProperty(QStringLiteral("TextFont")))) {
        const QPointer<numBox> alive(this); // the host may delete the control when told
        setTextFont(*font);
        if (!alive)
            return;
    }
    // Messages are chosen from pairs by Language: a stored value outside them is Italian.
    if (const auto language = integerOf(PropBag.ReadProperty(QStringLiteral("Language"), 0)))
        Language_ = (*language == Italiano || *language == Inglese) ? *language : qint16(Italiano);
    if (const auto v = doubleOf(PropBag.ReadProperty(QStringLiteral("MinValue"), -1000.0)))
        MinValue_ = *v;
    if (const auto v = doubleOf(PropBag.ReadProperty(QStringLiteral("MaxValue"), 1000.0)))
        MaxValue_ = *v;
    if (const auto v = doubleOf(PropBag.ReadProperty(QStringLiteral("Value"), 0.0)))
        Value_ = *v;
    if (const auto c = colourOf(PropBag.ReadProperty(QStringLiteral("BackTextColor"), 0xFFFFFF)))
        BackTextColor_ = *c;
    if (const auto c = colourOf(PropBag.ReadProperty(QStringLiteral("TextColor"), 0)))
        TextColor_ = *c;
    computeMaxDigits();
    box_->setText(displayText(Value_));
    applyColour(QPalette::Base, BackTextColor_);
    applyColour(QPalette::Text, TextColor_);
    box_->resize(width(), box_->height());
}

void numBox::UserControl_WriteProperties(ostrel::PropertyBag& PropBag) const
{
    PropBag.WriteProperty(QStringLiteral("TextFont"), font());
    PropBag.WriteProperty(QStringLiteral("Language"), Language_, 0);
    PropBag.WriteProperty(QStringLiteral("Value"), Value_, 0.0);
    PropBag.WriteProperty(QStringLiteral("MinValue"), MinValue_, -1000.0);
    PropBag.WriteProperty(QStringLiteral("MaxValue"), MaxValue_, 1000.0);
    PropBag.WriteProperty(QStringLiteral("BackTextColor"), BackTextColor_, 0xFFFFFFu);
    PropBag.WriteProperty(QStringLiteral("TextColor"), TextColor_, 0u);
}

QString numBox::propertyBagText() const
{
    ostrel::PropertyBag bag;
    UserControl_WriteProperties(bag);
    return bag.toText();
}

void numBox::setPropertyBag(const QString& text)
{
    UserControl_ReadProperties(ostrel::PropertyBag::fromText(text));
}

void numBox::computeMaxDigits()
{
    MaxDigits_ = qint16(std::clamp(std::max(signLength(MaxValue_), signLength(MinValue_)) - 1, 0, 32767));
}

void numBox::ApplyTextFont()
{
    box_->setFont(font());
}

void numBox::applyColour(QPalette::ColorRole role, quint32 ole)
{
    QPalette palette = box_->palette();
    palette.setColor(role, colorFromOle(ole));
    box_->setPalette(palette);
}

QSize numBox::sizeHint() const
{
    return box_->sizeHint();
}

QSize numBox::minimumSizeHint() const
{
    return box_->minimumSizeHint();
}

// ---------------------------------------------------------------------------------------------
// Properties

void numBox::refuse(const QString& message) const
{
    dialogs::current().MsgBox(message, dialogs::vbOKOnly, QString::fromLatin1(kLibraryTitle));
}

numBox::Lingua numBox::Language() const
{
    return Lingua(Language_);
}

void numBox::setLanguage(Lingua New_Language)
{
    if (!(New_Language >= 0 && New_Language <= 1)) {
        refuse(kBadLanguage.of(Language_));
        return;
    }
    Language_ = qint16(New_Language);
    emit propertyChanged(QStringLiteral("Language"));
}

double numBox::MinValue() const
{
    return MinValue_;
}

void numBox::setMinValue(double New_MinValue)
{
    if (!std::isfinite(New_MinValue) || !(New_MinValue <= MaxValue_)) {
        refuse(kMinOverMax.of(Language_));
        return;
    }
    MinValue_ = New_MinValue;
    emit propertyChanged(QStringLiteral("MinValue"));
}

double numBox::MaxValue() const
{
    return MaxValue_;
}

void numBox::setMaxValue(double New_MaxValue)
{
    if (!std::isfinite(New_MaxValue) || !(New_MaxValue >= MinValue_)) {
        refuse(kMinOverMax.of(Language_));
        return;
    }
    MaxValue_ = New_MaxValue;
    emit propertyChanged(QStringLiteral("MaxValue"));
}

double numBox::Value() const
{
    return Value_;
}

void numBox::setValue(double New_Value)
{
    if (!std::isfinite(New_Value) || !(MinValue_ <= New_Value && New_Value <= MaxValue_)) {
        refuse(kValueOutOfRange.of(Language_));
        return;
    }
    Value_ = New_Value;
    const QPointer<numBox> alive(this); // the host may delete the control when told
    emit propertyChanged(QStringLiteral("Value"));
    if (alive)
        box_->setText(displayText(Value_));
}

QColor numBox::BackTextColor() const
{
    return colorFromOle(BackTextColor_);
}

void numBox::setBackTextColor(const QColor& New_BackTextColor)
{
    BackTextColor_ = oleFromColor(New_BackTextColor);
    applyColour(QPalette::Base, BackTextColor_);
    emit propertyChanged(QStringLiteral("BackTextColor"));
}

QColor numBox::TextColor() const
{
    return colorFromOle(TextColor_);
}

void numBox::setTextColor(const QColor& New_TextColor)
{
    TextColor_ = oleFromColor(New_TextColor);
    applyColour(QPalette::Text, TextColor_);
    emit propertyChanged(QStringLiteral("TextColor"));
}

QFont numBox::TextFont() const
{
    return font();
}

void numBox::setTextFont(const QFont& NewFont)
{
    setFont(NewFont);
    ApplyTextFont();
    emit propertyChanged(QStringLiteral("TextFont"));
}

// ---------------------------------------------------------------------------------------------
// Typing, confirming, leaving the box

void numBox::txtBox_KeyPress(qint16& KeyAscii)
{
    const QString text = box_->text();
    if (KeyAscii >= '0' && KeyAscii <= '9') {
        if (MouseSelection_)
            DigitCount_ = qint16(signLength(readNumber(text)));
        else if (DigitCount_ == MaxDigits_)
            KeyAscii = 0;
        else
            ++DigitCount_;
        return;
    }
    switch (KeyAscii) {
    case 8: // Backspace
        if (DigitCount_ > 0)
            --DigitCount_;
        return;
    // The decimal key of a comma locale's keyboard types the comma: either is the separator,
    // and one of them only.
    case '.':
    case ',':
        if (text.contains(QLatin1Char('.')) || text.contains(QLatin1Char(','))) {
            // The caret first: the host may delete the control in its Badkey.
            KeyAscii = 0;
            box_->setCursorPosition(int(box_->text().size()));
            emit Badkey();
        }
        return;
    case '-':
        if (text.isEmpty()) {
            box_->setCursorPosition(1);
        } else if (text == QLatin1String("0")) {
            box_->clear();
        } else if (text.startsWith(QLatin1Char('-'))) {
            box_->setText(text.mid(1));
            box_->setCursorPosition(int(box_->text().size()));
            KeyAscii = 0;
        } else if (text.contains(QLatin1Char('-'))) {
            box_->clear();
            box_->setCursorPosition(0);
            DigitCount_ = 0;
            KeyAscii = 0;
        } else {
            box_->setText(QLatin1Char('-') + text);
            box_->setCursorPosition(int(box_->text().size()));
            KeyAscii = 0;
        }
        return;
    case 13: // Enter, then on to the box
        confirm();
        return;
    default: {
        qint16 keyCode = KeyAscii;
        KeyAscii = 0;
        txtBox_KeyUp(keyCode, 0);
        return;
    }
    }
}

void numBox::txtBox_KeyUp(qint16& KeyCode, qint16 Shift)
{
    switch (KeyCode) {
    case 46: // Delete
    case 12: // Clear
    case 3:  // Cancel
        if (MouseSelection_)
            DigitCount_ = qint16(signLength(toInteger16(readNumber(box_->text()))));
        else if (DigitCount_ > 0)
            --DigitCount_;
        break;
    case 39: // Right arrow
        if (DigitCount_ > 0)
            --DigitCount_;
        break;
    case 27: // Esc
        box_->clear();
        box_->setCursorPosition(0);
        DigitCount_ = 0;
        break;
    default:
        if (KeyCode >= 65 && KeyCode <= 90) // the letter keys
            emit Badkey();
        break;
    }
}

void numBox::txtBox_MouseUp(qint16 Button, qint16 Shift, float X, float Y)
{
    MouseSelection_ = box_->selectedText().isEmpty() ? qint16(0) : qint16(-1);
}

void numBox::confirm()
{
    // The host may delete the control in any event it is told of: after each, nothing of it is
    // touched once it is gone.
    const QPointer<numBox> alive(this);
    const double v = readNumber(box_->text());
    if (MinValue_ <= v && v <= MaxValue_) {
        Value_ = v;
        box_->setCursorPosition(int(box_->text().size()));
        emit propertyChanged(QStringLiteral("Value"));
        return;
    }
    dialogs::current().MsgBox(kEnteredOutOfRange.of(Language_), dialogs::vbOKOnly, kEnteredCaption.of(Language_));
    if (!alive)
        return;
    // The host sees the rejected text in BadRange; the box is emptied after it.
    emit BadRange();
    if (!alive)
        return;
    box_->clear();
    DigitCount_ = 0;
}

void numBox::txtBox_LostFocus()
{
    const QPointer<numBox> alive(this); // the confirmation's events may delete the control
    qint16 enter = 13;
    txtBox_KeyPress(enter);
    if (!alive)
        return;
    if (!isNumeric(box_->text())) {
        short WhatsWrong = NotNumeric;
        emit BadValue(WhatsWrong);
    }
}

} // namespace ostrel
