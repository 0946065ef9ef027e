/*
 * Builds a host window with one numBox followed by an OK button in a vertical layout. It installs
 * LoggedDialogs so that message boxes and the control's signals land in one shared log, each entry
 * stamped with "@" and the box's text at that moment. SetUp must run before typing, because the
 * host has to be shown and active before the box can hold the keyboard focus. type() turns a small
 * key script into real QTest key and mouse events on the inner QLineEdit. load() applies a bag and
 * then clears the log, so tests compare only what follows.
 */
#include "tests/ostrel/numbox_fixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

namespace ostreltest {

// Answers every box with vbOK, so the control carries on as if the user had pressed OK.
int LoggedDialogs::MsgBox(const QString& prompt, int buttonsAndIcon, const QString& title)
{
    // Strings first, then the int, which fills the remaining %3. Example: title "Ostrel", prompt
    // "Value out of range." and 0 give "box Ostrel|Value out of range.|0".
    log_(QStringLiteral("box %1|%2|%3").arg(title, prompt).arg(buttonsAndIcon));
    return dialogs::vbOK;
}

NumBoxTest::NumBoxTest()
{
    auto* layout = new QVBoxLayout(&host);
    // Created before the button, which puts the button after the box in the default tab order, so
    // Tab leaves the box for the button.
    box = new ostrel::numBox(&host);
    other = new QPushButton(QStringLiteral("OK"), &host);
    layout->addWidget(box);
    layout->addWidget(other);
    host.resize(200, 80);

    // text() is read when the entry is written, so each entry shows the box as it was at that
    // moment.
    auto logged = std::make_unique<LoggedDialogs>([this](const QString& entry) { log << entry + '@' + text(); });
    // A raw pointer is kept while dialogs::install takes the ownership.
    boxes = logged.get();
    dialogs::install(std::move(logged));
    auto note = [this](const QString& what) { log << what + '@' + text(); };
    // The host is the context object, so these connections go when the host does. The log,
    // declared first, is still alive then.
    QObject::connect(box, &ostrel::numBox::Badkey, &host, [note] { note(QStringLiteral("Badkey")); });
    QObject::connect(box, &ostrel::numBox::BadRange, &host, [note] { note(QStringLiteral("BadRange")); });
    QObject::connect(box, &ostrel::numBox::BadValue, &host,
                     [note](short whatsWrong) { note(QStringLiteral("BadValue %1").arg(whatsWrong)); });
    QObject::connect(box, &ostrel::numBox::propertyChanged, &host,
                     [note](const QString& name) { note(QStringLiteral("changed ") + name); });
}

void NumBoxTest::SetUp()
{
    host.show();
    host.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
    // The assertion that follows requires the focus to land in the inner line edit, not on the
    // numBox itself.
    box->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(box->txtBox()->hasFocus());
}

void NumBoxTest::type(const QString& keys)
{
    QLineEdit* edit = box->txtBox();
    for (qsizetype i = 0; i < keys.size(); ++i) {
        if (keys[i] != QLatin1Char('{')) {
            // Plain characters go as single Latin-1 key clicks, so scripts use ASCII only.
            QTest::keyClick(edit, keys[i].toLatin1());
            continue;
        }
        // The next '}' from here. Without one, indexOf gives -1 and the ASSERT ends type().
        const qsizetype close = keys.indexOf(QLatin1Char('}'), i);
        ASSERT_GT(close, i) << "unclosed key name in " << keys.toStdString();
        const QString name = keys.mid(i + 1, close - i - 1);
        // The for loop's ++i then steps past the '}'.
        i = close;
        static const QMap<QString, Qt::Key> named{
            {"Enter", Qt::Key_Return}, {"Tab", Qt::Key_Tab},   {"Esc", Qt::Key_Escape}, {"Del", Qt::Key_Delete},
            {"BS", Qt::Key_Backspace}, {"Left", Qt::Key_Left}, {"Right", Qt::Key_Right}, {"Home", Qt::Key_Home},
            {"End", Qt::Key_End},
        };
        if (named.contains(name)) {
            QTest::keyClick(edit, named[name]);
        } else if (name.size() == 2 && name[0] == QLatin1Char('^')) {
            // Key_A to Key_Z are consecutive, so "^C" gives Key_A + 2 = Key_C. The letter must be
            // upper case.
            QTest::keyClick(edit, Qt::Key(Qt::Key_A + (name[1].toLatin1() - 'A')), Qt::ControlModifier);
        } else if (name == QLatin1String("DblClick")) {
            // Inside the text, past the frame and margin.
            const int x = 4 + QFontMetrics(edit->font()).horizontalAdvance(edit->text().left(edit->text().size() / 2));
            // x is 4 plus the width of the first half of the text. For "5678", that is the width
            // of "56", which lands mid-word.
            const QPoint at(x, edit->height() / 2);
            // What a double click delivers: press, release, double click, release.
            QTest::mouseClick(edit, Qt::LeftButton, {}, at);
            QTest::mouseDClick(edit, Qt::LeftButton, {}, at);
            QTest::mouseRelease(edit, Qt::LeftButton, {}, at);
        } else if (name == QLatin1String("Click")) {
            // Three pixels in from the right edge, which puts the caret after the last character.
            QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(edit->width() - 3, edit->height() / 2));
        } else {
            FAIL() << "unknown key name " << name.toStdString();
        }
    }
}

void NumBoxTest::load(const QString& bagText)
{
    // setPropertyBag may notify the host, and clearing the log keeps those notifications out of
    // what a test compares.
    box->setPropertyBag(bagText);
    log.clear();
}

QString NumBoxTest::text() const
{
    return box->txtBox()->text();
}

int NumBoxTest::caret() const
{
    return box->txtBox()->cursorPosition();
}

} // namespace ostreltest
