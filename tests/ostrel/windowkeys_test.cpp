// Keys as the window system delivers them to the shown control (queued on its window, through
// Qt's shortcut handling), with the text a real keyboard gives them; and a host that deletes
// the control from one of its events.
#include "tests/ostrel/numbox_fixture.h"
#include "tests/support/windowinput.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QMap>
#include <QPointer>
#include <QShortcut>
#include <functional>
#include <optional>

using ostreltest::NumBoxTest;

namespace {

class WindowKeys : public NumBoxTest {
protected:
    void SetUp() override
    {
        NumBoxTest::SetUp();
        input.emplace(host);
    }

    // Characters as typed; {Alt+x} the character x with Alt held (the text X gives it: Alt+A
    // types "a"); {U+hhhh} a character by its code point, one or two UTF-16 units; and {Enter}
    // {Tab} {Esc} {Del} {BS} {Left} {Right} {Home} {End}. Then the queued keys are delivered.
    void keys(const QString& keys)
    {
        for (qsizetype i = 0; i < keys.size(); ++i) {
            if (keys[i] != QLatin1Char('{')) {
                input->key(keyOf(keys[i]), Qt::NoModifier, QString(keys[i]));
                continue;
            }
            const qsizetype close = keys.indexOf(QLatin1Char('}'), i);
            ASSERT_GT(close, i) << "unclosed key name in " << keys.toStdString();
            const QString name = keys.mid(i + 1, close - i - 1);
            i = close;
            struct Named {
                Qt::Key key;
                const char* text;
            };
            static const QMap<QString, Named> named{
                {"Enter", {Qt::Key_Return, "\r"}}, {"Tab", {Qt::Key_Tab, "\t"}},     {"Esc", {Qt::Key_Escape, "\x1b"}},
                {"Del", {Qt::Key_Delete, "\x7f"}}, {"BS", {Qt::Key_Backspace, "\b"}}, {"Left", {Qt::Key_Left, ""}},
                {"Right", {Qt::Key_Right, ""}},    {"Home", {Qt::Key_Home, ""}},      {"End", {Qt::Key_End, ""}},
            };
            if (named.contains(name)) {
                input->key(named[name].key, Qt::NoModifier, QString::fromLatin1(named[name].text));
            } else if (name.size() == 5 && name.startsWith(QLatin1String("Alt+"))) {
                input->key(keyOf(name[4]), Qt::AltModifier, name.mid(4));
            } else if (name.startsWith(QLatin1String("U+"))) {
                bool ok = false;
                const char32_t code = name.mid(2).toUInt(&ok, 16);
                ASSERT_TRUE(ok) << name.toStdString();
                input->key(int(Qt::Key_unknown), Qt::NoModifier, QString::fromUcs4(&code, 1));
            } else {
                FAIL() << "unknown key name " << name.toStdString();
            }
        }
        settle();
    }

    static int keyOf(QChar c)
    {
        switch (c.unicode()) {
        case '-': return Qt::Key_Minus;
        case '.': return Qt::Key_Period;
        default: return c.toUpper().unicode(); // digits and letters: Qt's key is the character
        }
    }

    // Queued input goes to the windows now, and whatever it posted runs.
    static void settle()
    {
        QWindowSystemInterface::flushWindowSystemEvents();
        QCoreApplication::processEvents();
    }

    std::optional<testsupport::WindowInput> input;
};

// ---------------------------------------------------------------------------------------------
// The key filter: nothing it does not let through gets into the box, with any modifier.

struct WindowKeyCase {
    std::string name;
    QString keys; // after {Esc}12
    QString text;
    int digitCount;
    QStringList log;
};

void PrintTo(const WindowKeyCase& c, std::ostream* os)
{
    *os << c.name;
}

std::vector<WindowKeyCase> windowKeyCases()
{
    return {
        // Alt with a letter, a digit, the minus and the point types nothing; the letter's key
        // still says Badkey when it goes up.
        {"AltLetter", "{Alt+a}", "12", 2, {"Badkey@12"}},
        {"AltDigit", "{Alt+5}", "12", 2, {}},
        {"AltMinus", "{Alt+-}", "12", 2, {}},
        {"AltPointTwice", "{Alt+.}{Alt+.}", "12", 2, {}},
        {"AltDigitsPastTheCap", "34{Alt+9}{Alt+9}{Alt+9}{Alt+9}{Alt+9}{Alt+9}", "1234", 4, {}},
        // Characters of two UTF-16 units
        {"MathematicalDigitNine", "{U+1D7D7}", "12", 2, {}},
        {"Emoji", "{U+1F600}", "12", 2, {}},
        // After them the box types and confirms as before.
        {"AltKeysThenEnter", "{Alt+a}{Alt+5}{Alt+-}{Alt+.}{Alt+.}{U+1D7D7}3{Enter}", "123", 3,
         {"Badkey@12", "changed Value@123"}},
        // Editing keys keep editing, whatever text the keyboard gives them.
        {"EditingKeys", "3{Home}{Del}{End}{BS}{Left}4", "42", 2, {}},
    };
}

class WindowKeyFilter : public WindowKeys, public ::testing::WithParamInterface<WindowKeyCase> {};

TEST_P(WindowKeyFilter, LetsNoOtherTextIntoTheBox)
{
    const WindowKeyCase& c = GetParam();
    keys(QStringLiteral("{Esc}12"));
    ASSERT_EQ(text(), QStringLiteral("12"));
    log.clear();

    keys(c.keys);

    EXPECT_EQ(text(), c.text);
    EXPECT_EQ(box->DigitCount(), c.digitCount);
    EXPECT_EQ(log, c.log);
    EXPECT_TRUE(boxes->unexpected().empty());
}

INSTANTIATE_TEST_SUITE_P(NumBox, WindowKeyFilter, ::testing::ValuesIn(windowKeyCases()),
                         [](const auto& info) { return info.param.name; });

TEST_F(WindowKeys, HostAltShortcutsStillFire)
{
    keys(QStringLiteral("{Esc}12"));
    int fired = 0;
    QShortcut letter(QKeySequence(Qt::ALT | Qt::Key_A), &host);
    QShortcut digit(QKeySequence(Qt::ALT | Qt::Key_5), &host);
    QObject::connect(&letter, &QShortcut::activated, [&] { ++fired; });
    QObject::connect(&digit, &QShortcut::activated, [&] { ++fired; });

    keys(QStringLiteral("{Alt+a}{Alt+5}"));

    EXPECT_EQ(fired, 2);
    EXPECT_EQ(text(), QStringLiteral("12"));
    EXPECT_EQ(box->DigitCount(), 2);
}

// ---------------------------------------------------------------------------------------------
// A host that deletes the control in one of its events: the control touches nothing of itself
// afterwards, and the events before it came as ever.

struct HostDeletionCase {
    std::string name;
    const char* event; // the signal whose handler deletes the control
    QString keys;      // typed after {Esc}; null: the host calls the control instead
    std::function<void(ostrel::numBox&)> call;
    QStringList log; // what the host saw, the control's going included
};

void PrintTo(const HostDeletionCase& c, std::ostream* os)
{
    *os << c.name;
}

std::vector<HostDeletionCase> hostDeletionCases()
{
    const QString rangeBox =
        QStringLiteral("box Errore valore inserito.|Il valore inserito è esterno al range prefissato.|0");
    return {
        {"BadRangeOnEnter", "BadRange", "5678{Enter}", {}, {rangeBox + "@5678", "BadRange@5678", "gone"}},
        {"BadRangeOnLeaving", "BadRange", "5000{Tab}", {}, {rangeBox + "@5000", "BadRange@5000", "gone"}},
        {"BadkeyOnASecondPoint", "Badkey", "1.5.", {}, {"Badkey@1.5", "gone"}},
        {"BadkeyOnAnUpperCaseLetter", "Badkey", "1A", {}, {"Badkey@1", "gone"}},
        {"BadkeyOnALetterKeyGoingUp", "Badkey", "1a", {}, {"Badkey@1", "gone"}},
        {"ValueChangedOnEnter", "propertyChanged", "12{Enter}", {}, {"changed Value@12", "gone"}},
        {"ValueChangedOnLeaving", "propertyChanged", "12{Tab}", {}, {"changed Value@12", "gone"}},
        {"BadValueOnLeaving", "BadValue", "{Tab}", {}, {"changed Value@", "BadValue 2@", "gone"}},
        {"ValueSetByTheHost", "propertyChanged", QString(), [](ostrel::numBox& b) { b.setValue(5); },
         {"changed Value@", "gone"}},
        {"FontLoadedFromTheBag", "propertyChanged", QString(),
         [](ostrel::numBox& b) {
             b.setPropertyBag(QStringLiteral("TextFont=DejaVu Sans,12,-1,5,400,0,0,0,0,0\nValue=7"));
         },
         {"changed TextFont@", "gone"}},
    };
}

class HostDeletesTheControl : public WindowKeys, public ::testing::WithParamInterface<HostDeletionCase> {};

TEST_P(HostDeletesTheControl, InItsEvent)
{
    const HostDeletionCase& c = GetParam();
    keys(QStringLiteral("{Esc}"));
    log.clear();
    const QPointer<ostrel::numBox> alive(box);
    // After the fixture's own note of the event, which reads the box's text.
    auto deleteIt = [this, alive] {
        if (alive) {
            delete alive.data();
            log << QStringLiteral("gone");
        }
    };
    const QByteArray event = c.event;
    if (event == "BadRange")
        QObject::connect(box, &ostrel::numBox::BadRange, &host, deleteIt);
    else if (event == "Badkey")
        QObject::connect(box, &ostrel::numBox::Badkey, &host, deleteIt);
    else if (event == "BadValue")
        QObject::connect(box, &ostrel::numBox::BadValue, &host, deleteIt);
    else
        QObject::connect(box, &ostrel::numBox::propertyChanged, &host, deleteIt);

    if (c.keys.isNull())
        c.call(*box);
    else
        keys(c.keys);

    EXPECT_TRUE(alive.isNull());
    EXPECT_EQ(log, c.log);
    // The host's window goes on taking the focus and keys.
    other->setFocus(Qt::OtherFocusReason);
    EXPECT_TRUE(other->hasFocus());
    keys(QStringLiteral("12{Enter}"));
}

INSTANTIATE_TEST_SUITE_P(NumBox, HostDeletesTheControl, ::testing::ValuesIn(hostDeletionCases()),
                         [](const auto& info) { return info.param.name; });

} // namespace
