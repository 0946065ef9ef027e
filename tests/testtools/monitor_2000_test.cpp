// The QKR303 monitor over its simulated controller paced at 19200 bit/s: what its commands write.
// What the RCQ900 and QKR303 windows show of the registers stands in the KR470's display table.
#include "testtools/frame/lamp.h"
#include "tests/testtools/simfixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace testtoolstest {
namespace {

using testtools::colours::kLampBright;

// ---- QKR303 commands ------------------------------------------------------------------------

using Qkr303 = OnQkr303;

// One answer typed into the AQ1 entry dialog, and what should follow from it: an empty `answer`
// stands for Cancel, `shown` is the box's text after the dialog, and `beeps` counts the refusals.
struct Qkr303EntryCase {
    const char* name;
    std::optional<QString> answer;
    QString shown;
    int beeps;
    bool written; // the next cycle writes AQ1
};

// Lets gtest print a case by its name alone when it reports a failure.
void PrintTo(const Qkr303EntryCase& c, std::ostream* os)
{
    *os << c.name;
}

// Adds the entry cases as parameters to the fixture, which runs against a controller simulated as
// a QKR303.
class Qkr303Entry : public OnQkr303, public ::testing::WithParamInterface<Qkr303EntryCase> {};

TEST_P(Qkr303Entry, TakesHundredthsFrom0To5Volt)
{
    const Qkr303EntryCase& c = GetParam();
    FormMain& form = start();
    // After one cycle the box holds the controller's reading, so `shown` for a refused entry is
    // the value that was already there.
    ASSERT_TRUE(form.InviaStringaIO()); // the box shows the controller's 0.00
    // Clearing the log makes `writesTo(2011)` count only what this entry causes.
    sim().clearLog();
    scripted->answerInput(c.answer);
    form.TextDac1_Click();
    EXPECT_EQ(form.TextDac[0]->text(), c.shown);
    EXPECT_EQ(scripted->beeps(), c.beeps);
    // The entry itself only records the value; the write goes out in this cycle.
    ASSERT_TRUE(form.InviaStringaIO());
    // Every answer but Cancel leads to a write, refused ones included, since a refusal still marks
    // the output for rewriting.
    EXPECT_EQ(!writesTo(2011).empty(), c.written);
    EXPECT_EQ(scripted->calls()[0].prompt, QStringLiteral("Input the AQ1 value between 0.00 to 5.00 Volt"));
    EXPECT_EQ(scripted->calls()[0].title, QStringLiteral("AQ1 0..5V output value"));
    // Accepted entries stop here; only refused ones go on to compare their write with the write
    // for a plain 0.
    if (c.beeps == 0)
        return;
    // A refused entry writes what the output had, as 0 typed plainly does, never a value read
    // out of the text.
    const std::vector<int16_t> written = writesTo(2011);
    // Clearing the log again means the comparison below sees only the write that follows the "0"
    // entry.
    sim().clearLog();
    scripted->answerInput(QStringLiteral("0"));
    form.TextDac1_Click();
    ASSERT_TRUE(form.InviaStringaIO());
    EXPECT_EQ(writesTo(2011), written);
}

INSTANTIATE_TEST_SUITE_P(Qkr303, Qkr303Entry,
                         ::testing::Values(Qkr303EntryCase{"comma", QStringLiteral("2,5"), "2.50", 0, true},
                                           Qkr303EntryCase{"whole", QStringLiteral("5"), "5.00", 0, true},
                                           Qkr303EntryCase{"third_decimal_cut", QStringLiteral("5.009"), "5.00", 0, true},
                                           Qkr303EntryCase{"above_five", QStringLiteral("5.01"), "0.00", 1, true},
                                           Qkr303EntryCase{"negative", QStringLiteral("-1"), "0.00", 1, true},
                                           Qkr303EntryCase{"minus_zero", QStringLiteral("-0"), "0.00", 0, true},
                                           Qkr303EntryCase{"letters", QStringLiteral("abc"), "0.00", 1, true},
                                           Qkr303EntryCase{"unit", QStringLiteral("5V"), "0.00", 1, true},
                                           Qkr303EntryCase{"exponent", QStringLiteral("1.5e1"), "0.00", 1, true},
                                           Qkr303EntryCase{"hexadecimal", QStringLiteral("&H1"), "0.00", 1, true},
                                           Qkr303EntryCase{"cancel", std::nullopt, "0.00", 0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// `kPort - 1` picks the port in the list, since the list starts at index 0. Cancelling the entry
// still leaves the link running.
TEST_F(Qkr303, CancelOnAStoppedWindowStartsTheLink)
{
    FormMain& form = load(QString());
    form.ComboCom->setCurrentIndex(kPort - 1);
    scripted->answerInput(std::nullopt);
    form.TextDac1_Click();
    EXPECT_TRUE(state().Communicating);
}

// With the decimal point off, values show as whole raw numbers. The maximum shows the OPEN marker,
// but the spread comes from the raw words: 32767 - 100 = 32667.
TEST_F(Qkr303, AnOpenInputAfterAValueMakesTheSpreadLargeWithoutMarkers)
{
    sim().setReg(2060, 100);
    FormMain& form = start();
    form.DecimalPoint[0]->setChecked(false);
    ASSERT_TRUE(form.InviaStringaIO());
    sim().setReg(2060, 32767);
    ASSERT_TRUE(form.InviaStringaIO());
    EXPECT_EQ(form.MaxValoreAN[0]->text(), QStringLiteral("OPEN"));
    EXPECT_EQ(form.MinValoreAN[0]->text(), QStringLiteral("100"));
    EXPECT_EQ(form.ScartoValoreAN[0]->text(), QStringLiteral("32667"));
}

// Between the points 1000 and 11000, 2.5 V of the 5 V range gives 1000 + 2.5/5 × 10000 = 6000.
TEST_F(Qkr303, TwoAndAHalfVoltBetweenPoints1000And11000Writes6000To2011)
{
    FormMain& form = start();
    ASSERT_TRUE(form.InviaStringaIO());
    scripted->answerInput(QStringLiteral("2.50"));
    form.TextDac1_Click();
    sim().clearLog();
    ASSERT_TRUE(form.InviaStringaIO());
    EXPECT_EQ(writesTo(2011), std::vector<int16_t>{6000});
    // Three single reads of the output's points, then the write.
    const std::vector<Req> sent = requests();
    // The search starts at the first single read of 2009, and the next line checks that four
    // requests follow it before they are compared.
    const auto zero = std::find(sent.begin(), sent.end(), rd(2009, 1));
    ASSERT_LE(zero + 4, sent.end());
    EXPECT_EQ(std::vector<Req>(zero, zero + 4), (std::vector<Req>{rd(2009, 1), rd(2010, 1), rd(2011, 1), wr(2011, 1)}));
}

// With Command1, the test mask is written once as 0. Ticking I16 then sets bit 15, which is 0x8000
// and so -32768 as a signed word. The test checks that the mask stays in 2008 and never spills
// into 2009, which keeps its 1000.
TEST_F(Qkr303, I16AloneWritesMinus32768To2008AndNothingTo2009)
{
    FormMain& form = start();
    ASSERT_TRUE(form.InviaStringaIO());
    form.Command1->click();
    form.ITest[15]->click();
    ASSERT_TRUE(form.InviaStringaIO());
    EXPECT_EQ(writesTo(2008), (std::vector<int16_t>{0, -32768}));
    EXPECT_TRUE(writesTo(2009).empty());
    EXPECT_EQ(sim().reg(2009), 1000);
}

// `read` is the command word the controller holds at the start, `testInputs` is the window's
// test-input state, and `written` is the word the first cycle should write back to 2000.
struct Qkr303CommandWordCase {
    const char* name;
    int16_t read;
    bool testInputs;
    int16_t written;
};

void PrintTo(const Qkr303CommandWordCase& c, std::ostream* os)
{
    *os << c.name;
}

class Qkr303CommandWord : public OnQkr303, public ::testing::WithParamInterface<Qkr303CommandWordCase> {};

// The window has to change only the 0x20 bit for test mode and set the 0x01 bit for run, keeping
// the controller's other bits.
TEST_P(Qkr303CommandWord, KeepsTheOtherBitsAndRunOn)
{
    const Qkr303CommandWordCase& c = GetParam();
    // The signed case value is stored as its 16-bit word, as the simulator's register expects.
    sim().setReg(2000, uint16_t(c.read));
    FormMain& form = start();
    // The state uses -1 for on and 0 for off.
    state().TestInputsEnabled = c.testInputs ? int16_t(-1) : int16_t(0);
    ASSERT_TRUE(form.InviaStringaIO());
    EXPECT_EQ(writesTo(2000), std::vector<int16_t>{c.written});
}

// 0x0021 with test mode off becomes 0x0001, because 0x20 is cleared and 0x01 kept. 0x0100 with
// test mode on becomes 0x0121, because 0x100 is kept and 0x20 and 0x01 are set.
INSTANTIATE_TEST_SUITE_P(Qkr303, Qkr303CommandWord,
                         ::testing::Values(Qkr303CommandWordCase{"test_mode_cleared", 0x0021, false, 0x0001},
                                           Qkr303CommandWordCase{"test_mode_set", 0x0100, true, 0x0121}),
                         [](const auto& info) { return std::string(info.param.name); });

// Register 2040 answers every access with exception 4. While that lasts, each cycle fails, and no
// type word goes out, because the window has no types read to write back.
TEST_F(Qkr303, AFailedFirstTypeReadIsReadAgainAndNoTypeIsWrittenBefore)
{
    sim().setReg(2042, 12);
    sim().changeFaults([](ctlsim::Faults& f) { f.registerExceptions[2040] = 4; });
    FormMain& form = start();
    EXPECT_FALSE(form.InviaStringaIO());
    EXPECT_FALSE(form.InviaStringaIO());
    EXPECT_TRUE(writesTo(2040).empty());
    sim().changeFaults([](ctlsim::Faults& f) { f.registerExceptions.clear(); });
    // Once the read succeeds, the list shows the controller's type 12 from 2042. That cycle still
    // writes nothing, and the four type words go out only in the cycle after.
    ASSERT_TRUE(form.InviaStringaIO());
    EXPECT_EQ(form.ComboAI[2]->currentText(), QStringLiteral("12 - PT100"));
    EXPECT_TRUE(writesTo(2040).empty());
    ASSERT_TRUE(form.InviaStringaIO());
    EXPECT_EQ(writesTo(2040), (std::vector<int16_t>{0, 0, 12, 0}));
}

// A type of -1 leaves its list with no entry chosen and is written back as -1, never as a type
// nobody chose. Typed text takes an entry only once complete and only when it names one, by
// code or caption; anything else gives the entry back, and no cycle writes "no type" for it.
// Enter adds nothing to the list.
TEST_F(Qkr303, MinusOneLeavesNoEntryAndTypedTextTakesOnlyTheEntryItNames)
{
    // 0xFFFF in 2043 is -1 for input 4's type, and input 2 starts at type 5.
    sim().setReg(2043, 0xFFFF);
    sim().setReg(2041, 5);
    FormMain& form = start();
    for (QComboBox* types : form.ComboAI)
        EXPECT_TRUE(types->isEditable());
    ASSERT_TRUE(form.InviaStringaIO());
    // The entry's index matches its type code, so -1 leaves the fourth list with no entry chosen
    // and no text.
    EXPECT_EQ(form.ComboAI[3]->currentIndex(), -1);
    EXPECT_EQ(form.ComboAI[3]->currentText(), QString());
    EXPECT_EQ(form.ComboAI[1]->currentText(), QStringLiteral("5 - TC-K"));
    ASSERT_TRUE(form.InviaStringaIO());
    EXPECT_EQ(writesTo(2040), (std::vector<int16_t>{0, 5, 0, -1}));

    struct Typing {
        const char* typed;
        int chosen; // the entry afterwards
    };
    QLineEdit* typed = form.ComboAI[1]->lineEdit();
    // Steps in order: "x" names nothing and keeps 5; "3" takes 3; "12 - pt100" matches the caption
    // ignoring case; "18" is past the last of the 18 entries (0 to 17) and keeps 12; "-1" and ""
    // also keep 12; " 7 " is trimmed and takes 7.
    for (const Typing& t : {Typing{"x", 5}, Typing{"3", 3}, Typing{"12 - pt100", 12}, Typing{"18", 12}, Typing{"-1", 12},
                            Typing{"", 12}, Typing{" 7 ", 7}}) {
        SCOPED_TRACE(t.typed);
        const int before = form.ComboAI[1]->currentIndex();
        // Selecting all makes the keys replace the text rather than add to it.
        typed->selectAll();
        QTest::keyClicks(typed, QString::fromLatin1(t.typed));
        // An empty string types no keys, so Delete clears the selected text instead.
        if (QLatin1String(t.typed).isEmpty())
            QTest::keyClick(typed, Qt::Key_Delete);
        sim().clearLog();
        ASSERT_TRUE(form.InviaStringaIO());
        // Before Return, the text is still being typed, so the cycle has to write the entry that
        // was chosen before.
        EXPECT_EQ(writesTo(2040), (std::vector<int16_t>{0, int16_t(before), 0, -1})) << "half typed text changed the type";
        QTest::keyClick(typed, Qt::Key_Return);
        // Pressing Return must not add the typed text as a new entry, so the count stays at 18.
        EXPECT_EQ(form.ComboAI[1]->count(), 18);
        EXPECT_EQ(form.ComboAI[1]->currentIndex(), t.chosen);
        EXPECT_EQ(form.ComboAI[1]->currentText(), form.ComboAI[1]->itemText(t.chosen));
        sim().clearLog();
        ASSERT_TRUE(form.InviaStringaIO());
        EXPECT_EQ(writesTo(2040), (std::vector<int16_t>{0, int16_t(t.chosen), 0, -1}));
    }
    // The last step's 7 has reached the controller's register for input 2.
    EXPECT_EQ(sim().reg(2041), 7);
}

TEST_F(Qkr303, ScreenshotOfTheMonitor)
{
    // 32767 in 2061 makes the second input show as open in the screenshot.
    sim().setReg(2060, 235);
    sim().setReg(2061, 32767);
    sim().setReg(100, 0x0005);
    sim().setReg(110, 0x0003);
    sim().setReg(2011, 6000);
    sim().setReg(1, 102);
    FormMain& form = start();
    // As in the other monitor tests, the first tick only records the window's place. Up to three
    // more ticks follow, until the communication lamp lights.
    form.TimerTx_Timer();
    for (int tick = 0; tick < 3 && form.ShpComm->FillColor() != kLampBright; ++tick)
        form.TimerTx_Timer();
    ASSERT_EQ(form.ShpComm->FillColor(), kLampBright);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("TestQKR303 1.2 - Monitor"));
    const QImage shot = screenshot(form, "testqkr303-monitor.png");
    ASSERT_FALSE(shot.isNull());
    // The bottom-right corners of the widgets furthest right and lowest must lie inside the
    // window, or the layout cuts them off.
    for (QWidget* w : std::initializer_list<QWidget*>{form.ResetMinMaxAN[3], form.Command1, form.Q[15], form.Flag[15]})
        EXPECT_TRUE(form.rect().contains(w->mapTo(&form, w->rect().bottomRight()))) << "clipped";
    // Only the first analog output's box is visible for this model.
    EXPECT_FALSE(form.TextDac[1]->isVisible());
    EXPECT_EQ(form.LabelDac[0]->text(), QStringLiteral("AQ1 0-5V"));
}

} // namespace
} // namespace testtoolstest
