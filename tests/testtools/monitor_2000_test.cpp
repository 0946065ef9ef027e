// The RCQ900 and QKR303 monitors over their simulated controllers paced at 19200 bit/s: what
// the windows show of the registers, and what the QKR303's commands write.
#include "testtools/frame/lamp.h"
#include "tests/testtools/simfixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>

namespace testtoolstest {
namespace {

using testtools::colours::kLampBright;
using testtools::colours::kRed;

// The lamps lit in a row of 16, "I1 I16".
QString lit(const std::array<testtools::Lamp*, 16>& lamps, const QColor& on, const char* prefix)
{
    QStringList out;
    for (int k = 0; k < 16; ++k)
        if (lamps[size_t(k)]->FillColor() == on)
            out << QStringLiteral("%1%2").arg(QLatin1String(prefix)).arg(k + 1);
    return out.join(QLatin1Char(' '));
}

QString inputs(FormMain& f)
{
    return lit(f.I, kLampBright, "I");
}

QString outputs(FormMain& f)
{
    return lit(f.LedU, kRed, "Q");
}

struct DisplayCase {
    const char* name;
    const char* controller;
    const testtools::MonitorModel& (*model)();
    std::vector<std::pair<int, int>> registers; // set before the start
    QString (*control)(FormMain&);
    QString expected;
    bool decimalPoint = true;
};

void PrintTo(const DisplayCase& c, std::ostream* os)
{
    *os << c.name;
}

class Display2000 : public OnSimulatorOf, public ::testing::WithParamInterface<DisplayCase> {
protected:
    Display2000()
        : OnSimulatorOf(GetParam().controller, GetParam().model(), "19200,n,8,1")
    {
    }
};

TEST_P(Display2000, ShowsTheControllersRegisters)
{
    const DisplayCase& c = GetParam();
    for (auto [reg, value] : c.registers)
        sim().setReg(reg, uint16_t(value));
    FormMain& form = start();
    ASSERT_TRUE(state().Communicating);
    for (QCheckBox* box : form.DecimalPoint)
        box->setChecked(c.decimalPoint);
    ASSERT_TRUE(form.InviaStringaIO());
    ASSERT_TRUE(form.InviaStringaIO());
    EXPECT_EQ(c.control(form), c.expected);
}

const auto rcq = &testtools::rcq900MonitorModel;
const auto qkr = &testtools::qkr303MonitorModel;

QString enc1(FormMain& f)
{
    return f.ValoreENC1->text();
}

QString enc2(FormMain& f)
{
    return f.ValoreENC2->text();
}

QString type2(FormMain& f)
{
    return f.ComboAI[1]->currentText();
}

QString aq1(FormMain& f)
{
    return f.TextDac[0]->text();
}

INSTANTIATE_TEST_SUITE_P(
    Models, Display2000,
    ::testing::Values(
        DisplayCase{"rcq900_inputs_from_100", "RCQ900", rcq, {{100, 0x8001}}, inputs, "I1 I16"},
        DisplayCase{"rcq900_outputs_from_30", "RCQ900", rcq, {{30, 0x0006}, {110, 0x0001}}, outputs, "Q2 Q3"},
        DisplayCase{"rcq900_encoder_minus_one", "RCQ900", rcq, {{2020, 0xFFFF}, {2021, 0xFFFF}}, enc1, "-1"},
        DisplayCase{"rcq900_encoder_high_word", "RCQ900", rcq, {{2022, 0x0001}, {2023, 0x0000}}, enc2, "65536"},
        DisplayCase{"rcq900_type_15", "RCQ900", rcq, {{2041, 15}}, type2, "15 - 0..10V (16 bit)"},
        DisplayCase{"rcq900_type_16_keeps_the_entry", "RCQ900", rcq, {{2041, 16}}, type2, "0 - Digital Input"},
        DisplayCase{"rcq900_open", "RCQ900", rcq, {{2062, 32767}}, [](FormMain& f) { return f.ValoreAN[2]->text(); },
                    "OPEN"},
        DisplayCase{"rcq900_aq2_half_way", "RCQ900", rcq, {{2015, 1600}}, [](FormMain& f) { return f.TextDac[1]->text(); },
                    "5.00"},
        DisplayCase{"qkr303_inputs_from_100", "QKR303", qkr, {{100, 0x0011}}, inputs, "I1 I5"},
        DisplayCase{"qkr303_outputs_from_110", "QKR303", qkr, {{110, 0x8000}, {30, 0x0001}}, outputs, "Q16"},
        DisplayCase{"qkr303_open_pulls_the_maximum", "QKR303", qkr, {{2060, 32767}},
                    [](FormMain& f) { return f.MaxValoreAN[0]->text(); }, "OPEN"},
        DisplayCase{"qkr303_short_pulls_the_minimum", "QKR303", qkr, {{2061, -32768}},
                    [](FormMain& f) { return f.MinValoreAN[1]->text(); }, "SHORT"},
        DisplayCase{"qkr303_without_decimal_point", "QKR303", qkr, {{2063, 987}},
                    [](FormMain& f) { return f.ValoreAN[3]->text(); }, "987", false},
        DisplayCase{"qkr303_encoder_minus_one", "QKR303", qkr, {{2020, 0xFFFF}, {2021, 0xFFFF}}, enc1, "-1"},
        DisplayCase{"qkr303_encoder_high_word", "QKR303", qkr, {{2022, 0x0001}, {2023, 0x0000}}, enc2, "65536"},
        DisplayCase{"qkr303_type_17", "QKR303", qkr, {{2041, 17}}, type2, "17 - LUX RS"},
        DisplayCase{"qkr303_type_18_keeps_the_entry", "QKR303", qkr, {{2041, 18}}, type2, "0 - Disable"},
        DisplayCase{"qkr303_type_minus_one_keeps_the_entry", "QKR303", qkr, {{2041, -1}}, type2, "0 - Disable"},
        // The simulated AQ1 has zero 1000 and gain 11000.
        DisplayCase{"qkr303_aq1_half_way", "QKR303", qkr, {{2011, 6000}}, aq1, "2.50"},
        DisplayCase{"qkr303_aq1_below_zero", "QKR303", qkr, {{2011, 500}}, aq1, "0.00"},
        DisplayCase{"qkr303_aq1_above_gain", "QKR303", qkr, {{2011, 12000}}, aq1, "5.00"}),
    [](const ::testing::TestParamInfo<DisplayCase>& info) { return std::string(info.param.name); });

// ---- QKR303 commands ------------------------------------------------------------------------

using Qkr303 = OnQkr303;

struct EntryCase {
    const char* name;
    std::optional<QString> answer;
    QString shown;
    int beeps;
    bool written; // the next cycle writes AQ1
};

void PrintTo(const EntryCase& c, std::ostream* os)
{
    *os << c.name;
}

class Qkr303Entry : public OnQkr303, public ::testing::WithParamInterface<EntryCase> {};

TEST_P(Qkr303Entry, TakesHundredthsFrom0To5Volt)
{
    const EntryCase& c = GetParam();
    FormMain& form = start();
    ASSERT_TRUE(form.InviaStringaIO()); // the box shows the controller's 0.00
    sim().clearLog();
    scripted->answerInput(c.answer);
    form.TextDac1_Click();
    EXPECT_EQ(form.TextDac[0]->text(), c.shown);
    EXPECT_EQ(scripted->beeps(), c.beeps);
    ASSERT_TRUE(form.InviaStringaIO());
    EXPECT_EQ(!writesTo(2011).empty(), c.written);
    EXPECT_EQ(scripted->calls()[0].prompt, QStringLiteral("Input the AQ1 value between 0.00 to 5.00 Volt"));
    EXPECT_EQ(scripted->calls()[0].title, QStringLiteral("AQ1 0..5V output value"));
}

INSTANTIATE_TEST_SUITE_P(Qkr303, Qkr303Entry,
                         ::testing::Values(EntryCase{"comma", QStringLiteral("2,5"), "2.50", 0, true},
                                           EntryCase{"whole", QStringLiteral("5"), "5.00", 0, true},
                                           EntryCase{"third_decimal_cut", QStringLiteral("5.009"), "5.00", 0, true},
                                           EntryCase{"above_five", QStringLiteral("5.01"), "0.00", 1, true},
                                           EntryCase{"negative", QStringLiteral("-1"), "0.00", 1, true},
                                           EntryCase{"minus_zero", QStringLiteral("-0"), "0.00", 0, true},
                                           EntryCase{"letters", QStringLiteral("abc"), "0.00", 0, true},
                                           EntryCase{"cancel", std::nullopt, "0.00", 0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Qkr303, CancelOnAStoppedWindowStartsTheLink)
{
    FormMain& form = load(QString());
    form.ComboCom->setCurrentIndex(kPort - 1);
    scripted->answerInput(std::nullopt);
    form.TextDac1_Click();
    EXPECT_TRUE(state().Communicating);
}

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
    const std::vector<int> regs = requestedRegisters();
    const auto zero = std::find(regs.begin(), regs.end(), 2009);
    ASSERT_NE(zero, regs.end());
    EXPECT_EQ(std::vector<int>(zero, zero + 4), (std::vector<int>{2009, 2010, 2011, 2011}));
}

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

struct CommandWordCase {
    const char* name;
    int16_t read;
    bool testInputs;
    int16_t written;
};

void PrintTo(const CommandWordCase& c, std::ostream* os)
{
    *os << c.name;
}

class Qkr303CommandWord : public OnQkr303, public ::testing::WithParamInterface<CommandWordCase> {};

TEST_P(Qkr303CommandWord, KeepsTheOtherBitsAndRunOn)
{
    const CommandWordCase& c = GetParam();
    sim().setReg(2000, uint16_t(c.read));
    FormMain& form = start();
    state().TestInputsEnabled = c.testInputs ? int16_t(-1) : int16_t(0);
    ASSERT_TRUE(form.InviaStringaIO());
    EXPECT_EQ(writesTo(2000), std::vector<int16_t>{c.written});
}

INSTANTIATE_TEST_SUITE_P(Qkr303, Qkr303CommandWord,
                         ::testing::Values(CommandWordCase{"test_mode_cleared", 0x0021, false, 0x0001},
                                           CommandWordCase{"test_mode_set", 0x0100, true, 0x0121}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Qkr303, AFailedFirstTypeReadIsReadAgainAndNoTypeIsWrittenBefore)
{
    sim().setReg(2042, 12);
    sim().changeFaults([](ctlsim::Faults& f) { f.registerExceptions[2040] = 4; });
    FormMain& form = start();
    EXPECT_FALSE(form.InviaStringaIO());
    EXPECT_FALSE(form.InviaStringaIO());
    EXPECT_TRUE(writesTo(2040).empty());
    sim().changeFaults([](ctlsim::Faults& f) { f.registerExceptions.clear(); });
    ASSERT_TRUE(form.InviaStringaIO());
    EXPECT_EQ(form.ComboAI[2]->currentText(), QStringLiteral("12 - PT100"));
    EXPECT_TRUE(writesTo(2040).empty());
    ASSERT_TRUE(form.InviaStringaIO());
    EXPECT_EQ(writesTo(2040), (std::vector<int16_t>{0, 0, 12, 0}));
}

TEST_F(Qkr303, ATypeListTakesNoTypedTextAndNeverWritesMinusOne)
{
    sim().setReg(2040, 0xFFFF);
    FormMain& form = start();
    for (QComboBox* types : form.ComboAI)
        EXPECT_FALSE(types->isEditable());
    ASSERT_TRUE(form.InviaStringaIO());
    ASSERT_TRUE(form.InviaStringaIO());
    EXPECT_EQ(writesTo(2040), (std::vector<int16_t>{0, 0, 0, 0}));
}

TEST_F(Qkr303, ScreenshotOfTheMonitor)
{
    sim().setReg(2060, 235);
    sim().setReg(2061, 32767);
    sim().setReg(100, 0x0005);
    sim().setReg(110, 0x0003);
    sim().setReg(2011, 6000);
    sim().setReg(1, 102);
    FormMain& form = start();
    form.TimerTx_Timer();
    for (int tick = 0; tick < 3 && form.ShpComm->FillColor() != kLampBright; ++tick)
        form.TimerTx_Timer();
    ASSERT_EQ(form.ShpComm->FillColor(), kLampBright);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("TestQKR303 1.2 - Monitor"));
    const QImage shot = screenshot(form, "testqkr303-monitor.png");
    ASSERT_FALSE(shot.isNull());
    for (QWidget* w : std::initializer_list<QWidget*>{form.ResetMinMaxAN[3], form.Command1, form.Q[15], form.Flag[15]})
        EXPECT_TRUE(form.rect().contains(w->mapTo(&form, w->rect().bottomRight()))) << "clipped";
    EXPECT_FALSE(form.TextDac[1]->isVisible());
    EXPECT_EQ(form.LabelDac[0]->text(), QStringLiteral("AQ1 0-5V"));
}

} // namespace
} // namespace testtoolstest
