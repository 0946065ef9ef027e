// The KR470 monitor (version 1.06) over a simulated KR470A paced at 19200 bit/s: what the window
// shows of the 2000-family registers (with the RCQ900 and QKR303 built on its tables), what the
// operator's commands write, and the command word when its read fails.
#include "testtools/frame/gauge.h"
#include "testtools/frame/lamp.h"
#include "tests/testtools/fakelink.h"
#include "tests/testtools/simfixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QPushButton>

namespace testtoolstest {
namespace {

using testtools::colours::kLampBright;
using testtools::colours::kLedOff;
using testtools::colours::kRed;

// The inputs whose lamps are lit, "I1 I17".
QString litInputs(FormMain& f)
{
    QStringList lit;
    for (int k = 0; k < 16; ++k)
        if (f.I[size_t(k)]->FillColor() == kLampBright)
            lit << QStringLiteral("I%1").arg(k + 1);
        else
            EXPECT_EQ(f.I[size_t(k)]->FillColor(), kLedOff);
    for (int k = 0; k < 4; ++k)
        if (f.IHigh[size_t(k)]->FillColor() == kLampBright)
            lit << QStringLiteral("I%1").arg(k + 17);
        else
            EXPECT_EQ(f.IHigh[size_t(k)]->FillColor(), kLedOff);
    return lit.join(QLatin1Char(' '));
}

// A TR box and where its gauge's needle stands: "1234 at 1000".
QString tr(const QLineEdit* box, const testtools::Gauge* gauge)
{
    // The needle can differ from the box: it stops at the dial's ends, so 1234 stands at 1000 and
    // -5 at 0, as the cases below expect.
    return QStringLiteral("%1 at %2").arg(box->text()).arg(gauge->needleValue());
}

// The lamps lit in a row of 16, "I1 I16".
QString lit(const std::array<testtools::Lamp*, 16>& lamps, const QColor& on, const char* prefix)
{
    // Only the given colour counts as lit; other colours pass unchecked here, unlike in litInputs.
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
    // Output lamps count as lit when red.
    return lit(f.LedU, kRed, "Q");
}

QString type2(FormMain& f)
{
    // ComboAI[k] shows the type of input k + 1, read from register 2040 + k in the cases below.
    return f.ComboAI[1]->currentText();
}

QString aq1(FormMain& f)
{
    // AQ1's voltage box.
    return f.TextDac[0]->text();
}

// A display case: registers set in the simulator before the start, the control read back, the text
// expected, and the setting given to every DecimalPoint box.
struct Display2000Case {
    const char* name;
    std::vector<std::pair<int, int>> registers; // set before the start
    QString (*control)(FormMain&);
    QString expected;
    bool decimalPoint = true;
    // The models built on the KR470's tables share its display rows.
    const char* controller = "KR470A";
    const testtools::MonitorModel& (*model)() = &testtools::kr470MonitorModel;
};

// The case retargeted at the RCQ900 simulator and model, all else kept.
Display2000Case rcq900(Display2000Case c)
{
    c.controller = "RCQ900";
    c.model = &testtools::rcq900MonitorModel;
    return c;
}

// The case retargeted at the QKR303 simulator and model, all else kept.
Display2000Case qkr303(Display2000Case c)
{
    c.controller = "QKR303";
    c.model = &testtools::qkr303MonitorModel;
    return c;
}

// Lets gtest print a case by its name.
void PrintTo(const Display2000Case& c, std::ostream* os)
{
    *os << c.name;
}

// Builds the simulator for the case's controller and model at 19200,n,8,1; GetParam is usable in
// the constructor of a value-parameterised fixture.
class Display2000 : public OnSimulatorOf<>, public ::testing::WithParamInterface<Display2000Case> {
protected:
    Display2000()
        : OnSimulatorOf(GetParam().controller, GetParam().model(), "19200,n,8,1")
    {
    }
};

TEST_P(Display2000, ShowsTheControllersRegisters)
{
    const Display2000Case& c = GetParam();
    // Written through uint16_t, so a negative value such as -32768 goes in as its 16-bit pattern.
    for (auto [reg, value] : c.registers)
        sim().setReg(reg, uint16_t(value));
    FormMain& form = start();
    ASSERT_TRUE(state().Communicating);
    // The boxes are set after the start and before both cycles, so the value shown has been
    // formatted with the case's setting.
    for (QCheckBox* box : form.DecimalPoint)
        box->setChecked(c.decimalPoint);
    ASSERT_TRUE(form.InviaStringaIO());
    ASSERT_TRUE(form.InviaStringaIO());
    EXPECT_EQ(c.control(form), c.expected);
}

// 32767 shows OPEN and -32768 SHORT with or without the decimal point; 235 tenths shows 23.5. Bits
// 0 to 3 of 101 light I17 to I20. An encoder is two words, high then low: FFFFh FFFEh is -2, 0001h
// 0000h is 65536. With zero 100 and gain 3100, (1600 - 100) / 3000 · 10 V = 5.00, held at 0.00 and
// 10.00 outside. A type outside the list keeps entry 0; firmware 106 shows 1.06.
INSTANTIATE_TEST_SUITE_P(
    Kr470, Display2000,
    ::testing::Values(
        Display2000Case{"open_with_decimal_point", {{2061, 32767}}, [](FormMain& f) { return f.ValoreAN[1]->text(); }, "OPEN"},
        Display2000Case{"open_without_decimal_point", {{2061, 32767}}, [](FormMain& f) { return f.ValoreAN[1]->text(); },
                         "OPEN", false},
        Display2000Case{"short", {{2063, -32768}}, [](FormMain& f) { return f.ValoreAN[3]->text(); }, "SHORT", false},
        Display2000Case{"tenths", {{2060, 235}}, [](FormMain& f) { return f.ValoreAN[0]->text(); }, "23.5"},
        Display2000Case{"inputs_17_to_20", {{100, 0}, {101, 0x000F}}, litInputs, "I17 I18 I19 I20"},
        Display2000Case{"upper_bits_of_101_light_nothing", {{100, 0}, {101, 0xFFF0}}, litInputs, ""},
        Display2000Case{"inputs_1_16_and_20", {{100, 0x8001}, {101, 0x0008}}, litInputs, "I1 I16 I20"},
        Display2000Case{"encoder_minus_two", {{2020, 0xFFFF}, {2021, 0xFFFE}},
                         [](FormMain& f) { return f.ValoreENC1->text(); }, "-2"},
        Display2000Case{"encoder_high_word", {{2022, 0x0001}, {2023, 0x0000}},
                         [](FormMain& f) { return f.ValoreENC2->text(); }, "65536"},
        Display2000Case{"tr1_within_the_dial", {{2069, 420}}, [](FormMain& f) { return tr(f.ValoreTR1, f.GaugeTR1); },
                         "420 at 420"},
        Display2000Case{"tr1_beyond_the_dial", {{2069, 1234}}, [](FormMain& f) { return tr(f.ValoreTR1, f.GaugeTR1); },
                         "1234 at 1000"},
        Display2000Case{"tr2_below_the_dial", {{2070, -5}}, [](FormMain& f) { return tr(f.ValoreTR2, f.GaugeTR2); },
                         "-5 at 0"},
        // The simulated outputs have zero 100 and gain 3100.
        Display2000Case{"aq1_half_way", {{2014, 1600}}, [](FormMain& f) { return f.TextDac[0]->text(); }, "5.00"},
        Display2000Case{"aq2_below_zero", {{2015, 50}}, [](FormMain& f) { return f.TextDac[1]->text(); }, "0.00"},
        Display2000Case{"aq2_above_gain", {{2015, 4000}}, [](FormMain& f) { return f.TextDac[1]->text(); }, "10.00"},
        Display2000Case{"type_read", {{2042, 13}}, [](FormMain& f) { return f.ComboAI[2]->currentText(); }, "13 - PT100"},
        Display2000Case{"type_15_keeps_the_entry", {{2041, 15}}, [](FormMain& f) { return f.ComboAI[1]->currentText(); },
                         "0 - Digital Input"},
        Display2000Case{"type_minus_one_keeps_the_entry", {{2041, -1}}, type2, "0 - Digital Input"},
        Display2000Case{"firmware_version", {{1, 106}}, [](FormMain& f) { return f.SoftVer->text(); }, "1.06"},
        Display2000Case{"diagnostic_bit_11", {{2001, 0x0800}},
                         [](FormMain& f) { return f.Flag[11]->FillColor().name() + " " + f.Flag[10]->FillColor().name(); },
                         testtools::colours::kRed.name() + " " + kLampBright.name()}),
    [](const ::testing::TestParamInfo<Display2000Case>& info) { return std::string(info.param.name); });

// The RCQ900 reads its inputs from 100 and its outputs from 30, ignoring 110, and lists type 15.
// The QKR303 takes outputs from 110, ignoring 30, puts OPEN and SHORT in the maximum and minimum
// boxes, lists up to type 17 and shows no entry for -1. Its AQ1 at 2011 maps zero 1000 to gain
// 11000 onto 0 to 5 V: (6000 - 1000) / 10000 · 5 = 2.50.
INSTANTIATE_TEST_SUITE_P(
    Rcq900AndQkr303, Display2000,
    ::testing::Values(
        rcq900({"rcq900_inputs_from_100", {{100, 0x8001}}, inputs, "I1 I16"}),
        rcq900({"rcq900_outputs_from_30", {{30, 0x0006}, {110, 0x0001}}, outputs, "Q2 Q3"}),
        rcq900({"rcq900_encoder_minus_one", {{2020, 0xFFFF}, {2021, 0xFFFF}}, enc1, "-1"}),
        rcq900({"rcq900_encoder_high_word", {{2022, 0x0001}, {2023, 0x0000}}, enc2, "65536"}),
        rcq900({"rcq900_type_15", {{2041, 15}}, type2, "15 - 0..10V (16 bit)"}),
        rcq900({"rcq900_type_16_keeps_the_entry", {{2041, 16}}, type2, "0 - Digital Input"}),
        rcq900({"rcq900_open", {{2062, 32767}}, [](FormMain& f) { return f.ValoreAN[2]->text(); }, "OPEN"}),
        rcq900({"rcq900_aq2_half_way", {{2015, 1600}}, [](FormMain& f) { return f.TextDac[1]->text(); }, "5.00"}),
        qkr303({"qkr303_inputs_from_100", {{100, 0x0011}}, inputs, "I1 I5"}),
        qkr303({"qkr303_outputs_from_110", {{110, 0x8000}, {30, 0x0001}}, outputs, "Q16"}),
        qkr303({"qkr303_open_pulls_the_maximum", {{2060, 32767}}, [](FormMain& f) { return f.MaxValoreAN[0]->text(); },
                "OPEN"}),
        qkr303({"qkr303_short_pulls_the_minimum", {{2061, -32768}}, [](FormMain& f) { return f.MinValoreAN[1]->text(); },
                "SHORT"}),
        qkr303({"qkr303_without_decimal_point", {{2063, 987}}, [](FormMain& f) { return f.ValoreAN[3]->text(); }, "987",
                false}),
        qkr303({"qkr303_encoder_minus_one", {{2020, 0xFFFF}, {2021, 0xFFFF}}, enc1, "-1"}),
        qkr303({"qkr303_encoder_high_word", {{2022, 0x0001}, {2023, 0x0000}}, enc2, "65536"}),
        qkr303({"qkr303_type_17", {{2041, 17}}, type2, "17 - LUX RS"}),
        qkr303({"qkr303_type_18_keeps_the_entry", {{2041, 18}}, type2, "0 - Disable"}),
        qkr303({"qkr303_type_minus_one_leaves_no_entry", {{2041, -1}}, type2, ""}),
        qkr303({"qkr303_type_minus_two_keeps_the_entry", {{2041, -2}}, type2, "0 - Disable"}),
        // The simulated AQ1 has zero 1000 and gain 11000.
        qkr303({"qkr303_aq1_half_way", {{2011, 6000}}, aq1, "2.50"}),
        qkr303({"qkr303_aq1_below_zero", {{2011, 500}}, aq1, "0.00"}),
        qkr303({"qkr303_aq1_above_gain", {{2011, 12000}}, aq1, "5.00"})),
    [](const ::testing::TestParamInfo<Display2000Case>& info) { return std::string(info.param.name); });

// ---- Commands to registers -------------------------------------------------------------------

using Kr470Commands = OnKr470;

TEST_F(Kr470Commands, TestModeAndI16AfterANewStartWriteBothMasksThenTheCommandWord)
{
    // Test mode sets bit 5 of this word: 0041h | 0020h = 0061h, the write expected below.
    sim().setReg(2000, 0x0041); // RUN and a bit of the controller's own
    FormMain& form = load(QString());
    form.ComboCom->setCurrentIndex(kPort - 1);
    ASSERT_EQ(form.ComboBaud->currentText(), QStringLiteral("19200"));
    ASSERT_EQ(form.Command1->text(), QStringLiteral("    ENABLE TEST INPUT"));
    ASSERT_FALSE(state().Communicating);

    form.Command1->click(); // stopped: starts the link
    EXPECT_TRUE(state().Communicating);
    EXPECT_EQ(form.Command1->text(), QStringLiteral("   DISABLE TEST INPUT"));
    EXPECT_TRUE(form.ITestHigh[3]->isEnabled());
    ASSERT_TRUE(form.InviaStringaIO());
    EXPECT_EQ(writesTo(2000), std::vector<int16_t>{0x0061});

    // ITest[15] is bit 15 of 2008 (8000h) and ITestHigh[3] bit 3 of 2009 (8).
    form.ITest[15]->click();
    form.ITestHigh[3]->click(); // I20
    ASSERT_TRUE(form.InviaStringaIO());
    EXPECT_EQ(sim().reg(2008), 0x8000);
    EXPECT_EQ(sim().reg(2009), 8);

    // After I20 is unticked and the link stopped and started again, the next cycle must send both
    // masks anew.
    form.ITestHigh[3]->click();
    ASSERT_TRUE(form.InviaStringaIO());
    form.StartStop->click();
    form.StartStop->click();
    sim().clearLog();
    ASSERT_TRUE(form.InviaStringaIO());
    EXPECT_EQ(writesTo(2008), (std::vector<int16_t>{-32768, 0})); // one request, both masks
    EXPECT_EQ(writesTo(2000), std::vector<int16_t>{0x0061});
    const std::vector<Req> sent = requests();
    // The three requests from the mask write on are compared only after checking that three are
    // there.
    const auto mask = std::find(sent.begin(), sent.end(), wr(2008, 2));
    ASSERT_LE(mask + 3, sent.end());
    EXPECT_EQ(std::vector<Req>(mask, mask + 3), (std::vector<Req>{wr(2008, 2), rd(2000, 1), wr(2000, 1)}));

    // Leaving test mode writes 0041h back, bit 5 cleared, and disables every test box.
    form.Command1->click();
    ASSERT_TRUE(form.InviaStringaIO());
    EXPECT_EQ(writesTo(2000).back(), 0x0041);
    EXPECT_FALSE(form.ITest[0]->isEnabled());
    EXPECT_FALSE(form.ITestHigh[0]->isEnabled());
}

// 100 + 5.00 / 10 · (3100 - 100) = 1600, written to AQ1's register 2014 only; the following cycle
// reads it back as 5.00.
TEST_F(Kr470Commands, FiveVoltsBetweenZero100AndGain3100Writes1600ToAq1)
{
    FormMain& form = start();
    ASSERT_TRUE(form.InviaStringaIO());
    scripted->answerInput(QStringLiteral("5.00"));
    form.TextDac1_Click();
    ASSERT_TRUE(form.InviaStringaIO());
    EXPECT_EQ(writesTo(2014), std::vector<int16_t>{1600});
    EXPECT_TRUE(writesTo(2015).empty());
    ASSERT_TRUE(form.InviaStringaIO());
    EXPECT_EQ(form.TextDac[0]->text(), QStringLiteral("5.00"));
    EXPECT_EQ(scripted->calls()[0].prompt, QStringLiteral("Input the AQ1 value between 0.00 to 10.00 Volt"));
    EXPECT_EQ(scripted->calls()[0].title, QStringLiteral("AQ1 0..10V output value"));
}

// The four analog inputs, the four type words written, the two TR words, both input words, the
// output word, both encoders in one four-word read, 2010 to 2015 and the diagnostic word, each in
// one request.
TEST_F(Kr470Commands, ACycleReadsEachBlockOnceAndWritesTheTypes)
{
    FormMain& form = start();
    ASSERT_TRUE(form.InviaStringaIO());
    sim().clearLog();
    ASSERT_TRUE(form.InviaStringaIO());
    EXPECT_EQ(requests(), (std::vector<Req>{rd(2060, 4), wr(2040, 4), rd(2069, 2), rd(100, 2), rd(110, 1), rd(2020, 4),
                                            rd(2010, 6), rd(2001, 1)}));
}

// ---- Outputs, and a failed read -------------------------------------------------------------------

struct Cycle2000Case {
    // An output-word case: the model, the cycle expected with the word written, that write, a
    // register whose read is made to fail and the cycle that failure leaves.
    const char* name;
    const char* controller;
    const testtools::MonitorModel& (*model)();
    std::vector<Req> cycle; // a cycle after the first, with the output word written
    Req output;             // the write of the output word
    int failing;            // a register whose read ends the cycle
    std::vector<Req> cut;   // the cycle it ends
};

void PrintTo(const Cycle2000Case& c, std::ostream* os)
{
    *os << c.name;
}

class Cycle2000 : public OnSimulatorOf<>, public ::testing::WithParamInterface<Cycle2000Case> {
protected:
    Cycle2000()
        : OnSimulatorOf(GetParam().controller, GetParam().model(), "19200,n,8,1")
    {
    }
};

// Q1 and Q16 ticked: the next cycle writes 8001h to the output word once, where the cycle writes
// it; the one after writes it no more.
TEST_P(Cycle2000, WritesTheOutputWordOnceWhereItsCycleDoes)
{
    const Cycle2000Case& c = GetParam();
    FormMain& form = start();
    ASSERT_TRUE(form.InviaStringaIO());
    // Q1 and Q16 make 0001h | 8000h = 8001h.
    form.Q[0]->click();
    form.Q[15]->click();
    sim().clearLog();
    ASSERT_TRUE(form.InviaStringaIO());
    EXPECT_EQ(requests(), c.cycle);
    EXPECT_EQ(writesTo(c.output.first), std::vector<int16_t>{int16_t(0x8001)});
    EXPECT_EQ(sim().reg(c.output.first), 0x8001);
    sim().clearLog();
    ASSERT_TRUE(form.InviaStringaIO());
    EXPECT_TRUE(writesTo(c.output.first).empty());
}

// A read that fails ends the cycle at once: nothing after it is asked, the lamp stays dark and the
// diagnostic lamps keep what they showed; the next tick starts again from the first read.
TEST_P(Cycle2000, AFailedReadEndsTheCycleThere)
{
    const Cycle2000Case& c = GetParam();
    sim().setReg(2001, 0x0800);
    FormMain& form = start();
    form.TimerTx_Timer(); // records the window's place
    form.TimerTx_Timer();
    ASSERT_EQ(form.ShpComm->FillColor(), kLampBright);
    // Bit 11 of 2001 lights Flag[11] red before the fault.
    ASSERT_EQ(form.Flag[11]->FillColor(), kRed);
    // Clearing 2001 while the fault stops the cycle before 2001 is read leaves Flag[11] red, which
    // shows the diagnostic word was not asked.
    sim().setReg(2001, 0);
    sim().changeFaults([&](ctlsim::Faults& f) { f.registerExceptions[c.failing] = 2; });
    sim().clearLog();
    form.TimerTx_Timer();
    EXPECT_EQ(form.ShpComm->FillColor(), testtools::colours::kLampDark);
    EXPECT_EQ(requests(), c.cut);
    EXPECT_EQ(form.Flag[11]->FillColor(), kRed);

    sim().changeFaults([](ctlsim::Faults& f) { f.registerExceptions.clear(); });
    sim().clearLog();
    form.TimerTx_Timer();
    EXPECT_EQ(form.ShpComm->FillColor(), kLampBright);
    EXPECT_EQ(requests().front(), c.cycle.front());
    EXPECT_EQ(form.Flag[11]->FillColor(), kLampBright);
}

// The KR470 reads 2010 to 2015 in one request and the QKR303 reads 2009, 2010 and 2011 one by one;
// each case fails its first of these, so the cut cycle ends with that read, with no output write
// since no box is ticked in that test.
INSTANTIATE_TEST_SUITE_P(
    Models, Cycle2000,
    ::testing::Values(
        Cycle2000Case{"kr470", "KR470A", &testtools::kr470MonitorModel,
                      {rd(2060, 4), wr(2040, 4), rd(2069, 2), rd(100, 2), rd(110, 1), rd(2020, 4), wr(110, 1), rd(2010, 6),
                       rd(2001, 1)},
                      wr(110, 1), 2010,
                      {rd(2060, 4), wr(2040, 4), rd(2069, 2), rd(100, 2), rd(110, 1), rd(2020, 4), rd(2010, 6)}},
        Cycle2000Case{"qkr303", "QKR303", &testtools::qkr303MonitorModel,
                      {rd(2060, 4), wr(2040, 4), rd(100, 2), rd(110, 1), rd(2020, 4), wr(110, 1), rd(2009, 1), rd(2010, 1),
                       rd(2011, 1), rd(2001, 1)},
                      wr(110, 1), 2009,
                      {rd(2060, 4), wr(2040, 4), rd(100, 2), rd(110, 1), rd(2020, 4), rd(2009, 1)}}),
    [](const auto& info) { return std::string(info.param.name); });

// The RCQ900 has no output boxes: a failed read ends its cycle the same way.
TEST_F(OnRcq900, AFailedReadEndsTheCycleThere)
{
    // Register 30 is the RCQ900's output word; its failed read ends the cycle right there and the
    // next one runs on to the diagnostic word again.
    FormMain& form = start();
    form.TimerTx_Timer(); // records the window's place
    form.TimerTx_Timer();
    ASSERT_EQ(form.ShpComm->FillColor(), kLampBright);
    sim().changeFaults([](ctlsim::Faults& f) { f.registerExceptions[30] = 2; });
    sim().clearLog();
    form.TimerTx_Timer();
    EXPECT_EQ(form.ShpComm->FillColor(), testtools::colours::kLampDark);
    EXPECT_EQ(requests(), (std::vector<Req>{rd(2060, 4), wr(2040, 4), rd(100, 1), rd(30, 1)}));
    sim().changeFaults([](ctlsim::Faults& f) { f.registerExceptions.clear(); });
    sim().clearLog();
    form.TimerTx_Timer();
    EXPECT_EQ(form.ShpComm->FillColor(), kLampBright);
    EXPECT_EQ(requests().back(), rd(2001, 1));
}

// ---- The command word when its read fails ------------------------------------------------------

struct CommandWordCase {
    // A command-word case: whether the read of 2000 fails, the word the controller holds, the
    // test-input state and the values written, with the model defaulting to the KR470.
    const char* name;
    bool readFails;
    int16_t controllerWord;
    bool testInputs;
    std::vector<int16_t> written; // none: the write is skipped
    const testtools::MonitorModel& (*model)() = &testtools::kr470MonitorModel;
};

void PrintTo(const CommandWordCase& c, std::ostream* os)
{
    *os << c.name;
}

class CommandWord : public TestProgram, public ::testing::WithParamInterface<CommandWordCase> {};

// The KR470 writes the mode only into a word it has read: a word built from zero would clear the
// controller's other bits. The QKR303 builds it from zero, RUN on.
TEST_P(CommandWord, KeepsRunOnAndSetsTheModeBit)
{
    // The KR470 ORs RUN (0001h) into the word read and sets or clears bit 5; with a failed read it
    // writes nothing. The QKR303 ignores the controller's word.
    const CommandWordCase& c = GetParam();
    testtools::setMonitorModel(c.model());
    ScriptedLink link;
    link.registers[2000] = c.controllerWord;
    if (c.readFails)
        link.failingReads.insert(2000);
    FormMain& form = load(QString(), &link);
    form.StartStop_Click();
    // Set after the start and before the cycle, so the cycle builds the word from this value: -1
    // for test inputs on, 0 for off.
    state().TestInputsEnabled = c.testInputs ? int16_t(-1) : int16_t(0);
    EXPECT_TRUE(form.InviaStringaIO()); // a failed read of the command word does not end the cycle
    std::vector<int16_t> written;
    for (const Request& r : link.log)
        if (r.first == 2000 && r.kind != Request::Read)
            written.insert(written.end(), r.values.begin(), r.values.end());
    EXPECT_EQ(written, c.written);
    const std::vector<Req> sent = link.requests();
    EXPECT_EQ(std::count(sent.begin(), sent.end(), rd(2000)), 1); // asked once, whatever came of it
}

// Read 0040h with test on gives 0040h | 0021h = 0061h; read 0020h with test off gives 0001h, bit 5
// cleared; 0000h gives 0001h. The QKR303, with its read failed, writes 0021h = 33 with test on and
// 1 with it off, whatever the controller held.
INSTANTIATE_TEST_SUITE_P(
    Kr470, CommandWord,
    ::testing::Values(CommandWordCase{"failed_read_test_on_skips_the_write", true, 0x0040, true, {}},
                      CommandWordCase{"failed_read_test_off_skips_the_write", true, 0x0040, false, {}},
                      CommandWordCase{"read_test_on", false, 0x0040, true, {0x0061}},
                      CommandWordCase{"read_test_off_clears_bit_5", false, 0x0020, false, {0x0001}},
                      CommandWordCase{"read_stopped_controller_runs", false, 0x0000, false, {0x0001}},
                      CommandWordCase{"qkr303_failed_read_test_on", true, 0x0140, true, {33}, &testtools::qkr303MonitorModel},
                      CommandWordCase{"qkr303_failed_read_test_off", true, 0x0140, false, {1}, &testtools::qkr303MonitorModel}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Screenshot ------------------------------------------------------------------------------

TEST_F(OnKr470, ScreenshotOfTheMonitorWithGaugesAnd20Inputs)
{
    sim().setReg(2060, 235);
    sim().setReg(2061, 32767);
    sim().setReg(2069, 250);
    sim().setReg(2070, 750);
    sim().setReg(100, 0x0005);
    // 0009h lights I17 and I20, so IHigh[0] and IHigh[3] must be bright and IHigh[1] off in the
    // picture.
    sim().setReg(101, 0x0009);
    sim().setReg(110, 0x0003);
    sim().setReg(2014, 1600);
    sim().setReg(1, 106);
    FormMain& form = start();
    form.TimerTx_Timer(); // records the window's place
    // A reply the busy machine delays past the time-out leaves one tick dark; the next one polls.
    for (int tick = 0; tick < 3 && form.ShpComm->FillColor() != kLampBright; ++tick)
        form.TimerTx_Timer();
    ASSERT_EQ(form.ShpComm->FillColor(), kLampBright);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("TestKR470 1.6 - Monitor"));
    const QImage shot = screenshot(form, "testkr470-monitor.png");
    ASSERT_FALSE(shot.isNull());

    // Centres are mapped into the window and scaled to the grab's device pixels before a pixel is
    // read.
    auto centre = [&](QWidget* w) { return w->mapTo(&form, w->rect().center()) * shot.devicePixelRatio(); };
    EXPECT_EQ(shot.pixelColor(centre(form.IHigh[0])), kLampBright);
    EXPECT_EQ(shot.pixelColor(centre(form.IHigh[1])), kLedOff);
    EXPECT_EQ(shot.pixelColor(centre(form.IHigh[3])), kLampBright);
    for (QWidget* w : std::initializer_list<QWidget*>{form.GaugeTR1, form.GaugeTR2, form.ValoreTR1, form.IHigh[3]})
        EXPECT_TRUE(form.rect().contains(w->mapTo(&form, w->rect().bottomRight()))) << "clipped";
    // The KR470 monitor hides ValoreGiunto and the third analog output box.
    EXPECT_FALSE(form.ValoreGiunto->isVisible());
    EXPECT_FALSE(form.TextDac[2]->isVisible());
}

} // namespace
} // namespace testtoolstest
