// The monitor windows of TestKR480 and TestKR310 over their simulated controllers, paced at the
// line's speed: what they show of the registers, the requests of their cycles, the entries of
// their analog outputs and their speed presets.
#include "testtools/frame/lamp.h"
#include "tests/testtools/fakelink.h"
#include "tests/testtools/krfixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <algorithm>

namespace testtoolstest {
namespace {

// ---- Displays --------------------------------------------------------------------------------

struct KrDisplayCase {
    // Prints the case in failure messages and, through the name generator of the instantiation,
    // names each test, so every name must be unique and a valid test name.
    const char* name;
    Kr model;
    std::vector<std::pair<int, int>> before; // registers set before the start
    std::vector<std::pair<int, int>> then;   // set between the first and the second cycle
    // Picks the text the case checks. Lambdas without captures convert to this pointer, as do the
    // `dac` and `type` templates below, with the index fixed at compile time.
    QString (*control)(FormMain&);
    QString expected;
};

// GoogleTest calls this to print the parameter, so failures show the case's name instead of a byte
// dump.
void PrintTo(const KrDisplayCase& c, std::ostream* os)
{
    *os << c.name;
}

// Builds the simulated controller of the case's model, so `GetParam()` already holds the parameter
// in the constructor.
class KrDisplay : public KrOnSimulator, public ::testing::WithParamInterface<KrDisplayCase> {
protected:
    KrDisplay()
        : KrOnSimulator(GetParam().model)
    {
    }
};

// Registers in `before` are read by the first cycle. Registers in `then` are read only by the
// second, so a case can check what survives a later read: with equal points, the 5.00 from 200 of
// 400 stays.
TEST_P(KrDisplay, ShowsTheControllersRegisters)
{
    const KrDisplayCase& c = GetParam();
    // `setReg` takes a word, so negative values such as -55 are stored as their two's complement
    // and read back signed by the program.
    for (auto [reg, value] : c.before)
        sim().setReg(reg, uint16_t(value));
    FormMain& form = start();
    ASSERT_TRUE(state().Communicating);
    // One full cycle of requests; it returns false when the cycle fails, which would make the
    // comparison below meaningless.
    ASSERT_TRUE(form.InviaStringaIO());
    for (auto [reg, value] : c.then)
        sim().setReg(reg, uint16_t(value));
    ASSERT_TRUE(form.InviaStringaIO());
    EXPECT_EQ(c.control(form), c.expected);
}

// The index is zero-based: `dac<0>` is AQ1, whose zero, gain and value registers on the KR480 are
// 1073, 1077 and 19400.
template <int N>
QString dac(FormMain& f)
{
    return f.TextDac[N]->text();
}
template <int N>
QString type(FormMain& f)
{
    // The list of input N+1, whose type the cases set at register 1040+N.
    return f.ComboAI[N]->currentText();
}

INSTANTIATE_TEST_SUITE_P(
    Kr, KrDisplay,
    ::testing::Values(
        KrDisplayCase{"kr480_encoder_high_word_one", Kr::Kr480, {{1020, 1}, {1021, 0}}, {}, enc1, "65536"},
        KrDisplayCase{"kr480_encoder_minus_one", Kr::Kr480, {{1022, 0xFFFF}, {1023, 0xFFFF}}, {}, enc2, "-1"},
        KrDisplayCase{"kr480_encoder_most_negative", Kr::Kr480, {{1020, 0x8000}, {1021, 0}}, {}, enc1, "-2147483648"},
        KrDisplayCase{"kr480_encoder_low_word_top_bit", Kr::Kr480, {{1022, 0}, {1023, 0x8000}}, {}, enc2, "32768"},
        KrDisplayCase{"kr310_encoder_high_word_one", Kr::Kr310, {{1022, 1}, {1023, 0}}, {}, enc2, "65536"},
        KrDisplayCase{"kr310_encoder_minus_one", Kr::Kr310, {{1020, 0xFFFF}, {1021, 0xFFFF}}, {}, enc1, "-1"},
        KrDisplayCase{"kr310_encoder_most_negative", Kr::Kr310, {{1022, 0x8000}, {1023, 0}}, {}, enc2, "-2147483648"},
        // Beyond the gain point: AQ1 stops at 10 V, AQ3 goes on.
        KrDisplayCase{"kr480_aq1_beyond_gain", Kr::Kr480, {{1073, 0}, {1077, 400}, {19400, 500}}, {}, dac<0>, "10.00"},
        KrDisplayCase{"kr480_aq3_beyond_gain", Kr::Kr480, {{1075, 0}, {1079, 400}, {19402, 500}}, {}, dac<2>, "12.50"},
        KrDisplayCase{"kr480_below_zero_point", Kr::Kr480, {{1076, 100}, {1080, 900}, {19403, 50}}, {}, dac<3>, "0.00"},
        KrDisplayCase{"kr480_equal_points_keep_the_value", Kr::Kr480, {{1074, 0}, {1078, 400}, {19401, 200}},
                    {{1078, 0}, {19401, 300}}, dac<1>, "5.00"},
        KrDisplayCase{"kr310_401_of_400", Kr::Kr310, {{1060, 0}, {1061, 400}, {19400, 401}}, {}, dac<0>, "10.00"},
        KrDisplayCase{"kr310_399_of_400", Kr::Kr310, {{1060, 0}, {1061, 400}, {19400, 399}}, {}, dac<0>, "9.98"},
        KrDisplayCase{"kr310_below_zero_point", Kr::Kr310, {{1060, 100}, {1061, 400}, {19400, 99}}, {}, dac<0>, "0.00"},
        KrDisplayCase{"kr310_equal_points_keep_the_value", Kr::Kr310, {{1060, 0}, {1061, 400}, {19400, 200}},
                    {{1061, 0}, {19400, 300}}, dac<0>, "5.00"},
        KrDisplayCase{"kr480_cold_junction", Kr::Kr480, {{1070, -55}}, {}, [](FormMain& f) { return f.ValoreGiunto->text(); },
                    "-5.5"},
        KrDisplayCase{"kr480_type_read", Kr::Kr480, {{1043, 19}}, {}, type<3>, "19 - CONTEGGI"},
        KrDisplayCase{"kr480_type_20_not_shown", Kr::Kr480, {{1041, 20}}, {}, type<1>, "0 - Digital Input"},
        KrDisplayCase{"kr310_type_keeps_its_blanks", Kr::Kr310, {{1041, 1}}, {}, type<1>, "1 - 0..10V  "},
        KrDisplayCase{"kr310_type_of_another_channel", Kr::Kr310, {{1040, 1}, {1042, 5}}, {},
                    [](FormMain& f) { return type<0>(f) + QLatin1Char('|') + type<2>(f); }, "1 - --------|5 - POT-10K "},
        KrDisplayCase{"kr310_type_6_not_shown", Kr::Kr310, {{1043, 6}}, {}, type<3>, "0 - Disabled"}),
    [](const ::testing::TestParamInfo<KrDisplayCase>& info) { return std::string(info.param.name); });

// Every text the window's boxes and lists show.
QStringList shownTexts(const FormMain& form)
{
    // Line edits first, then lists, each in `findChildren` order. Two calls on the same window
    // therefore line up, and any changed box or list makes the lists differ.
    QStringList out;
    for (const QLineEdit* e : form.findChildren<QLineEdit*>())
        out << e->text();
    for (const QComboBox* c : form.findChildren<QComboBox*>())
        out << c->currentText();
    return out;
}

class Kr480OnSimulator : public KrOnSimulator {
protected:
    Kr480OnSimulator()
        : KrOnSimulator(Kr::Kr480)
    {
    }
};

// Registers 1071 and 1072 are read with 1070 in one request of three words. Only the first word,
// in tenths, reaches the window: 215 shows "21.5".
TEST_F(Kr480OnSimulator, TheSecondAndThirdAuxiliaryWordsChangeNothing)
{
    sim().setReg(1070, 215);
    FormMain& form = start();
    // Two cycles first, so the comparison starts from a steady cycle: the first cycle reads the
    // input types, later ones write them.
    ASSERT_TRUE(form.InviaStringaIO());
    ASSERT_TRUE(form.InviaStringaIO());
    const QStringList before = shownTexts(form);
    sim().setReg(1071, 12345);
    sim().setReg(1072, 0xFFFF);
    ASSERT_TRUE(form.InviaStringaIO());
    EXPECT_EQ(shownTexts(form), before);
    EXPECT_EQ(form.ValoreGiunto->text(), QStringLiteral("21.5"));
}

// Far-apart points ask AQ3 at 13 V for more than a word: the nearest word, never a wrapped one.
TEST_F(Kr480OnSimulator, ThirteenVoltsOnAq3WithFarApartPointsIsClampedNotWrapped)
{
    // With the zero point at -30000 and the gain at 30000, 13 V asks for -30000 + 60000 × 1.3 =
    // 48000. That is beyond a signed word, so 32767 is expected.
    sim().setReg(1075, uint16_t(-30000));
    sim().setReg(1079, 30000);
    FormMain& form = start();
    ASSERT_TRUE(form.InviaStringaIO());
    // Queues the answer the input prompt of the click gets; the click itself writes nothing.
    scripted->answerInput(QStringLiteral("13.00"));
    form.TextDac3_Click();
    // The cycle after the entry is the one that writes the new value to 19402, AQ3's register.
    ASSERT_TRUE(form.InviaStringaIO());
    EXPECT_EQ(writesTo(19402), std::vector<int16_t>{32767});
    EXPECT_EQ(form.TextDac[2]->text(), QStringLiteral("13.00"));
}

// ---- Requests of the cycles --------------------------------------------------------------------

struct CycleCase {
    // Both lists are compared whole and in order, so an added, dropped or reordered request fails
    // the case.
    Kr model;
    std::vector<Req> firstCycle; // the types read, the mask and the command word written
    // The KR310 reads its one output's zero, gain and value a word each; the KR480 reads four of
    // each and the cold junction at 1070.
    std::vector<Req> nextCycle;  // the types written
};

void PrintTo(const CycleCase& c, std::ostream* os)
{
    *os << controllerOf(c.model);
}

class KrCycle : public KrOnSimulator, public ::testing::WithParamInterface<CycleCase> {
protected:
    KrCycle()
        : KrOnSimulator(GetParam().model)
    {
    }
};

TEST_P(KrCycle, ReadsAndWritesTheModelsRegistersInOrder)
{
    const CycleCase& c = GetParam();
    FormMain& form = start();
    // Clears what the start itself sent, such as the firmware version, so only the cycle's
    // requests are compared.
    sim().clearLog();
    ASSERT_TRUE(form.InviaStringaIO());
    EXPECT_EQ(requests(), c.firstCycle);
    sim().clearLog();
    ASSERT_TRUE(form.InviaStringaIO());
    EXPECT_EQ(requests(), c.nextCycle);
}

INSTANTIATE_TEST_SUITE_P(
    Kr, KrCycle,
    ::testing::Values(CycleCase{Kr::Kr480,
                                {rd(19000, 4), rd(1070, 3), rd(1040, 4), rd(100, 2), rd(150, 1), rd(1020, 4), wr(1037, 1),
                                 wr(1000, 1), rd(1073, 4), rd(1077, 4), rd(19400, 4), rd(1001, 1)},
                                {rd(19000, 4), rd(1070, 3), wr(1040, 4), rd(100, 2), rd(150, 1), rd(1020, 4), rd(1073, 4),
                                 rd(1077, 4), rd(19400, 4), rd(1001, 1)}},
                      CycleCase{Kr::Kr310,
                                {rd(19000, 4), rd(1040, 4), rd(100, 2), rd(150, 1), rd(1020, 4), wr(1037, 1), wr(1000, 1),
                                 rd(1060, 1), rd(1061, 1), rd(19400, 1), rd(1001, 1)},
                                {rd(19000, 4), wr(1040, 4), rd(100, 2), rd(150, 1), rd(1020, 4), rd(1060, 1), rd(1061, 1),
                                 rd(19400, 1), rd(1001, 1)}}),
    [](const ::testing::TestParamInfo<CycleCase>& info) { return std::string(controllerOf(info.param.model)); });

class KrCommands : public KrOnSimulator, public ::testing::WithParamInterface<Kr> {
protected:
    KrCommands()
        : KrOnSimulator(GetParam())
    {
    }
};

// Ticks input 16 in test mode, then stops and starts again. The first cycle of the new start must
// write the ticked state, not the power-on defaults.
TEST_P(KrCommands, AfterAStopTheFirstCycleWritesTheTickedInput16)
{
    FormMain& form = start();
    ASSERT_TRUE(form.InviaStringaIO());
    form.Command1->click();
    form.ITest[15]->click();
    ASSERT_TRUE(form.InviaStringaIO());
    form.StartStop->click();
    // The stop takes effect at the click itself, without waiting for a cycle.
    ASSERT_FALSE(state().Communicating);
    sim().clearLog();
    form.StartStop->click();
    ASSERT_TRUE(form.InviaStringaIO());
    // Bit 15 of the mask is input 16; the command word is checked as written, at 1000.
    EXPECT_EQ(writesTo(1037), std::vector<int16_t>{int16_t(0x8000)});
    EXPECT_EQ(writesTo(1000), std::vector<int16_t>{33});
}

// A type the list cannot show keeps the list's entry, which the next cycle writes back.
TEST_P(KrCommands, ATypeTheListCannotShowIsOverwrittenWithTheListsEntry)
{
    // Type 20 on the KR480 and type 6 on the KR310 are missing from their lists, as the display
    // cases show.
    const int unknown = GetParam() == Kr::Kr480 ? 20 : 6;
    sim().setReg(1042, uint16_t(unknown));
    FormMain& form = start();
    ASSERT_TRUE(form.InviaStringaIO());
    // The first cycle only reads the types, so the controller still holds the unknown one.
    EXPECT_EQ(sim().reg(1042), unknown);
    ASSERT_TRUE(form.InviaStringaIO());
    // The second cycle writes the list's entry, whose code is 0.
    EXPECT_EQ(sim().reg(1042), 0);
}

// The KR310's outputs stay between the points: a refused entry writes the kept value again.
TEST_P(KrCommands, ARefusedEntryRewritesTheKeptValueNextCycle)
{
    const int zero = GetParam() == Kr::Kr480 ? 1073 : 1060;
    const int gain = GetParam() == Kr::Kr480 ? 1077 : 1061;
    sim().setReg(zero, 0);
    sim().setReg(gain, 400);
    // 200 of the 0-to-400 span is 5.00 V, the value the refused entry must leave in place.
    sim().setReg(19400, 200);
    FormMain& form = start();
    ASSERT_TRUE(form.InviaStringaIO());
    ASSERT_EQ(form.TextDac[0]->text(), QStringLiteral("5.00"));
    // 10.01 is above AQ1's 10 V range: a beep, the box unchanged.
    scripted->answerInput(QStringLiteral("10.01"));
    form.TextDac1_Click();
    EXPECT_EQ(scripted->beeps(), 1);
    EXPECT_EQ(form.TextDac[0]->text(), QStringLiteral("5.00"));
    sim().clearLog();
    ASSERT_TRUE(form.InviaStringaIO());
    // The refused entry still marks the output changed, so the next cycle writes the kept 200
    // again.
    EXPECT_EQ(writesTo(19400), std::vector<int16_t>{200});
}

INSTANTIATE_TEST_SUITE_P(Kr, KrCommands, ::testing::Values(Kr::Kr480, Kr::Kr310),
                         [](const ::testing::TestParamInfo<Kr>& info) { return std::string(controllerOf(info.param)); });

// ---- Entries and presets (scripted link) ------------------------------------------------------

struct KrEntryCase {
    Kr model;
    int output; // 1 to 4
    const char* answer;
    const char* shown; // the box afterwards; it showed "7.00" before
    bool beep;
};

void PrintTo(const KrEntryCase& c, std::ostream* os)
{
    *os << controllerOf(c.model) << " AQ" << c.output << " " << c.answer;
}

// No simulator: the scripted link answers the start, and only the entry dialog is exercised.
class KrEntry : public TestProgram, public ::testing::WithParamInterface<KrEntryCase> {};

TEST_P(KrEntry, TakesValuesUpToTheOutputsRange)
{
    const KrEntryCase& c = GetParam();
    // Must come before `load`, which builds the window from the current model's tables.
    useTables(c.model);
    ScriptedLink link;
    FormMain& form = load(QString(), &link);
    // `DacValue` and `DacChanged` are indexed by output number from 1, the `TextDac` boxes from 0.
    state().DacValue[size_t(c.output)] = 700;
    form.TextDac[size_t(c.output - 1)]->setText(QStringLiteral("7.00"));
    scripted->answerInput(QString::fromLatin1(c.answer));
    form.TextDac_Click(c.output);
    EXPECT_EQ(form.TextDac[size_t(c.output - 1)]->text(), QString::fromLatin1(c.shown));
    EXPECT_EQ(scripted->beeps(), c.beep ? 1 : 0);
    // Set whether the entry was taken or refused, so the next cycle writes either the new or the
    // kept value.
    EXPECT_TRUE(state().DacChanged[size_t(c.output)]);
    // AQ1 and AQ2 take up to 10 V, AQ3 and AQ4 up to 13 V. The KR310 cases use only output 1.
    const QString range = c.output <= 2 ? QStringLiteral("10.00") : QStringLiteral("13.00");
    EXPECT_EQ(scripted->calls()[0].prompt,
              QStringLiteral("Input the AQ%1 value between 0.00 to %2 Volt").arg(c.output).arg(range));
}

INSTANTIATE_TEST_SUITE_P(Kr, KrEntry,
                         ::testing::Values(KrEntryCase{Kr::Kr480, 1, "10", "10.00", false},
                                           KrEntryCase{Kr::Kr480, 1, "10.00", "10.00", false},
                                           KrEntryCase{Kr::Kr480, 1, "10.01", "7.00", true},
                                           KrEntryCase{Kr::Kr480, 2, "10.01", "7.00", true},
                                           KrEntryCase{Kr::Kr480, 3, "13.00", "13.00", false},
                                           KrEntryCase{Kr::Kr480, 4, "13.01", "7.00", true},
                                           KrEntryCase{Kr::Kr310, 1, "10", "10.00", false},
                                           KrEntryCase{Kr::Kr310, 1, "10.01", "7.00", true}));

struct PresetCase {
    Kr model;
    // The port number, then optionally line settings. " 3 fast 12" names no speed, so the model's
    // preset stays.
    const char* commandLine;
    const char* speed;
};

void PrintTo(const PresetCase& c, std::ostream* os)
{
    *os << controllerOf(c.model) << " '" << c.commandLine << "'";
}

class KrPreset : public TestProgram, public ::testing::WithParamInterface<PresetCase> {};

TEST_P(KrPreset, ChoosesTheModelsSpeedUnlessTheCommandLineNamesOne)
{
    const PresetCase& c = GetParam();
    useTables(c.model);
    ScriptedLink link;
    FormMain& form = load(QString::fromLatin1(c.commandLine), &link);
    EXPECT_EQ(form.ComboBaud->currentText(), QString::fromLatin1(c.speed));
    // The link's settings are compared only once the program has opened it; the selected speed is
    // checked either way.
    if (state().Communicating) {
        EXPECT_EQ(link.settings, QStringLiteral("%1,n,8,1").arg(QLatin1String(c.speed)));
    }
}

INSTANTIATE_TEST_SUITE_P(Kr, KrPreset,
                         ::testing::Values(PresetCase{Kr::Kr480, "", "19200"}, PresetCase{Kr::Kr480, " 3 fast 12", "19200"},
                                           PresetCase{Kr::Kr480, " 1 57600,n,8,1", "57600"},
                                           PresetCase{Kr::Kr310, "", "57600"}, PresetCase{Kr::Kr310, " 3 fast 12", "57600"},
                                           PresetCase{Kr::Kr310, " 1 9600,n,8,1", "9600"}));

// ---- The windows -------------------------------------------------------------------------------

TEST_F(TestProgram, TheKr310WindowHasOneOutputNoColdJunctionAndBlueEncoderLabels)
{
    useTables(Kr::Kr310);
    ScriptedLink link;
    FormMain& form = load(QString(), &link);
    // `isVisible` is false for every widget until the window is shown, so the hidden checks below
    // would pass vacuously without it.
    form.show();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("TestKR310 1.1 - Monitor"));
    EXPECT_FALSE(form.ValoreGiunto->isVisible());
    EXPECT_FALSE(form.LabelGiunto->isVisible());
    EXPECT_TRUE(form.TextDac[0]->isVisible());
    // Outputs 2 to 4 must be hidden; the streamed index names the one that fails.
    for (int n = 1; n < 4; ++n)
        EXPECT_FALSE(form.TextDac[size_t(n)]->isVisible()) << n;
    EXPECT_EQ(form.FrameAnalogOutputs->title(), QStringLiteral("Analog output"));
    EXPECT_TRUE(form.Frame2->isEnabled());
    EXPECT_EQ(form.Label1->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    EXPECT_EQ(form.Label1->text(), QStringLiteral("Encoder 1 (SM20-21)"));
}

struct KrShotCase {
    Kr model;
    const char* file;
};

class KrMonitorPicture : public KrOnSimulator, public ::testing::WithParamInterface<KrShotCase> {
protected:
    KrMonitorPicture()
        : KrOnSimulator(GetParam().model)
    {
    }
};

// Register 1 is the firmware version, read first at start. The encoder words give 65536 for the
// first encoder and -1 for the second.
TEST_P(KrMonitorPicture, Communicating)
{
    sim().setReg(19000, 235);
    sim().setReg(19001, 32767);
    sim().setReg(100, 0x00F5);
    sim().setReg(150, 0x0003);
    sim().setReg(1, 101);
    sim().setReg(1070, 231);
    sim().setReg(1020, 1);
    sim().setReg(1023, 0xFFFF);
    sim().setReg(1022, 0xFFFF);
    sim().setReg(1001, 0x0808);
    FormMain& form = start();
    // Two timer ticks, two cycles, so the lamp reflects a successful cycle before the picture is
    // taken.
    form.TimerTx_Timer();
    form.TimerTx_Timer();
    ASSERT_EQ(form.ShpComm->FillColor(), testtools::colours::kLampBright);
    const QImage shot = screenshot(form, GetParam().file);
    ASSERT_FALSE(shot.isNull());
    EXPECT_EQ(form.ValoreENC1->text(), QStringLiteral("65536"));
    EXPECT_EQ(form.ValoreENC2->text(), QStringLiteral("-1"));
    // Nothing of the window is cut off by its fixed size.
    for (const QWidget* w : form.findChildren<QWidget*>()) {
        if (!w->isVisible() || w->parentWidget() != form.centralWidget())
            continue;
        EXPECT_TRUE(form.centralWidget()->rect().contains(w->geometry())) << w->metaObject()->className();
    }
}

INSTANTIATE_TEST_SUITE_P(Kr, KrMonitorPicture,
                         ::testing::Values(KrShotCase{Kr::Kr480, "testkr480-monitor.png"}, KrShotCase{Kr::Kr310, "testkr310-monitor.png"}),
                         [](const ::testing::TestParamInfo<KrShotCase>& info) { return std::string(controllerOf(info.param.model)); });

} // namespace
} // namespace testtoolstest
