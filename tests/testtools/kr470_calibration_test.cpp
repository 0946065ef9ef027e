// The KR470 calibration window: a run against a simulated KR470A paced at 19200 bit/s (in both
// versions), and over a scripted link the two options' points, status words and lamps, the live
// value, the pictures and what a new opening starts with.
#include "platform/smrx/accesscodes.h"
#include "testtools/frame/formtara.h"
#include "tests/support/simcontroller.h"
#include "tests/testtools/fakelink.h"
#include "tests/testtools/fixture.h"

#include <QImage>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <set>

namespace testtoolstest {
namespace {

using testtools::colours::kCalibrated;
using testtools::colours::kNotCalibrated;

// Indexes the window's two option buttons in TipoKR470, as the tests below cast them to size_t; a
// freshly opened window has Bits10 checked, and Bits16 must be clicked before entering.
enum Option { Bits10 = 0, Bits16 = 1 };

// Runs after CalibrationProgram's constructor, so the KR470 monitor and calibration models it sets
// replace the MT560 ones set there, while the program's folder stays the installed FileInc/ with
// its pictures.
class Kr470Calibration : public CalibrationProgram {
protected:
    Kr470Calibration()
    {
        testtools::setMonitorModel(testtools::kr470MonitorModel());
        testtools::setCalibrationModel(testtools::kr470CalibrationModel());
    }
};

// ---- Against the simulated controller ----------------------------------------------------------

class Kr470CalibrationRun : public Kr470Calibration {
protected:
    // A paced KR470A whose access code is the calibration one the window writes to register 63 on
    // entering, and whose analog inputs are the 10- or 16-bit kind under test.
    static ctlsim::Config config(ctlsim::AnalogInputs inputs)
    {
        ctlsim::Config cfg = testsupport::pacedConfig("KR470A");
        cfg.accessCode = smrx::calibrationAccessCode();
        cfg.analogInputs = inputs;
        return cfg;
    }

    // Loads the monitor with an empty command line and picks COM3, entry kPort - 1 = 2 of the port
    // list, where the simulator answers.
    FormMain& monitor()
    {
        FormMain& form = load(QString());
        form.ComboCom->setCurrentIndex(kPort - 1);
        return form;
    }

    // The writes of registers 60 and 61 the controller received, in order.
    std::vector<std::pair<int, int>> pointAndCommandWrites(const ctlsim::Simulator& sim)
    {
        // Keeps only single-register writes (Modbus function 6) to 60 and 61; the value passes
        // through int16_t so that a word such as FFFFh comes out as -1, not 65535.
        std::vector<std::pair<int, int>> out;
        for (const ctlsim::LogEntry& e : sim.log())
            if (e.kind == ctlsim::LogEntry::Kind::Modbus && e.function == 6 && (e.first == 60 || e.first == 61))
                out.emplace_back(e.first, int(int16_t(e.values.at(0))));
        return out;
    }

    // The first register of every Modbus request, reads and writes alike, so a test can tell a
    // register asked at least once from one never asked.
    static std::set<int> requested(const ctlsim::Simulator& sim)
    {
        std::set<int> out;
        for (const ctlsim::LogEntry& e : sim.log())
            if (e.kind == ctlsim::LogEntry::Kind::Modbus)
                out.insert(e.first);
        return out;
    }
};

// Both versions: 1.06 over the Modbus control, 1.02 over its own RTU master.
class Kr470CalibrationRunOf : public Kr470CalibrationRun, public ::testing::WithParamInterface<bool> {
protected:
    // The test parameter picks the version: true runs the 1.02 models, false keeps the 1.06 ones
    // the fixture set.
    static bool ownMaster() { return GetParam(); }
};

// Each tick writes the selected point to register 60 and then, when a command is queued, one
// command to 61; the expected list at the end follows that pattern tick by tick.
TEST_P(Kr470CalibrationRunOf, SixteenBitsStepsCommandsAndASaveThatTurnsThePointGreen)
{
    testsupport::SimulatedController sim{config(ctlsim::AnalogInputs::Bits16), kPort};
    // The 1.02 models are set before the monitor loads, over the 1.06 ones from the fixture's
    // constructor.
    if (ownMaster()) {
        testtools::setMonitorModel(testtools::kr470v102MonitorModel());
        testtools::setCalibrationModel(testtools::kr470v102CalibrationModel());
    }
    FormMain& main = monitor();
    if (ownMaster())
        main.ComboAddress->setCurrentIndex(0);
    bool shown = false;
    // The calibration window opens modally from the menu, so its checks run inside this hook; an
    // ASSERT here leaves only the lambda, and shown proves the hook ran at all.
    forms::setModalHookForTests([&](QWidget& w) {
        shown = true;
        auto& form = static_cast<FormTara&>(w);
        EXPECT_EQ(form.windowTitle(), ownMaster() ? QStringLiteral("TestKR470 1.2 - Taratura")
                                                  : QStringLiteral("TestKR470 1.6 - Taratura"));
        ASSERT_EQ(form.TipoKR470.size(), 2u);
        EXPECT_TRUE(form.TipoKR470[Bits10]->isChecked());
        EXPECT_EQ(form.ValoreTar[0]->text(), QStringLiteral("-----"));
        form.TipoKR470[Bits16]->click();

        // Entering opens the port, writes the access code to 63 and locks the option buttons until
        // leaving.
        form.KeyEnterTar_Click();
        ASSERT_TRUE(main.link().PortOpen());
        EXPECT_EQ(sim->reg(63), uint16_t(smrx::calibrationAccessCode()));
        EXPECT_FALSE(form.TipoKR470[Bits10]->isEnabled());
        // The first tick writes point 0, the one selected on entry, and colours the point buttons
        // from the status words.
        form.TimerTaratura_Timer();
        ASSERT_EQ(colourOf(form.KeyTipoTar[2]), kNotCalibrated);
        // The live value before any command, the base of the arithmetic checked further down.
        const int before = form.ValoreTar[0]->text().toInt();

        form.KeyTipoTar_Click(2);
        auto clicksThenTicks = [&](std::initializer_list<int> clicks, int ticks) {
            for (int c : clicks)
                form.KeyActionTar_Click(c);
            for (int t = 0; t < ticks; ++t)
                form.TimerTaratura_Timer();
        };
        // Actions 5 and 3 queue +10 and +1: 10 + 10 + 1 · 5 = 25 in seven commands, sent one a
        // tick, so seven of the eight ticks send one and the eighth writes only the point.
        clicksThenTicks({5, 5, 3, 3, 3, 3, 3}, 8); // +25, and a tick with nothing left
        // Actions 6 and 4 queue -10 and -1: -10 - 1 · 3 = -13 over four ticks.
        clicksThenTicks({6, 4, 4, 4}, 4);          // -13
        clicksThenTicks({5, 5, 1}, 2);             // execute drops the steps
        clicksThenTicks({1, 3}, 2);                // a step drops the execute
        // The two tens dropped by the execute add nothing and the step that replaced the second
        // execute adds 1, so the value moved by 25 - 13 + 1 = 13.
        EXPECT_EQ(form.ValoreTar[0]->text().toInt(), before + 25 - 13 + 1);
        // Command 2 saves the selected point: after its tick point 2 turns from red to green while
        // its neighbour 3 stays red.
        clicksThenTicks({2}, 1);                   // save
        EXPECT_EQ(colourOf(form.KeyTipoTar[2]), kCalibrated);
        EXPECT_EQ(colourOf(form.KeyTipoTar[3]), kNotCalibrated);

        // Leaving blanks the value and frees the options at once; the port is closed only by the
        // tick that follows.
        form.KeyEscTar_Click();
        EXPECT_EQ(form.ValoreTar[0]->text(), QStringLiteral("-----"));
        EXPECT_TRUE(form.TipoKR470[Bits10]->isEnabled());
        form.TimerTaratura_Timer();
        EXPECT_FALSE(main.link().PortOpen());
        // Once out of calibration the window can be closed from its control menu.
        EXPECT_TRUE(FormTara::Unload(forms::vbFormControlMenu));
    });
    main.MenuTaratura->trigger();
    ASSERT_TRUE(shown);

    // The first entry is the entry tick; after it come pairs of a point write and a command, with
    // a lone point write for each tick that had nothing queued.
    std::vector<std::pair<int, int>> expected = {
        {60, 0},                                                                    // the first tick
        {60, 2}, {61, 5}, {60, 2}, {61, 5}, {60, 2}, {61, 3}, {60, 2}, {61, 3}, {60, 2}, {61, 3}, {60, 2}, {61, 3},
        {60, 2}, {61, 3}, {60, 2},                                                  // +25
        {60, 2}, {61, 6}, {60, 2}, {61, 4}, {60, 2}, {61, 4}, {60, 2}, {61, 4},     // -13
        {60, 2}, {61, 1}, {60, 2},                                                  // execute
        {60, 2}, {61, 3}, {60, 2},                                                  // the step
        {60, 2}, {61, 2},                                                           // save
    };
    // 1.06's closing tick still writes the point; 1.02's master sends nothing once leaving.
    if (!ownMaster())
        expected.emplace_back(60, 2);
    EXPECT_EQ(pointAndCommandWrites(*sim), expected);
    // 258 is the 10-bit option's status word, which a 16-bit run never asks.
    EXPECT_EQ(requested(*sim).count(258), 0u);
}

// Names the two runs v102 and v106 after the parameter.
INSTANTIATE_TEST_SUITE_P(Versions, Kr470CalibrationRunOf, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "v102" : "v106"); });

// With the 10-bit option, left as the window opens, point 43 is saved with command 2 on one tick:
// it alone turns green, 44 and 1 stay red, and the lamps come from 258 without any read of 245 to
// 248.
TEST_F(Kr470CalibrationRun, TenBitsReadsOnly258AndSavesPoint43)
{
    testsupport::SimulatedController sim{config(ctlsim::AnalogInputs::Bits10), kPort};
    load(QString()).ComboCom->setCurrentIndex(kPort - 1);
    FormTara& form = FormTara::Load();
    form.KeyEnterTar_Click();
    form.TimerTaratura_Timer();
    ASSERT_EQ(colourOf(form.KeyTipoTar[43]), kNotCalibrated);
    form.KeyTipoTar_Click(43);
    form.KeyActionTar_Click(2);
    form.TimerTaratura_Timer();
    EXPECT_EQ(colourOf(form.KeyTipoTar[43]), kCalibrated);
    EXPECT_EQ(colourOf(form.KeyTipoTar[44]), kNotCalibrated);
    EXPECT_EQ(colourOf(form.KeyTipoTar[1]), kNotCalibrated);
    const std::set<int> regs = requested(*sim);
    EXPECT_EQ(regs.count(258), 1u);
    for (int reg = 245; reg <= 248; ++reg)
        EXPECT_EQ(regs.count(reg), 0u) << reg;
}

// Register 63 refusing the access code makes the entry fail as a whole: the port is closed again,
// no access code is kept, Enter stays available while Esc, the timer and the point buttons stay
// off, the options stay free and no value is shown.
TEST_F(Kr470CalibrationRun, AnExceptionOnTheAccessCodeLeavesTheWindowOutOfCalibrationWithThePortClosed)
{
    testsupport::SimulatedController sim{config(ctlsim::AnalogInputs::Bits16), kPort};
    sim->changeFaults([](ctlsim::Faults& f) { f.registerExceptions[63] = 4; });
    FormMain& main = monitor();
    FormTara& form = FormTara::Load();
    form.TipoKR470[Bits16]->click();
    form.KeyEnterTar_Click();
    EXPECT_FALSE(main.SMRX1.PortOpen());
    EXPECT_EQ(state().AccessCode, 0);
    EXPECT_TRUE(form.KeyEnterTar->isEnabled());
    EXPECT_FALSE(form.KeyEscTar->isEnabled());
    EXPECT_FALSE(form.TimerTaratura.isActive());
    EXPECT_FALSE(form.KeyTipoTar[2]->isEnabled());
    EXPECT_TRUE(form.TipoKR470[Bits10]->isEnabled());
    EXPECT_EQ(form.ValoreTar[0]->text(), QStringLiteral("-----"));
}

// ---- Over a scripted link ----------------------------------------------------------------------

class Kr470Scripted : public Kr470Calibration {
protected:
    // Opens the calibration window over the scripted link with the given option and enters; a
    // running timer shows the entry worked, and the log is cleared so a test sees only what
    // follows the entry.
    FormTara& entered(Option option)
    {
        load(QString(), &link);
        FormTara& form = FormTara::Load();
        form.TipoKR470[size_t(option)]->click();
        form.KeyEnterTar_Click();
        EXPECT_TRUE(form.TimerTaratura.isActive());
        link.log.clear();
        return form;
    }

    // Its registers answer the windows' reads: a register set here before a tick is what that tick
    // reads.
    ScriptedLink link;
};

// One status-word case: the option, the words put in the status registers and the point codes
// expected red.
struct Kr470LampCase {
    const char* name;
    Option option;
    std::map<int, uint16_t> words; // status registers not listed hold 0
    std::set<int> red;
};

// Lets gtest print a case by its name.
void PrintTo(const Kr470LampCase& c, std::ostream* os)
{
    *os << c.name;
}

class Kr470Lamps : public Kr470Scripted, public ::testing::WithParamInterface<Kr470LampCase> {};

// All five status registers are zeroed before the case's words go in, so only those bits can mark
// points; a button counts as coloured when colourOf gives a valid colour, which the plain face
// does not.
TEST_P(Kr470Lamps, FollowTheOptionsStatusWords)
{
    const Kr470LampCase& c = GetParam();
    FormTara& form = entered(c.option);
    for (int reg : {245, 246, 247, 248, 258})
        link.registers[reg] = 0;
    for (auto [reg, value] : c.words)
        link.registers[reg] = int16_t(value);
    form.TimerTaratura_Timer();

    std::set<int> red;
    std::set<int> coloured;
    for (size_t code = 0; code < form.KeyTipoTar.size(); ++code) {
        const QColor colour = colourOf(form.KeyTipoTar[code]);
        if (colour == kNotCalibrated)
            red.insert(int(code));
        if (colour.isValid())
            coloured.insert(int(code));
    }
    EXPECT_EQ(red, c.red);
    // The 10-bit option colours only its three points; the 16-bit one colours 52 codes, 1 to 52,
    // 43 and 44 included though disabled, and never point 0.
    const std::set<int> tenBitLamps = {1, 43, 44};
    if (c.option == Bits10) {
        EXPECT_EQ(coloured, tenBitLamps);
    } else {
        EXPECT_EQ(coloured.size(), 52u);
        EXPECT_EQ(coloured.count(0), 0u);
    }
    // Any request at or above 245 is a status read: the 16-bit option must ask 245 to 248 and the
    // 10-bit one only 258.
    std::set<int> statusRead;
    for (const Request& r : link.log)
        if (r.first >= 245)
            statusRead.insert(r.first);
    const std::set<int> statusRegisters = c.option == Bits10 ? std::set<int>{258} : std::set<int>{245, 246, 247, 248};
    EXPECT_EQ(statusRead, statusRegisters);
}

// In 245 bits 0 to 3 all mark point 1 and bit b from 4 up marks point b - 2, each next word going
// on 16 points: bit 0 of 246 is 14, bits 13 and 14 of 247 are 43 and 44, bit 6 of 248 is 52 and
// bit 7 up marks nothing. In 258 bits 3, 4 and 5 are points 1, 43 and 44.
INSTANTIATE_TEST_SUITE_P(
    Kr470, Kr470Lamps,
    ::testing::Values(Kr470LampCase{"point_13_bit_15_of_245", Bits16, {{245, 0x8000}}, {13}},
                      Kr470LampCase{"point_14_bit_0_of_246", Bits16, {{246, 0x0001}}, {14}},
                      Kr470LampCase{"point_52_bit_6_of_248", Bits16, {{248, 0x0040}}, {52}},
                      Kr470LampCase{"point_1_any_of_bits_0_to_3", Bits16, {{245, 0x0004}}, {1}},
                      Kr470LampCase{"points_43_44_coloured_though_disabled", Bits16, {{247, 0x6000}}, {43, 44}},
                      Kr470LampCase{"bits_55_up_colour_nothing", Bits16, {{248, 0xFF80}}, {}},
                      Kr470LampCase{"ten_bits_point_1", Bits10, {{258, 0x0008}}, {1}},
                      Kr470LampCase{"ten_bits_point_43", Bits10, {{258, 0x0010}}, {43}},
                      Kr470LampCase{"ten_bits_point_44", Bits10, {{258, 0x0020}}, {44}},
                      Kr470LampCase{"ten_bits_higher_bits_colour_nothing", Bits10, {{258, 0xFFC0}}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The 10-bit option enables point 0 and its three points; the 16-bit one enables 0 to 52 but for
// 43 and 44.
TEST_F(Kr470Scripted, EachOptionEnablesItsPointsOnEntry)
{
    const std::map<Option, std::set<int>> expected = {
        {Bits10, {0, 1, 43, 44}},
        {Bits16, [] {
             std::set<int> s;
             for (int c = 0; c <= 52; ++c)
                 if (c != 43 && c != 44)
                     s.insert(c);
             return s;
         }()},
    };
    for (const auto& [option, points] : expected) {
        FormTara& form = entered(option);
        std::set<int> enabled;
        for (size_t code = 0; code < form.KeyTipoTar.size(); ++code)
            if (form.KeyTipoTar[code]->isEnabled())
                enabled.insert(int(code));
        EXPECT_EQ(enabled, points) << "option " << option;
        // Leaving, letting the tick close the port, closing the window and discarding the monitor
        // make the next entered() start from a fresh load.
        form.KeyEscTar_Click();
        form.TimerTaratura_Timer();
        ASSERT_TRUE(FormTara::Unload(forms::vbFormControlMenu));
        FormMain::Discard();
    }
}

// A live-value case: the word in register 62, whether its read fails, and the text expected.
struct LiveCase {
    const char* name;
    uint16_t word;
    bool fails;
    const char* shown;
};

class Kr470Live : public Kr470Scripted, public ::testing::WithParamInterface<LiveCase> {};

// The word is shown as a signed 16-bit value: 8000h is -32768 and FFFFh is -1; a failed read shows
// the same dashes as before entering.
TEST_P(Kr470Live, ShowsRegister62AsASignedWord)
{
    const LiveCase& c = GetParam();
    FormTara& form = entered(Bits16);
    // Stored through int16_t so the scripted register holds the signed form of the word.
    link.registers[62] = int16_t(c.word);
    if (c.fails)
        link.failingReads.insert(62);
    form.TimerTaratura_Timer();
    EXPECT_EQ(form.ValoreTar[0]->text(), QString::fromLatin1(c.shown));
}

INSTANTIATE_TEST_SUITE_P(Kr470, Kr470Live,
                         ::testing::Values(LiveCase{"lowest", 0x8000, false, "-32768"}, LiveCase{"minus_one", 0xFFFF, false, "-1"},
                                           LiveCase{"positive", 1234, false, "1234"}, LiveCase{"failed_read", 7, true, "-----"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Selecting a point shows its instruction and its SW1 picture; the 10-bit gain points keep the
// picture that is shown.
TEST_F(Kr470Scripted, SelectingAPointShowsItsInstructionAndJumperPicture)
{
    FormTara& form = entered(Bits10);
    const QImage voltage = installedPicture("SW1-V.bmp");
    ASSERT_FALSE(voltage.isNull());
    // The three other pictures must differ from the voltage one, or the equality checks below
    // could not tell them apart.
    for (const char* name : {"SW1-mA.bmp", "SW1-TC.bmp", "SW1-PT.bmp"})
        ASSERT_NE(installedPicture(name), voltage) << name;

    form.KeyTipoTar_Click(1);
    EXPECT_EQ(form.TextInfo->toPlainText(),
              QStringLiteral("Applicare 10.00 V tra la massa analogica e [AI1]-[AI2]-[AI3]-[AI4]"));
    EXPECT_EQ(pictureOf(form), voltage);
    form.KeyTipoTar_Click(43);
    EXPECT_EQ(form.TextInfo->toPlainText(), QStringLiteral("Applicare 20.00 mA tra [AI1] e la massa analogica"));
    EXPECT_EQ(pictureOf(form), voltage);
    // Point 0 carries no instruction, so the text is emptied.
    form.KeyTipoTar_Click(0);
    EXPECT_TRUE(form.TextInfo->toPlainText().isEmpty());

    // Leaving, letting the tick close the port, switching to 16 bits and entering again, so that
    // point 18 shows the PT picture of that option.
    form.KeyEscTar_Click();
    form.TimerTaratura_Timer();
    form.TipoKR470[Bits16]->click();
    form.KeyEnterTar_Click();
    form.KeyTipoTar_Click(18);
    EXPECT_EQ(form.TextInfo->toPlainText(), QStringLiteral("Applicare 100.0 ohm tra [AI1]-[AI2] e la massa analogica"));
    EXPECT_EQ(pictureOf(form), installedPicture("SW1-PT.bmp"));
}

TEST_F(Kr470Scripted, ReopeningStartsWithTenBitsAndNoValueAndKeepsPendingSteps)
{
    FormTara& form = entered(Bits16);
    // Action 5 three times queues 30 steps.
    for (int ten = 0; ten < 3; ++ten)
        form.KeyActionTar_Click(5);
    form.TimerTaratura_Timer(); // one ten goes out
    form.KeyEscTar_Click();
    form.TimerTaratura_Timer(); // and one more with the tick that closes the port
    ASSERT_TRUE(FormTara::Unload(forms::vbFormControlMenu));
    // Of the 30 queued, one ten went on the tick in calibration and one on the closing tick, so 10
    // remain in the shared state after the window closes.
    EXPECT_EQ(state().PendingSteps, 10);

    // A new opening resets the option to 10 bits and blanks the value, but does not drop the steps
    // kept in the state.
    FormTara& again = FormTara::Load();
    EXPECT_TRUE(again.TipoKR470[Bits10]->isChecked());
    EXPECT_FALSE(again.TipoKR470[Bits16]->isChecked());
    EXPECT_EQ(again.ValoreTar[0]->text(), QStringLiteral("-----"));
    link.log.clear();
    again.KeyEnterTar_Click();
    again.TimerTaratura_Timer();
    std::vector<int16_t> commands;
    for (const Request& r : link.log)
        if (r.first == 61)
            commands.push_back(r.values[0]);
    EXPECT_EQ(commands, std::vector<int16_t>{5}); // the step left over goes out on point 0
    EXPECT_EQ(state().PendingSteps, 0);
}

// ---- Screenshot --------------------------------------------------------------------------------

TEST_F(Kr470Scripted, ScreenshotInCalibrationWithAPointSelected)
{
    // Entering with the 16-bit option, so the lamps come from 245 to 248 and the value from
    // register 62.
    FormTara& form = entered(Bits16);
    link.registers[245] = int16_t(0x00F0); // points 2 to 5 not calibrated
    link.registers[246] = 0;
    link.registers[247] = int16_t(0x0300); // 38, 39
    link.registers[248] = 0;
    link.registers[62] = -1234;
    // Point 20 is selected; no status bit marks it, so it shows green.
    form.KeyTipoTar_Click(20);
    form.TimerTaratura_Timer();
    const QImage shot = screenshot(form, "testkr470-calibration.png");
    ASSERT_FALSE(shot.isNull());

    // Samples 4 pixels in from a button's left edge at mid-height, scaled by the grab's device
    // pixel ratio because the picture is in device pixels while mapTo gives logical ones.
    auto centre = [&](QWidget* w) { return w->mapTo(&form, QPoint(4, w->height() / 2)) * shot.devicePixelRatio(); };
    EXPECT_EQ(shot.pixelColor(centre(form.KeyTipoTar[2])), kNotCalibrated);
    EXPECT_EQ(shot.pixelColor(centre(form.KeyTipoTar[20])), kCalibrated);
    EXPECT_FALSE(form.ImageDip->pixmap().isNull());
    EXPECT_EQ(form.ValoreTar[0]->text(), QStringLiteral("-1234"));
    // Each of these widgets must lie wholly inside the window.
    for (QWidget* w : std::initializer_list<QWidget*>{form.ValoreTar[0], form.ImageDip, form.KeyActionTar[6], form.Rx})
        EXPECT_TRUE(form.rect().contains(w->geometry())) << "clipped";
}

} // namespace
} // namespace testtoolstest
