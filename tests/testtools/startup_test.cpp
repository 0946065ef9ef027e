// The test program's start: the command line, the lists it sets, and the register wrappers.
#include "tests/testtools/fakelink.h"
#include "tests/testtools/fixture.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>

namespace testtoolstest {
namespace {

// One command line as the test hands it to load, with what it must leave behind: the port number
// and speed index in the state, the text of the address box, and whether communication started.
struct CommandLineCase {
    const char* line;
    int port;
    int baudIndex;
    const char* address;
    bool started; // communication started and the menu "Utility" disabled
};

// Cases are named by their quoted command line, so the empty line shows as "" in the test output.
void PrintTo(const CommandLineCase& c, std::ostream* os)
{
    *os << '"' << c.line << '"';
}

class CommandLine : public TestProgram, public ::testing::WithParamInterface<CommandLineCase> {};

TEST_P(CommandLine, ChoosesPortSpeedAndAddressAndStartsWhenGivenAPort)
{
    const CommandLineCase& c = GetParam();
    ScriptedLink link;
    // The scripted link is passed in so that a start made by the command line opens it, and its
    // port, settings and reply time-out can be checked below.
    FormMain& form = load(QString::fromLatin1(c.line), &link);

    EXPECT_EQ(state().PortNumber, c.port);
    EXPECT_EQ(form.ComboCom->currentText(), QStringLiteral("COM %1").arg(c.port));
    EXPECT_EQ(state().BaudIndex, c.baudIndex);
    EXPECT_EQ(form.ComboAddress->currentText(), QString::fromLatin1(c.address));
    // A start shows in three places that must agree: the state's flag, the disabled "Utility" menu
    // and the running transmit timer.
    EXPECT_EQ(bool(state().Communicating), c.started);
    EXPECT_EQ(form.MenuUtility->isEnabled(), !c.started);
    EXPECT_EQ(form.TimerTx.isActive(), c.started);
    if (c.started) {
        EXPECT_EQ(link.port, c.port);
        // The expected settings text comes from the speed index through the program's own
        // SettingsText, so each case gives only the index.
        EXPECT_EQ(link.settings, FormMain::SettingsText(int16_t(c.baudIndex)));
        EXPECT_EQ(link.replyTimeout, 100);
        EXPECT_FALSE(form.Frame1->isEnabled());
    }
}

// The defaults are port 1, speed index 4 (57600) and address 255. The speeds index as 4800 0, 9600
// 1, 19200 2, 38400 3 and 57600 4. For "  16   38400   1.5" the runs of spaces split three words:
// port 16, index 3, and address 1.5 rounded to 2. For "17 foo 0", port 17 and address 0 are out of
// range and unknown "foo" keeps the default speed.
INSTANTIATE_TEST_SUITE_P(
    Words, CommandLine,
    ::testing::Values(CommandLineCase{"", 1, 4, " 255", false},
                      CommandLineCase{" 1 19200,n,8,1", 1, 2, " 255", true},   // as the main window passes it
                      CommandLineCase{" 1 57600,n,8,1", 1, 4, " 255", true},
                      CommandLineCase{"3 9600,n,8,1 12", 3, 1, " 12", true},
                      CommandLineCase{"17 foo 0", 1, 4, " 255", true},        // out of range: the defaults
                      CommandLineCase{"2\t4800,n,8,1\t7 four five", 2, 0, " 7", true}, // tabs; a fourth word ignored
                      CommandLineCase{"  16   38400   1.5", 16, 3, " 2", true},
                      CommandLineCase{"0.5 x 255.4", 1, 4, " 255", true},     // 0.5 rounds to 0 (even)
                      CommandLineCase{"5 19200x9600", 5, 2, " 255", true},    // the pattern tried last wins
                      CommandLineCase{"4 \"19200 9600\"", 4, 2, " 255", true}, // no quoting
                      CommandLineCase{"abc", 1, 4, " 255", true}));            // a first word starts, whatever it says

// splitWords drops empty runs of spaces and tabs and keeps at most the given count.
// SplitCommandLine rewrites only as many CommandArgs entries as it found words, so "new" replaces
// entry 1 while old2 and old3 stay. resetProgram runs on both sides so that the state set here
// neither comes from nor reaches another test.
TEST(SplitCommandLine, StopsAtTheMaximumAndKeepsEntriesBeyondTheWords)
{
    EXPECT_EQ(Module1::splitWords(QStringLiteral(" a  b\tc \t d "), 10), (QStringList{"a", "b", "c", "d"}));
    EXPECT_EQ(Module1::splitWords(QStringLiteral("a b c d e"), 3), (QStringList{"a", "b", "c"}));
    EXPECT_TRUE(Module1::splitWords(QStringLiteral(" \t "), 3).isEmpty());

    testsupport::resetProgram();
    testtools::FrameState& s = testtools::frameState();
    s.CommandArgs = QStringList{QString(), QStringLiteral("old1"), QStringLiteral("old2"), QStringLiteral("old3")};
    s.CommandLine = QStringLiteral("new");
    EXPECT_EQ(Module1::SplitCommandLine(3), QStringList{QStringLiteral("new")});
    EXPECT_EQ(s.CommandArgs, (QStringList{QString(), "new", "old2", "old3"}));
    testsupport::resetProgram();
}

TEST_F(TestProgram, TheCaptionCarriesTheVersionAndTheWindowIsFixedSize)
{
    // Loaded without a command line, so nothing is started and only the window as built is
    // checked.
    FormMain& form = load(QString());
    EXPECT_EQ(form.windowTitle(), QStringLiteral("TestMT560 1.4 - Monitor"));
    // Equal minimum and maximum sizes mean the window cannot be resized.
    EXPECT_EQ(form.minimumSize(), form.maximumSize());
    EXPECT_EQ(form.StartStop->text(), QStringLiteral("START COMMUNICATION"));
    EXPECT_EQ(form.StartStop->palette().color(QPalette::Button), testtools::colours::kStopped);
    // One entry for each address from 1 to 255; the input-type list holds codes 0 to 26.
    EXPECT_EQ(form.ComboAddress->count(), 255);
    EXPECT_EQ(form.ComboAI[3]->count(), 27);
    EXPECT_EQ(form.ComboAI[3]->itemText(26), QStringLiteral("26 - VDO-PS"));
    EXPECT_FALSE(form.ComboAI[0]->isEditable());
    EXPECT_TRUE(form.TextDac[0]->isReadOnly());
    EXPECT_FALSE(form.Frame2->isEnabled());
}

// Unloading ends the process at once: no stop, nothing written to the controller.
TEST_F(TestProgram, UnloadingTheWindowEndsTheProgramWithoutTouchingTheController)
{
    ScriptedLink link;
    load(QStringLiteral(" 1 57600,n,8,1"), &link);
    // The log is cleared after the load, so only what unloading sends is counted. The
    // communicating flag still set afterwards shows that no stop ran.
    link.log.clear();
    FormMain::Unload(forms::vbFormControlMenu);
    EXPECT_EQ(programEnds, 1);
    EXPECT_TRUE(link.log.empty());
    EXPECT_TRUE(state().Communicating);
}

// A list whose entry is set by code follows it as a click would.
TEST_F(TestProgram, PortAndSpeedFollowTheEntryShown)
{
    FormMain& form = load(QString());
    // List index 6 is port 7: the port number is the shown entry's index plus one.
    form.ComboCom->setCurrentIndex(6);
    form.ComboBaud->setCurrentIndex(1);
    EXPECT_EQ(state().PortNumber, 7);
    EXPECT_EQ(state().BaudIndex, 1);
}

TEST(FormatHexWord, GivesTheFourDigitsOfTheLowWord)
{
    // The second argument chooses the form: 0 adds "0x", -1 leaves it out. Only the low 16 bits
    // are shown, so -1 gives FFFF and -32768 gives 8000.
    EXPECT_EQ(FormMain::FormatHexWord(255, 0), QStringLiteral("0x00FF"));
    EXPECT_EQ(FormMain::FormatHexWord(-1, -1), QStringLiteral("FFFF"));
    EXPECT_EQ(FormMain::FormatHexWord(-32768, 0), QStringLiteral("0x8000"));
    EXPECT_EQ(FormMain::FormatHexWord(0, -1), QStringLiteral("0000"));
}

// The analog output boxes take no typing: a click, Enter or Space asks for the value.
TEST_F(TestProgram, AnOutputBoxOpensItsEntryByMouseAndByKeyboard)
{
    ScriptedLink link;
    FormMain& form = load(QString(), &link);
    scripted->answerInput(QStringLiteral("1"));
    scripted->answerInput(QStringLiteral("2"));
    scripted->answerInput(QStringLiteral("3"));
    QTest::mouseClick(form.TextDac[0], Qt::LeftButton);
    QTest::keyClick(form.TextDac[2], Qt::Key_Return);
    QTest::keyClick(form.TextDac[3], Qt::Key_Space);
    QTest::keyClick(form.TextDac[3], Qt::Key_9);
    // The typed volts are kept in hundredths: "2" becomes 200. The box shows two decimals, so "3"
    // appears as "3.00".
    EXPECT_EQ(state().DacValue[1], 100);
    EXPECT_EQ(state().DacValue[3], 200);
    EXPECT_EQ(form.TextDac[3]->text(), QStringLiteral("3.00"));
    EXPECT_EQ(scripted->calls()[1].title, QStringLiteral("AQ3 0..13V output value"));
}

// ---- Register wrappers --------------------------------------------------------------------

class Wrappers : public TestProgram {
protected:
    void SetUp() override
    {
        // Loaded without a port so no start runs. The link is then marked open so that the
        // wrappers send their requests straight to it.
        form = &load(QString(), &link);
        link.setPortOpen(true);
    }
    ScriptedLink link;
    FormMain* form = nullptr;
};

TEST_F(Wrappers, RegistersTravelAsTheirSixteenBitPatternToTheAddressShownNow)
{
    // 40000 is beyond a signed word and travels as its 16-bit pattern: 40000 - 65536 = -25536.
    link.registers[40000] = 77;
    int32_t reg = 40000;
    EXPECT_EQ(Module1::ReadRegister(reg), 77);
    // List index 11 is address 12. A choice from the list applies at once, unlike typed text.
    form->ComboAddress->setCurrentIndex(11);
    int32_t value = -2;
    reg = 19400;
    EXPECT_EQ(Module1::WriteRegister(reg, value), -2);
    ASSERT_EQ(link.log.size(), 2u);
    EXPECT_EQ(link.log[0].slave, 255);
    EXPECT_EQ(int16_t(link.log[0].first), -25536);
    EXPECT_EQ(link.log[1].slave, 12);
    EXPECT_EQ(link.log[1].first, 19400);
}

TEST_F(Wrappers, AFailedBlockReadReturnsFalseAndTheNextRequestIsMadeNormally)
{
    // Only the first request fails. The retry is a fresh call, and buffer[3] receives register
    // 1120 + 3 = 1123.
    link.failures[0] = smrx::ErrTimeout;
    link.registers[1123] = 5;
    int32_t first = 1120;
    int16_t count = 4;
    int16_t buffer[4] = {};
    EXPECT_FALSE(Module1::ReadRegisters(first, count, buffer));
    EXPECT_TRUE(Module1::ReadRegisters(first, count, buffer));
    EXPECT_EQ(buffer[3], 5);
    int32_t reg = 7;
    // The third request, the write, fails on CRC, and WriteRegister then returns 0 in place of the
    // value.
    link.failures[2] = smrx::ErrCrc;
    int32_t value = 9;
    EXPECT_EQ(Module1::WriteRegister(reg, value), 0);
}

// Slave 0 is a broadcast: a typed " 0" must not write to every controller on the line.
TEST_F(Wrappers, AnAddressThatIsNoWholeNumberFromOneTo255SendsNothingAndTurnsTheBoxRed)
{
    const QColor normal = form->ComboAddress->palette().color(QPalette::Base);
    // Each of these texts must stop all three wrappers before anything is sent. The log checked
    // empty afterwards covers every one of them.
    for (const char* typed : {" 0", "abc", "", "256", "1.5", "-3"}) {
        form->ComboAddress->setEditText(QString::fromLatin1(typed));
        int32_t reg = 1;
        int16_t count = 1;
        int16_t buffer[1] = {};
        int32_t value = 1;
        EXPECT_FALSE(Module1::ReadRegisters(reg, count, buffer)) << typed;
        EXPECT_EQ(Module1::WriteRegister(reg, value), 0) << typed;
        EXPECT_FALSE(Module1::WriteRegisters(reg, count, buffer)) << typed;
        EXPECT_EQ(form->ComboAddress->palette().color(QPalette::Base), testtools::colours::kRed) << typed;
    }
    EXPECT_TRUE(link.log.empty());
    // A valid address applies once it is complete: until Enter the requests keep the last one.
    form->ComboAddress->setEditText(QStringLiteral(" 7 "));
    EXPECT_EQ(form->ComboAddress->palette().color(QPalette::Base), normal);
    int32_t reg = 1;
    EXPECT_EQ(Module1::ReadRegister(reg), 0);
    QTest::keyClick(form->ComboAddress->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(Module1::ReadRegister(reg), 0);
    ASSERT_EQ(link.log.size(), 2u);
    EXPECT_EQ(link.log[0].slave, 255);
    EXPECT_EQ(link.log[1].slave, 7);
}

TEST_F(Wrappers, AValueBeyondAWordIsRefusedWithoutSending)
{
    int32_t reg = 19400;
    // 32768 and -32769 are each one step past the ends of a signed word.
    for (int32_t v : {32768, -32769, 70000}) {
        int32_t value = v;
        EXPECT_EQ(Module1::WriteRegister(reg, value), 0) << v;
    }
    EXPECT_TRUE(link.log.empty());
    // -32768 is the lowest word. It is sent, and it is returned as the value written.
    int32_t edge = -32768;
    EXPECT_EQ(Module1::WriteRegister(reg, edge), -32768);
    EXPECT_EQ(link.log.size(), 1u);
}

} // namespace
} // namespace testtoolstest
