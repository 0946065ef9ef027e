// The calibration windows of TestKR480 and TestKR310: the analog input variant options, the
// points each entry enables, what a tick reads, the status colours, the point selection, the
// KR310's visible controls, runs against the simulated controllers and pictures of the windows.
#include "platform/smrx/accesscodes.h"
#include "testtools/frame/formtara.h"
#include "tests/support/clipping.h"
#include "tests/support/scopedenv.h"
#include "tests/testtools/fakelink.h"
#include "tests/testtools/krfixture.h"

#include <QAbstractButton>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <algorithm>
#include <cctype>
#include <set>

namespace testtoolstest {
namespace {

using testtools::colours::kCalibrated;
using testtools::colours::kNotCalibrated;

// Fixture for each test that drives the calibration window against a scripted link: open and
// entered both pass that link to load. Tests then seed link.registers before a tick and compare
// link.log or link.requests() after it.
class KrCalibration : public CalibrationProgram {
protected:
    // The monitor as started without arguments and the calibration window loaded.
    FormTara& open(Kr model)
    {
        // The model's tables are chosen before load, so the window is built against that model.
        useTables(model);
        load(QString(), &link);
        return FormTara::Load();
    }

    // Entered, on the 10-bit inputs when asked (chosen after a first leaving, as the operator
    // must); the log starts after the entry.
    FormTara& entered(Kr model, bool tenBit = false)
    {
        FormTara& form = open(model);
        // The 10-bit option is clicked only after a first entry and Esc. TheKr480OptionsStart...
        // shows that both options stay disabled during calibration.
        if (tenBit) {
            form.KeyEnterTar_Click();
            form.KeyEscTar_Click();
            form.TipoKR470.at(0)->click();
        }
        form.KeyEnterTar_Click();
        // With the log cleared here, link.log.at(0) in the tests is the first request of the first
        // tick after entry, not a request made by the entry itself.
        link.log.clear();
        return form;
    }

    ScriptedLink link;
};

// ---- The variant options -----------------------------------------------------------------------

TEST_F(KrCalibration, TheKr480OptionsStartAt16BitAtEachOpenAndAreFreeAfterTheFirstLeaving)
{
    // Two openings, each ending in Unload, check that a fresh window starts again at 16 bit even
    // after the 10-bit option was picked in the first one.
    for (int opening = 0; opening < 2; ++opening) {
        FormTara& form = open(Kr::Kr480);
        form.show();
        // Index 0 is the 10-bit option and index 1 the 16-bit one, which starts checked and is the
        // only enabled option before any leaving.
        ASSERT_EQ(form.TipoKR470.size(), 2u);
        EXPECT_EQ(form.TipoKR470[0]->text(), QStringLiteral("KR480-x0 (Analogical Input 10BIT)"));
        EXPECT_TRUE(form.TipoKR470[1]->isChecked());
        EXPECT_FALSE(form.TipoKR470[0]->isEnabled());
        EXPECT_TRUE(form.TipoKR470[1]->isEnabled());
        EXPECT_FALSE(form.TipoKR470[0]->isVisible()); // below the client area

        // Both options are locked while calibrating, so the variant cannot be switched by a click.
        form.KeyEnterTar_Click();
        EXPECT_FALSE(form.TipoKR470[0]->isEnabled());
        EXPECT_FALSE(form.TipoKR470[1]->isEnabled());
        form.KeyEscTar_Click();
        // Esc alone does not free the options; they are enabled only once this tick has closed the
        // port.
        form.TimerTaratura_Timer(); // the tick that closes the port
        EXPECT_TRUE(form.TipoKR470[0]->isEnabled());
        EXPECT_TRUE(form.TipoKR470[1]->isEnabled());
        form.TipoKR470[0]->click();
        EXPECT_TRUE(form.TipoKR470[0]->isChecked());
        EXPECT_FALSE(form.TipoKR470[1]->isChecked());
        // Unload must succeed, or the second pass would reuse the open window.
        ASSERT_TRUE(FormTara::Unload());
    }
}

TEST_F(KrCalibration, TheKr310HasNoVariantOptions)
{
    EXPECT_TRUE(open(Kr::Kr310).TipoKR470.empty());
}

// The variant is taken from the options on every tick, even one changed while calibrating.
TEST_F(KrCalibration, EachTickReadsTheStatusOfTheOptionSelectedNow)
{
    FormTara& form = entered(Kr::Kr480);
    form.TimerTaratura_Timer();
    // 10090 is the last status word read by the 16-bit variant, and 10058 the only one read by the
    // 10-bit variant. So the last request shows which option the tick read.
    EXPECT_EQ(link.log.back().first, 10090);
    // setChecked bypasses the disabled state that a click would meet, and the very next tick
    // already reads the 10-bit word.
    form.TipoKR470[0]->setChecked(true);
    link.log.clear();
    form.TimerTaratura_Timer();
    EXPECT_EQ(link.log.back().first, 10058);
}

// ---- Entering and ticking ----------------------------------------------------------------------

struct VariantCase {
    const char* name;
    Kr model;
    bool tenBit;
    // Every other point button is expected to be disabled after entry.
    std::set<int> enabled;          // the point buttons entering enables
    int point;                      // one of them, given a command
    // The requests come in order: the point and command writes first, then the reads.
    std::vector<Req> tick;          // the requests of a tick with a command
};

// gtest prints a failing parameter through this overload, so a failure shows the case name rather
// than the struct's bytes.
void PrintTo(const VariantCase& c, std::ostream* os)
{
    *os << c.name;
}

// Codes 0 to 93 except 43 to 46 give 90 points. The four left out are exactly the 10-bit-only
// points of the kr480_10_bit case.
std::set<int> kr480SixteenBit()
{
    std::set<int> s;
    for (int code = 0; code <= 93; ++code)
        if (code < 43 || code > 46)
            s.insert(code);
    return s;
}

class KrVariant : public KrCalibration, public ::testing::WithParamInterface<VariantCase> {};

TEST_P(KrVariant, EnteringEnablesTheVariantsPoints)
{
    const VariantCase& c = GetParam();
    FormTara& form = entered(c.model, c.tenBit);
    // The button count depends only on the model, 94 or 16, whatever the variant. The variant only
    // changes which buttons are enabled.
    ASSERT_EQ(form.KeyTipoTar.size(), c.model == Kr::Kr480 ? 94u : 16u);
    for (size_t code = 0; code < form.KeyTipoTar.size(); ++code)
        EXPECT_EQ(form.KeyTipoTar[code]->isEnabled(), c.enabled.count(int(code)) != 0) << "point " << code;
}

// A command goes out with the reply time-out in force, on every point, and the tick reads the
// variant's status words and nothing else.
TEST_P(KrVariant, ATickSendsTheCommandAndReadsTheVariantsStatusWords)
{
    const VariantCase& c = GetParam();
    FormTara& form = entered(c.model, c.tenBit);
    // The time-out is taken after entry, so the check below proves that the command tick leaves it
    // as entry set it.
    const int32_t timeout = link.replyTimeout;
    form.KeyTipoTar_Click(c.point);
    form.KeyActionTar_Click(1);
    form.TimerTaratura_Timer();
    // For kr480_10_bit the expected requests are: write 60, write 61, read 64 to 67, then the
    // single read of 10058. None of the 16-bit words 10085 to 10090 appear.
    EXPECT_EQ(link.requests(), c.tick);
    // The second request is the write to 61, and it carries the action code 1 clicked above.
    EXPECT_EQ(link.log.at(1).values, std::vector<int16_t>{1});
    EXPECT_EQ(link.replyTimeout, timeout);
}

// The name field becomes the test name, for example
// Kr/KrVariant.EnteringEnablesTheVariantsPoints/kr310.
INSTANTIATE_TEST_SUITE_P(
    Kr, KrVariant,
    ::testing::Values(
        VariantCase{"kr480_16_bit", Kr::Kr480, false, kr480SixteenBit(), 92,
                    std::vector<Req>{wr1(60), wr1(61)} + each(rd1, 64, 67) + each(rd1, 10085, 10090)},
        VariantCase{"kr480_10_bit", Kr::Kr480, true, {0, 1, 43, 44, 45, 46}, 45,
                    std::vector<Req>{wr1(60), wr1(61)} + each(rd1, 64, 67) + std::vector<Req>{rd(10058)}},
        VariantCase{"kr310", Kr::Kr310, false, {0, 2, 5, 11, 12, 13, 14, 15}, 13,
                    std::vector<Req>{wr1(60), wr1(61)} + each(rd1, 64, 67) + each(rd1, 10020, 10021)}),
    [](const ::testing::TestParamInfo<VariantCase>& info) { return std::string(info.param.name); });

// ---- Status colours ----------------------------------------------------------------------------

struct KrColourCase {
    const char* name;
    Kr model;
    bool tenBit;
    // An all-zero status leaves every enabled point but 0 green, since a set bit is what marks a
    // point red.
    std::vector<std::pair<int, int>> words; // status registers not listed hold 0
    std::set<int> red;                      // every other enabled point but 0 is green
};

void PrintTo(const KrColourCase& c, std::ostream* os)
{
    *os << c.name;
}

class KrColours : public KrCalibration, public ::testing::WithParamInterface<KrColourCase> {};

TEST_P(KrColours, EnabledPointsTakeTheirStatusAndTheOthersStayPlain)
{
    const KrColourCase& c = GetParam();
    FormTara& form = entered(c.model, c.tenBit);
    // The registers are seeded before the tick so that its status reads return these values.
    for (auto [reg, value] : c.words)
        link.registers[reg] = int16_t(value);
    form.TimerTaratura_Timer();
    for (size_t code = 0; code < form.KeyTipoTar.size(); ++code) {
        const testtools::ColourButton* b = form.KeyTipoTar[code];
        // Point 0 and disabled buttons keep no colour, which is represented as an invalid QColor.
        // Each listed point expects kNotCalibrated and each remaining one kCalibrated.
        const QColor expected = code == 0 || !b->isEnabled() ? QColor()
                                : c.red.count(int(code))     ? kNotCalibrated
                                                             : kCalibrated;
        // value_or maps a button with no back colour to the same invalid QColor, so the plain
        // buttons compare equal.
        EXPECT_EQ(b->BackColor().value_or(QColor()), expected) << "point " << code;
    }
}

// Worked cases: 0x0011 in 10058 sets bits 0 and 4, which redden points 1 and 43. 0x0400 in 10020
// sets bit 10, which reddens 11 and also the all-channel point 15. The "colour_nothing" cases show
// that those bits map to no point.
INSTANTIATE_TEST_SUITE_P(
    Kr, KrColours,
    ::testing::Values(KrColourCase{"kr480_10087_bit_12_is_the_cold_junction", Kr::Kr480, false, {{10087, 0x1000}}, {42}},
                      KrColourCase{"kr480_10089_bit_12_is_aq3", Kr::Kr480, false, {{10089, 0x1000}}, {92}},
                      KrColourCase{"kr480_10089_bits_14_15_colour_nothing", Kr::Kr480, false, {{10089, 0xC000}}, {}},
                      KrColourCase{"kr480_10090_colours_nothing", Kr::Kr480, false, {{10090, 0xFFFF}}, {}},
                      KrColourCase{"kr480_10058_0011h", Kr::Kr480, true, {{10058, 0x0011}}, {1, 43}},
                      KrColourCase{"kr480_10058_high_byte_colours_nothing", Kr::Kr480, true, {{10058, 0xFF00}}, {}},
                      KrColourCase{"kr310_bit_0_only_the_all_channel_point", Kr::Kr310, false, {{10020, 0x0001}}, {13}},
                      KrColourCase{"kr310_bit_1", Kr::Kr310, false, {{10020, 0x0002}}, {2, 13}},
                      KrColourCase{"kr310_bit_10", Kr::Kr310, false, {{10020, 0x0400}}, {11, 15}},
                      KrColourCase{"kr310_bit_11", Kr::Kr310, false, {{10020, 0x0800}}, {12, 15}},
                      KrColourCase{"kr310_bits_12_to_15_colour_nothing", Kr::Kr310, false, {{10020, 0xF000}}, {}},
                      KrColourCase{"kr310_10021_colours_nothing", Kr::Kr310, false, {{10021, 0xFFFF}}, {}}),
    [](const ::testing::TestParamInfo<KrColourCase>& info) { return std::string(info.param.name); });

// ---- Selection ---------------------------------------------------------------------------------

struct KrSelectionCase {
    const char* name;
    Kr model;
    bool tenBit;
    // The clicks are made in order, and only the last decides the caption, the bold button and the
    // number shown.
    std::vector<int> clicks;
    const char* caption; // of the last one clicked
    const char* info;
    // The KR310 window has no ImageDip at all, and that is checked instead of a picture.
    const char* picture; // nullptr: the window has none
};

void PrintTo(const KrSelectionCase& c, std::ostream* os)
{
    *os << c.name;
}

class KrSelection : public KrCalibration, public ::testing::WithParamInterface<KrSelectionCase> {};

TEST_P(KrSelection, ShowsTheRowsTextAndPictureAndMarksOneButton)
{
    const KrSelectionCase& c = GetParam();
    FormTara& form = entered(c.model, c.tenBit);
    // Earlier clicks let a case check what a later click replaces and what it leaves. For example,
    // kr310_all_channels_keep_the_text clicks 5 and then 13, and the info still shows point 5's
    // text.
    for (int code : c.clicks)
        form.KeyTipoTar_Click(code);
    const int last = c.clicks.back();
    EXPECT_EQ(form.KeyTipoTar[size_t(last)]->text(), QString::fromLatin1(c.caption));
    // The selected code is stored in the program state and shown as a plain number, so code 92
    // shows "92".
    EXPECT_EQ(state().CalibrationType, last);
    EXPECT_EQ(form.TextTipoTaratura->text(), QString::number(last));
    // Exactly one button is bold, so selecting a new point must unbold the previous one.
    for (size_t p = 0; p < form.KeyTipoTar.size(); ++p)
        EXPECT_EQ(form.KeyTipoTar[p]->font().bold(), int(p) == last) << "button " << p;
    EXPECT_EQ(form.TextInfo->toPlainText(), QString::fromLatin1(c.info));
    if (c.picture) {
        const QImage expected = installedPicture(c.picture);
        // A missing installed file yields a null image, and the test stops here rather than
        // compare against nothing.
        ASSERT_FALSE(expected.isNull()) << c.picture;
        EXPECT_EQ(pictureOf(form), expected);
    } else {
        EXPECT_EQ(form.ImageDip, nullptr);
    }
    // Selecting only records the point; nothing is written until the next tick.
    EXPECT_TRUE(link.log.empty()); // the next tick sends the point
}

// Clicking 0 after a point shows "NO TARATURA" and empties the info. On the KR480 the picture then
// becomes DIP-TC.bmp.
INSTANTIATE_TEST_SUITE_P(
    Kr, KrSelection,
    ::testing::Values(
        KrSelectionCase{"kr480_aq3_gain", Kr::Kr480, false, {0, 92}, "AQ3 - GAIN 10 V",
                      "Tarare 10.000 V tra [AQ3] e la massa delle uscite analogiche [AQ-COM]", "DIP-V.bmp"},
        KrSelectionCase{"kr480_aq4_gain", Kr::Kr480, false, {93}, "AQ4 - GAIN 10 V",
                      "Tarare 10.000 V tra [AQ4] e la massa delle uscite analogiche [AQ-COM]", "DIP-V.bmp"},
        KrSelectionCase{"kr480_ntc_offset", Kr::Kr480, false, {73}, "AI3 - OFFSET NTC",
                      "Applicare 10.00 Kohm tra [AI3] e la massa analogica", "DIP-PT2.bmp"},
        KrSelectionCase{"kr480_none_after_a_point", Kr::Kr480, false, {92, 0}, "NO TARATURA", "", "DIP-TC.bmp"},
        KrSelectionCase{"kr480_10_bit_gain_keeps_the_picture", Kr::Kr480, true, {1, 45}, "AI3 - GAIN 20 mA",
                      "Applicare 20.00 mA tra [AI3] e la massa analogica", "DIP-10V-10BIT.bmp"},
        KrSelectionCase{"kr310_ai2_gain", Kr::Kr310, false, {2}, "AI2 - GAIN 10 V 10 bit",
                      "Applicare 10.00 V tra la massa analogica e [AI2]", nullptr},
        KrSelectionCase{"kr310_ntc_gain", Kr::Kr310, false, {12}, "AI4 - GAIN NTC 10 bit",
                      "Applicare 10 Kohm tra [AI4] e la massa analogica", nullptr},
        KrSelectionCase{"kr310_all_channels_keep_the_text", Kr::Kr310, false, {5, 13}, "AI1..AI4 - GAIN 10V 10 bit",
                      "Applicare 20.00 mA tra [AI1] e la massa analogica", nullptr},
        KrSelectionCase{"kr310_none_empties_the_text", Kr::Kr310, false, {5, 0}, "NO TARATURA", "", nullptr}),
    [](const ::testing::TestParamInfo<KrSelectionCase>& info) { return std::string(info.param.name); });

// ---- The KR310's visible controls ------------------------------------------------------------

TEST_F(KrCalibration, TheKr310MirrorsShowNoCodeAndItsNoneButtonDropsThePendingSteps)
{
    // The access code comes from the environment for this test only; ScopedEnv restores the
    // variable when it goes out of scope.
    const testsupport::ScopedEnv code("LADRIX_CALIBRATION_ACCESS_CODE", QStringLiteral("0x4321"));
    FormTara& form = open(Kr::Kr310);
    form.show();
    // These four controls must be visible on the KR310; the KR480 keeps KeyActionTar[0] hidden
    // (see the next test).
    for (QWidget* w : {static_cast<QWidget*>(form.KeyActionTar[0]), static_cast<QWidget*>(form.TextPasswordTar),
                       static_cast<QWidget*>(form.TextTipoTaratura), static_cast<QWidget*>(form.TextAzioneTar)})
        EXPECT_TRUE(w->isVisible());
    form.KeyEnterTar_Click();
    // The code is shown masked. No line edit may hold it, in either its hex digits or its decimal
    // form.
    EXPECT_EQ(form.TextPasswordTar->text(), QStringLiteral("****"));
    for (const QLineEdit* e : form.findChildren<QLineEdit*>())
        EXPECT_FALSE(e->text().contains(QStringLiteral("4321")) || e->text() == QString::number(0x4321)) << e->text().toStdString();

    form.TimerTaratura_Timer();
    // The first tick after entry is run and its requests are dropped, so the check below sees only
    // the tick after the two clicks.
    link.log.clear();
    form.KeyActionTar[5]->click(); // "+ 10"
    // Action 0 replaces the pending "+ 10" before any tick sends it, and the action field goes
    // back to 0.
    form.KeyActionTar[0]->click(); // "0 - NESSUNA TARATURA"
    EXPECT_EQ(form.TextAzioneTar->text(), QStringLiteral("0"));
    form.TimerTaratura_Timer();
    // The tick ran whole and wrote nothing to 61.
    EXPECT_EQ(link.requests(), std::vector<Req>{wr1(60)} + each(rd1, 64, 67) + each(rd1, 10020, 10021));
    EXPECT_EQ(state().PendingSteps, 0);
}

// Each window's controls lie inside its client area, but for those the model keeps below it.
TEST_F(KrCalibration, TheVisibleControlsLieInsideTheWindow)
{
    for (Kr model : {Kr::Kr480, Kr::Kr310}) {
        FormTara& form = open(model);
        form.show();
        for (const QWidget* w : form.findChildren<QWidget*>()) {
            // Only direct, visible children are checked, so hidden controls such as the KR480's
            // KeyActionTar[0] may lie outside the window.
            if (w->parentWidget() != &form || !w->isVisible())
                continue;
            EXPECT_TRUE(form.rect().contains(w->geometry())) << controllerOf(model) << " " << w->metaObject()->className();
        }
        EXPECT_EQ(form.KeyActionTar[0]->isVisible(), model == Kr::Kr310);
        // Only the KR480 window has the DIP picture.
        EXPECT_EQ(form.ImageDip != nullptr, model == Kr::Kr480);
        ASSERT_TRUE(FormTara::Unload());
    }
}

// ---- Runs on the simulated controllers -----------------------------------------------------------

struct KrRunCase {
    Kr model;
    ctlsim::AnalogInputs inputs;
    int point;      // calibrated by the run
    int otherPoint; // stays uncalibrated
};

void PrintTo(const KrRunCase& c, std::ostream* os)
{
    *os << controllerOf(c.model) << " point " << c.point;
}

// gtest lets the fixture constructor call GetParam, so the simulator starts with the case's model
// and analog inputs.
class KrRun : public KrOnSimulator, public ::testing::WithParamInterface<KrRunCase> {
protected:
    KrRun()
        : KrOnSimulator(GetParam().model, GetParam().inputs)
    {
    }

    // This collects the Modbus writes to 60 (the point) and 61 (the command) from the simulator's
    // log, using function 6, write single register. Values go through int16_t so that a negative
    // register value reads as negative.
    std::vector<std::pair<int, int>> pointAndCommandWrites()
    {
        std::vector<std::pair<int, int>> out;
        for (const ctlsim::LogEntry& e : sim().log())
            if (e.kind == ctlsim::LogEntry::Kind::Modbus && e.function == 6 && (e.first == 60 || e.first == 61))
                out.emplace_back(e.first, int(int16_t(e.values.at(0))));
        return out;
    }
};

TEST_P(KrRun, EnterCalibrateOnePointLeaveAndClose)
{
    const KrRunCase& c = GetParam();
    FormMain& main = load(QString());
    main.ComboCom->setCurrentIndex(kPort - 1);
    const bool tenBit = c.inputs == ctlsim::AnalogInputs::Bits10;

    bool shown = false;
    // The window is shown modally when the menu item fires, so the whole run happens inside this
    // hook. The shown flag proves that the hook ran.
    forms::setModalHookForTests([&](QWidget& w) {
        shown = true;
        auto& form = static_cast<FormTara&>(w);
        // Here a tick follows Esc, as TheKr480Options... requires, so the port closes and the
        // 10-bit option is enabled before it is clicked.
        if (tenBit) { // the first leaving frees the 10-bit option
            form.KeyEnterTar_Click();
            form.KeyEscTar_Click();
            form.TimerTaratura_Timer();
            form.TipoKR470[0]->click();
        }
        form.KeyEnterTar_Click();
        ASSERT_TRUE(main.SMRX1.PortOpen()) << main.SMRX1.ErrorText().toStdString();
        // After entry the simulator's register 63 holds the calibration access code.
        EXPECT_EQ(sim().reg(63), uint16_t(smrx::calibrationAccessCode()));
        const int32_t timeout = main.SMRX1.ReplyTimeout();
        form.TimerTaratura_Timer();
        // The chosen point starts red on the simulator, so turning green below is due to the run.
        ASSERT_EQ(colourOf(form.KeyTipoTar[size_t(c.point)]), kNotCalibrated);

        form.KeyTipoTar_Click(c.point);
        // One action and one tick each, so each tick sends the point and that single command. For
        // example, with point 43 the writes are (60,43),(61,5), then (60,43),(61,3), and so on.
        for (int button : {5, 3, 1, 2}) { // "+ 10", "+ 1", execute, save: one a tick
            form.KeyActionTar_Click(button);
            form.TimerTaratura_Timer();
        }
        EXPECT_EQ(colourOf(form.KeyTipoTar[size_t(c.point)]), kCalibrated);
        // The other point stays red, so saving one point marks only that one.
        EXPECT_EQ(colourOf(form.KeyTipoTar[size_t(c.otherPoint)]), kNotCalibrated);
        EXPECT_EQ(main.SMRX1.ReplyTimeout(), timeout);

        form.KeyEscTar_Click();
        // The leaving tick still writes the point to 60 (the last pair expected below) and then
        // closes the port.
        form.TimerTaratura_Timer();
        EXPECT_FALSE(main.SMRX1.PortOpen());
        EXPECT_TRUE(FormTara::Unload(forms::vbFormControlMenu));
    });
    main.MenuTaratura->trigger();
    ASSERT_TRUE(shown);

    std::vector<std::pair<int, int>> expected;
    // The tick after the first leaving wrote point 0, because nothing had been selected yet.
    if (tenBit)
        expected.push_back({60, 0}); // the tick after the first leaving
    // The run starts with (60,0) from the first tick after entry and ends with (60,point) from the
    // leaving tick. Between them are four point-and-command pairs.
    const std::vector<std::pair<int, int>> run = {
        {60, 0}, {60, c.point}, {61, 5}, {60, c.point}, {61, 3}, {60, c.point}, {61, 1}, {60, c.point}, {61, 2}, {60, c.point},
    };
    expected.insert(expected.end(), run.begin(), run.end());
    EXPECT_EQ(pointAndCommandWrites(), expected);
    // No run ever reads register 1001, and a 10-bit run never reads the 16-bit status words 10085
    // to 10090.
    for (int reg : requestedRegisters())
        EXPECT_FALSE(reg == 1001 || (tenBit && reg >= 10085 && reg <= 10090)) << reg;
}

// The names are the controller name, plus "_10_bit" for the 10-bit inputs.
INSTANTIATE_TEST_SUITE_P(Kr, KrRun,
                         ::testing::Values(KrRunCase{Kr::Kr480, ctlsim::AnalogInputs::Bits16, 92, 93},
                                           KrRunCase{Kr::Kr480, ctlsim::AnalogInputs::Bits10, 43, 44},
                                           KrRunCase{Kr::Kr310, ctlsim::AnalogInputs::Bits16, 2, 13}),
                         [](const ::testing::TestParamInfo<KrRunCase>& info) {
                             return std::string(controllerOf(info.param.model))
                                    + (info.param.inputs == ctlsim::AnalogInputs::Bits10 ? "_10_bit" : "");
                         });

// ---- Pictures ----------------------------------------------------------------------------------

struct PictureCase {
    const char* file;
    Kr model;
    bool tenBit;
    std::vector<std::pair<int, int>> words;
    int point;
};

void PrintTo(const PictureCase& c, std::ostream* os)
{
    *os << c.file;
}

class KrPicture : public KrCalibration, public ::testing::WithParamInterface<PictureCase> {};

TEST_P(KrPicture, InCalibrationWithAPointSelected)
{
    const PictureCase& c = GetParam();
    FormTara& form = entered(c.model, c.tenBit);
    for (auto [reg, value] : c.words)
        link.registers[reg] = int16_t(value);
    // The extreme -32768 is the widest value, so the picture shows whether the value fields have
    // room for it.
    link.registers[64] = -32768;
    link.registers[65] = -12;
    link.registers[66] = 1234;
    form.KeyTipoTar_Click(c.point);
    form.TimerTaratura_Timer();
    const QImage shot = screenshot(form, c.file);
    ASSERT_FALSE(shot.isNull());
    // The sample point lies 4 pixels in from the button's left edge at half its height. It is
    // mapped into form coordinates and scaled by the device pixel ratio to image pixels.
    auto centre = [&](QWidget* w) { return w->mapTo(&form, QPoint(4, w->height() / 2)) * shot.devicePixelRatio(); };
    // The seeded words make the chosen point red. For example, on the KR310, 0x0402 sets bits 1
    // and 10, which redden points 2, 13, 11 and 15, so point 11 is red.
    EXPECT_EQ(shot.pixelColor(centre(form.KeyTipoTar[size_t(c.point)])), kNotCalibrated);
    EXPECT_EQ(form.ValoreTar[0]->text(), QStringLiteral("-32768"));
    // An empty result means no control's text is cut off in the window.
    EXPECT_EQ(testsupport::clipped(form), "");
}

INSTANTIATE_TEST_SUITE_P(
    Kr, KrPicture,
    ::testing::Values(PictureCase{"testkr480-calibration.png", Kr::Kr480, false, {{10085, 0x00F0}, {10089, 0x1000}}, 92},
                      PictureCase{"testkr480-calibration-10bit.png", Kr::Kr480, true, {{10058, 0x0011}}, 43},
                      PictureCase{"testkr310-calibration.png", Kr::Kr310, false, {{10020, 0x0402}}, 11}),
    [](const ::testing::TestParamInfo<PictureCase>& info) {
        std::string name = info.param.file;
        // gtest test names allow only letters, digits and underscores, so
        // "testkr480-calibration.png" becomes "testkr480_calibration_png". The cast to unsigned
        // char keeps isalnum defined for negative char values.
        std::replace_if(name.begin(), name.end(), [](char ch) { return !std::isalnum(static_cast<unsigned char>(ch)); }, '_');
        return name;
    });

} // namespace
} // namespace testtoolstest
