// Typing into the box, confirming with Enter and leaving it: real key and mouse events to the
// shown control, against its text, Value, digit count, caret and what its host is told.
#include "tests/ostrel/numbox_fixture.h"
#include "platform/dialogs/qtdialogs.h"
#include "tests/ostrel/realboxes.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QMenu>
#include <QMimeData>
#include <QLineEdit>
#include <QTest>

using ostreltest::NumBoxTest;

namespace {

// The message-box entry the fixture's LoggedDialogs writes for the Italian range refusal: "box ",
// then title|prompt|buttons. The cases append "@" and the text the box held when the message came.
const QString kItalianRangeBox = QStringLiteral(
    "box Errore valore inserito.|Il valore inserito è esterno al range prefissato.|0");
// The same refusal once a bag with Language=1 has switched the control to English.
const QString kEnglishRangeBox = QStringLiteral("box Error inserted value.|Value out of range.|0");

// One row of the table. The named fields are compared after the keys have gone in.
struct KeyCase {
    std::string name;
    QString bag;     // loaded first; empty: a new control (range -1000..1000, Italian)
    QString initial; // put into the box without keys (a paste); null: as loaded
    QString keys;
    QString text;
    // Compared exactly with EXPECT_EQ on doubles. For example, 2.51 must parse to the same double
    // as the literal 2.51.
    double value;
    // DigitCount() after the keys. It is capped by MaxDigits, which is 4 for the default range
    // -1000..1000.
    int digitCount;
    int caret; // -1: not looked at
    // Every host log entry after setup, in order, each ending in "@" and the text at that moment.
    QStringList log;
    // Made the default QLocale before loading and typing, so the control sees it through
    // QLocale().
    const char* locale = "en_US";
};

// Lets gtest print a failing case by its name instead of dumping the struct's bytes.
void PrintTo(const KeyCase& c, std::ostream* os)
{
    *os << c.name;
}

// Rows read: name, bag, initial, keys, text, value, digitCount, caret, log and the optional
// locale. Traced example, FifthDigitSwallowedSilently: the empty initial clears the "0". The cap
// of 4 then keeps "5678" of "56789", leaving count 4 and caret 4, with no Badkey.
std::vector<KeyCase> keyCases()
{
    // The text is unchanged by every Ctrl key, so each expected Badkey entry reads "@12".
    const QString fourBadkeys = QStringLiteral("Badkey@12");
    // Bag text uses one Name=value entry per line, split at '\n' by PropertyBag::fromText.
    const QString range100 = QStringLiteral("MinValue=-100\nMaxValue=100");
    // Values here are what Value() holds afterwards, not the text. Example: "5678{Enter}" is
    // refused, the box is emptied and Value stays 0. In contrast, "1000{Enter}" sets 1000. In the
    // "LoneMinus" and "LonePoint" rows, Enter confirms the text as 0 with a "changed Value" entry.
    return {
        // Digits, signs, points
        {"FifthDigitSwallowedSilently", "", "", "56789", "5678", 0, 4, 4, {}},
        {"MinusTogglesTheSign", "", "", "-5--", "-5", 0, 1, 2, {}},
        {"MinusOnZeroStartsANegative", "", "0", "-", "-", 0, 0, 1, {}},
        {"MinusInsideTheTextEmptiesIt", "", "5-3", "-", "", 0, 0, 0, {}},
        {"SecondPointRefusedCaretToEnd", "", "1.5", "{Home}.", "1.5", 0, 0, 3, {"Badkey@1.5"}},
        {"BackspaceLowersTheCount", "", "", "12{BS}", "1", 0, 1, 1, {}},
        {"RightArrowLowersTheCountNotBelowZero", "", "", "12{Left}{Right}{Right}{Right}", "12", 0, 0, 2, {}},
        {"EscEmptiesTheBox", "", "", "12{Esc}", "", 0, 0, 0, {}},
        {"LowerCaseLetterBadkeyOnceOnRelease", "", "", "12a", "12", 0, 2, 2, {"Badkey@12"}},
        {"UpperCaseLetterBadkeyTwice", "", "", "12A", "12", 0, 2, 2, {"Badkey@12", "Badkey@12"}},
        {"ApostropheCountsAsTheRightArrow", "", "", "12'", "12", 0, 1, 2, {}},
        {"CommaTypesTheDecimalSeparator", "", "", "12,5", "12,5", 0, 3, 4, {}},
        {"CtrlKeysNeitherCopyCutPasteNorUndo", "", "", "12{^C}{^X}{^V}{^Z}", "12", 0, 1, 2,
         {fourBadkeys, fourBadkeys, fourBadkeys, fourBadkeys}},
        {"CtrlCOnAMouseSelectionCountsTheNumber", "", "", "12{DblClick}{^C}{^V}", "12", 0, 3, -1,
         {fourBadkeys, fourBadkeys}},
        // A mouse selection lifts the cap, and a count above it stays lifted
        {"MouseSelectionLiftsTheCap", "", "", "5678{DblClick}{End}91{Click}2", "5678912", 0, 7, 7, {}},
        {"DeleteOnAMouseSelectionCountsTheWholeNumber", "", "12.5", "{DblClick}{End}{Del}", "12.5", 0, 3, 4, {}},
        {"DeleteOnANumberAbove16Bits", "", "99999", "{DblClick}{End}{Del}", "99999", 0, 6, 5, {}},
        {"DeleteOnANumberBelow16Bits", "", "-40000", "{DblClick}{End}{Del}", "-40000", 0, 6, 6, {}},
        // Enter
        {"EnterOutOfRangeItalian", "", "", "5678{Enter}", "", 0, 0, 0, {kItalianRangeBox + "@5678", "BadRange@5678"}},
        {"EnterOutOfRangeEnglish", "Language=1", "", "5678{Enter}", "", 0, 0, 0,
         {kEnglishRangeBox + "@5678", "BadRange@5678"}},
        {"EnterAcceptsTheHighestValue", "", "", "1000{Enter}", "1000", 1000, 4, 4, {"changed Value@1000"}},
        {"EnterAcceptsTheLowestValue", "", "", "-1000{Enter}", "-1000", -1000, 4, 5, {"changed Value@-1000"}},
        {"LoneMinusConfirmsZero", "Value=7", "", "-{Enter}", "-", 0, 0, 1, {"changed Value@-"}},
        {"LonePointConfirmsZero", "Value=7", "", ".{Enter}", ".", 0, 0, 1, {"changed Value@."}},
        {"PastedExponentIsNotRead", "", "1e3", "{Enter}", "1e3", 1, 0, 3, {"changed Value@1e3"}},
        // Leaving the box
        {"EnterOnEmptyThenLeaving", "Value=7", "", "{Enter}{Tab}", "", 0, 0, 0,
         {"changed Value@", "changed Value@", "BadValue 2@"}},
        {"LeavingWith5000", "", "", "5000{Tab}", "", 0, 0, 0,
         {kItalianRangeBox + "@5000", "BadRange@5000", "BadValue 2@"}},
        {"LeavingWithAGoodNumber", "", "", "-12.5{Tab}", "-12.5", -12.5, 3, 5, {"changed Value@-12.5"}},
        {"LeavingWithAPastedExponent", "", "1e3", "{Tab}", "1e3", 1, 0, 3, {"changed Value@1e3", "BadValue 2@1e3"}},
        {"PastedCommaNumberConfirmedWholeItalian", "", "-2,5", "{Tab}", "-2,5", -2.5, 0, 4,
         {"changed Value@-2,5"}, "it_IT"},
        {"PastedCommaNumberConfirmedWholeEnglish", "", "-2,5", "{Tab}", "-2,5", -2.5, 0, 4,
         {"changed Value@-2,5"}, "en_US"},
        // The comma, which the decimal key of a comma locale's keyboard types, is the decimal
        // separator wherever the point is; a second separator of either kind is refused.
        {"CommaDecimalItalian", range100, "", "2,5{Enter}", "2,5", 2.5, 2, 3, {"changed Value@2,5"}, "it_IT"},
        {"CommaBelowOneItalian", range100, "", "0,5{Enter}", "0,5", 0.5, 2, 3, {"changed Value@0,5"}, "it_IT"},
        {"CommaDecimalEnglish", range100, "", "2,5{Enter}", "2,5", 2.5, 2, 3, {"changed Value@2,5"}, "en_US"},
        {"SecondCommaRefusedCaretToEndItalian", range100, "", "2,5{Home},1{Enter}", "2,51", 2.51, 3, 4,
         {"Badkey@2,5", "changed Value@2,51"}, "it_IT"},
        {"CommaAfterAPointRefusedItalian", range100, "", "2.5{Home},1{Enter}", "2.51", 2.51, 3, 4,
         {"Badkey@2.5", "changed Value@2.51"}, "it_IT"},
        {"PointAfterACommaRefusedItalian", range100, "", "2,5{Home}.1{Enter}", "2,51", 2.51, 3, 4,
         {"Badkey@2,5", "changed Value@2,51"}, "it_IT"},
        // Ranges with decimals and negatives
        {"Range0To100AllowsThreeDigits", "MinValue=0\nMaxValue=100", "", "1234", "123", 0, 3, 3, {}},
        {"RangeMinus5To5AllowsOneDigit", "MinValue=-5\nMaxValue=5", "", "-55", "-5", 0, 1, 2, {}},
        {"Range0To99Point5AllowsFourDigits", "MinValue=0\nMaxValue=99.5", "", "1234{Enter}", "", 0, 0, 0,
         {kItalianRangeBox + "@1234", "BadRange@1234"}},
        {"Range0To99Point5AcceptsItsTop", "MinValue=0\nMaxValue=99.5", "", "99.5{Enter}", "99.5", 99.5, 3, 4,
         {"changed Value@99.5"}},
        {"NegativeDecimalShownAndConfirmedItalian", "MinValue=-5\nMaxValue=5\nValue=-2.5", QString(), "{Enter}",
         "-2.5", -2.5, 0, 4, {"changed Value@-2.5"}, "it_IT"},
        {"NegativeDecimalShownAndConfirmedEnglish", "MinValue=-5\nMaxValue=5\nValue=-2.5", QString(), "{Enter}",
         "-2.5", -2.5, 0, 4, {"changed Value@-2.5"}, "en_US"},
    };
}

// Keeps the default locale of the process across cases, since each row sets its own with
// QLocale::setDefault.
class KeySequences : public NumBoxTest, public ::testing::WithParamInterface<KeyCase> {
protected:
    // QLocale() copies the default in force when the fixture is built, which is before the test
    // body changes it.
    KeySequences() : previousLocale_(QLocale()) {}
    // Restoring here stops an it_IT row from leaking into the tests that run after it in the same
    // process.
    ~KeySequences() override { QLocale::setDefault(previousLocale_); }

private:
    QLocale previousLocale_;
};

TEST_P(KeySequences, GiveTextValueCountCaretAndEvents)
{
    const KeyCase& c = GetParam();
    // Set before load() and before typing, so a comma locale is in force both when the bag is read
    // and when keys arrive.
    QLocale::setDefault(QLocale(QString::fromLatin1(c.locale)));
    // A known clipboard text: a paste that slipped through would show as 999 in the box. The check
    // at the end shows that no copy or cut wrote to it.
    QGuiApplication::clipboard()->setText(QStringLiteral("999"));
    // An empty bag keeps the constructor's defaults. load() also clears the log.
    if (!c.bag.isEmpty())
        load(c.bag);
    // A null QString keeps the loaded text. An empty but non-null "" empties the box through
    // setText, which no key filter sees.
    if (!c.initial.isNull())
        box->txtBox()->setText(c.initial);
    // setText may already have told the host something, so only what the keys cause is compared.
    log.clear();

    type(c.keys);

    EXPECT_EQ(text(), c.text);
    EXPECT_EQ(box->Value(), c.value);
    EXPECT_EQ(box->DigitCount(), c.digitCount);
    // Rows that end on a double click give -1, and the caret is not compared there.
    if (c.caret >= 0) {
        EXPECT_EQ(caret(), c.caret);
    }
    EXPECT_EQ(log, c.log);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("999"));
    EXPECT_TRUE(boxes->unexpected().empty());
}

// Each case's name becomes the test name, so names must be unique and consist of letters and
// digits only.
INSTANTIATE_TEST_SUITE_P(NumBox, KeySequences, ::testing::ValuesIn(keyCases()),
                         [](const auto& info) { return info.param.name; });

// ---------------------------------------------------------------------------------------------
// Text that comes without a key: the menu's paste, Shift+Insert, a drop. None gets past the filter.

struct PasteCase {
    std::string name;
    // Delivers text to the line edit by some route other than a typed key.
    std::function<void(QLineEdit*)> paste;
};

void PrintTo(const PasteCase& c, std::ostream* os)
{
    *os << c.name;
}

// The box's context menu as the user opens it with the right button.
QMenu* openContextMenu(QLineEdit* edit)
{
    // A mouse-reason context-menu event at (5,5), sent the way a right click would reach the edit.
    QContextMenuEvent open(QContextMenuEvent::Mouse, QPoint(5, 5), edit->mapToGlobal(QPoint(5, 5)));
    // sendEvent is synchronous. The menu the edit pops up is then the active popup widget.
    QApplication::sendEvent(edit, &open);
    // Gives null when nothing popped up or the popup is not a QMenu. Callers assert on that.
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

// The entry of the standard menu with Qt's own text.
QAction* menuAction(QMenu* menu, const char* text)
{
    // Entries carry a shortcut after a tab, so only the part before it is compared. The label goes
    // through the "QLineEdit" translation context, so the match also holds in a translated build.
    for (QAction* a : menu->actions())
        if (a->text().section(QLatin1Char('\t'), 0, 0) == QCoreApplication::translate("QLineEdit", text))
            return a;
    // Null when no entry carries that label.
    return nullptr;
}

std::vector<PasteCase> pasteCases()
{
    return {
        {"ContextMenuPaste",
         [](QLineEdit* edit) {
             QMenu* menu = openContextMenu(edit);
             // An ASSERT inside the lambda returns from the lambda only. The test then still
             // checks that the text is "12".
             ASSERT_NE(menu, nullptr);
             QAction* paste = menuAction(menu, "&Paste");
             ASSERT_NE(paste, nullptr);
             // The filter leaves Paste and Cut disabled in the standard menu, while Copy keeps its
             // entry.
             EXPECT_FALSE(paste->isEnabled());
             EXPECT_FALSE(menuAction(menu, "Cu&t")->isEnabled());
             EXPECT_NE(menuAction(menu, "&Copy"), nullptr) << "copying stays";
             // Triggered even though disabled, to show that nothing reaches the text this way
             // either.
             paste->trigger();
             // Closed so that no popup stays open into the next test.
             menu->close();
         }},
        {"ShiftInsert", [](QLineEdit* edit) { QTest::keyClick(edit, Qt::Key_Insert, Qt::ShiftModifier); }},
        {"DropOfText",
         [](QLineEdit* edit) {
             QMimeData data;
             data.setText(QStringLiteral("999"));
             const QPointF at(5, 5);
             // QDragEnterEvent takes an integer point, while the QDropEvent below takes the
             // QPointF.
             QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
             QApplication::sendEvent(edit, &enter);
             // The edit must refuse the drag on entry.
             EXPECT_FALSE(enter.isAccepted());
             // The drop is sent anyway, as if a drag had been accepted, and the text must still be
             // "12" afterwards.
             QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
             QApplication::sendEvent(edit, &drop);
             EXPECT_FALSE(edit->acceptDrops());
         }},
    };
}

class PastingIntoTheBox : public NumBoxTest, public ::testing::WithParamInterface<PasteCase> {};

TEST_P(PastingIntoTheBox, LeavesTextCountAndValueAlone)
{
    QGuiApplication::clipboard()->setText(QStringLiteral("999"));
    // Esc empties the "0", so "12" leaves a count of 2. The paste route runs after that.
    type(QStringLiteral("{Esc}12"));
    log.clear();

    GetParam().paste(box->txtBox());

    EXPECT_EQ(text(), QStringLiteral("12"));
    EXPECT_EQ(box->DigitCount(), 2);
    // Enter confirms 12, which shows the paste changed neither the text nor the value about to be
    // confirmed.
    type(QStringLiteral("{Enter}"));
    EXPECT_EQ(box->Value(), 12);
}

INSTANTIATE_TEST_SUITE_P(NumBox, PastingIntoTheBox, ::testing::ValuesIn(pasteCases()),
                         [](const auto& info) { return info.param.name; });

// ---------------------------------------------------------------------------------------------
// Focus

class LeavingTheBox : public NumBoxTest {
protected:
    // Types with the real Qt boxes installed, each closed with OK, then makes the host window
    // active again (the test platform leaves none active when a box closes) and gives a box
    // that would open again time to open. Returns the boxes shown.
    QStringList typeAnsweringRealBoxes(const QString& keys)
    {
        // Replaces the fixture's LoggedDialogs for the rest of the test, so message boxes no
        // longer enter the log. Only the control's own events do.
        dialogs::install(std::make_unique<dialogs::QtDialogs>());
        ostreltest::RealBoxes boxes;
        type(keys);
        host.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&host));
        QTest::qWait(50);
        // Copied out before RealBoxes goes out of scope with this call.
        return boxes.shown;
    }
};

TEST_F(LeavingTheBox, OutOfRangeShowsOneRealBoxAndTheFocusMovesOn)
{
    // Esc empties the box, 5000 is above the default top of 1000, and Tab leaves.
    const QStringList shown = typeAnsweringRealBoxes(QStringLiteral("{Esc}5000{Tab}"));

    EXPECT_EQ(shown, QStringList{"Errore valore inserito.|Il valore inserito è esterno al range prefissato.|0"});
    // No "box" entry, because the real dialogs log nothing. BadValue 2 already sees an empty text,
    // since the refusal emptied the box before it.
    EXPECT_EQ(log, (QStringList{"BadRange@5000", "BadValue 2@"}));
    EXPECT_TRUE(other->hasFocus());
    EXPECT_EQ(text(), QString());
}

TEST_F(LeavingTheBox, TheControlsOwnBoxIsNoFocusLoss)
{
    // Enter's own message box takes the focus and gives it back when it closes. That return must
    // not count as leaving, so no BadValue follows.
    const QStringList shown = typeAnsweringRealBoxes(QStringLiteral("{Esc}5000{Enter}"));

    EXPECT_EQ(shown.size(), 1);
    EXPECT_EQ(log, QStringList{"BadRange@5000"});
    EXPECT_TRUE(box->txtBox()->hasFocus());
    EXPECT_EQ(text(), QString());
}

TEST_F(LeavingTheBox, SwitchingToAnotherWindowIsNoFocusLoss)
{
    // Unconfirmed typing that would be refused is left in the box while another window takes the
    // activation.
    type(QStringLiteral("{Esc}5000"));
    QWidget elsewhere;
    elsewhere.resize(100, 50);
    elsewhere.show();
    elsewhere.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&elsewhere));
    elsewhere.close();
    host.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host));

    EXPECT_TRUE(log.isEmpty());
    EXPECT_EQ(text(), QStringLiteral("5000"));
    EXPECT_TRUE(box->txtBox()->hasFocus());
    type(QStringLiteral("{Enter}"));
    // The text survived the window switch, so Enter still checks 5000 and refuses it.
    EXPECT_EQ(log, (QStringList{kItalianRangeBox + "@5000", "BadRange@5000"}));
}

TEST_F(LeavingTheBox, ClosingAPageWhileTypingIsNoFocusLoss)
{
    // A second control on a page inside the host. Its signals go to the local list, not to the
    // fixture's log.
    auto* page = new QWidget(&host);
    auto* inner = new ostrel::numBox(page);
    page->show();
    // Moving the focus to the page's box confirms the fixture's box, which is why the log is
    // cleared below.
    inner->setFocus();
    ASSERT_TRUE(inner->txtBox()->hasFocus());
    QStringList events;
    QObject::connect(inner, &ostrel::numBox::BadRange, [&] { events << QStringLiteral("BadRange"); });
    QObject::connect(inner, &ostrel::numBox::BadValue, [&] { events << QStringLiteral("BadValue"); });
    QTest::keyClicks(inner->txtBox(), QStringLiteral("5000"));
    log.clear(); // the host's own box confirmed when the focus went to the page
    // Destroys the inner control with its page while it holds the focus and "5000".
    delete page;
    EXPECT_TRUE(events.isEmpty());
    EXPECT_EQ(log, QStringList());
}

TEST_F(LeavingTheBox, ClickingAnotherControlConfirms)
{
    type(QStringLiteral("{Esc}250"));
    // A real mouse click on the button takes the focus, and that loss confirms 250.
    QTest::mouseClick(other, Qt::LeftButton);
    EXPECT_TRUE(other->hasFocus());
    EXPECT_EQ(box->Value(), 250);
    EXPECT_EQ(log, QStringList{"changed Value@250"});
}

} // namespace
