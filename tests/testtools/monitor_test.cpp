// The MT560 monitor over a simulated controller paced at the line's speed: what the window
// shows of the registers, what the operator's commands write, and the link's faults.
#include "testtools/frame/lamp.h"
#include "tests/support/clipping.h"
#include "tests/support/scopedenv.h"
#include "tests/testtools/fakelink.h"
#include "tests/testtools/simfixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <algorithm>
#include <map>

namespace testtoolstest {
namespace {

using testtools::colours::kLampBright;
using testtools::colours::kLedOff;
using testtools::colours::kRed;

// Compares lamps by the name of their fill colour, a "#rrggbb" string, so a case's expected value
// can be plain text.
QString colourOf(const testtools::Lamp* lamp)
{
    return lamp->FillColor().name();
}

// One display check: registers set before the start, registers changed between the two cycles, a
// function that reads the shown text or lamp colour, and the text expected.
struct DisplayCase {
    const char* name;
    std::vector<std::pair<int, int>> before; // registers set before the start
    std::vector<std::pair<int, int>> then;   // set between the first and the second cycle
    QString (*control)(FormMain&);
    QString expected; // a text, or a lamp's colour name
    // With `decimalPoint` on, values show in tenths, so 235 shows as 23.5. `language` sets the
    // default locale, which chooses the decimal separator.
    bool decimalPoint = true;
    QLocale::Language language = QLocale::English;
};

void PrintTo(const DisplayCase& c, std::ostream* os)
{
    *os << c.name;
}

class Display : public OnSimulator, public ::testing::WithParamInterface<DisplayCase> {};

TEST_P(Display, ShowsTheControllersRegisters)
{
    const DisplayCase& c = GetParam();
    // The locale is set before the form loads, so every number the window formats uses it.
    QLocale::setDefault(QLocale(c.language));
    // Values pass as 16-bit words, so -32768 and -5 reach the simulator in two's complement.
    for (auto [reg, value] : c.before)
        sim().setReg(reg, uint16_t(value));
    FormMain& form = start();
    ASSERT_TRUE(state().Communicating);
    // Every input's decimal-point box is set before the first cycle, so both cycles format the
    // same way.
    for (QCheckBox* box : form.DecimalPoint)
        box->setChecked(c.decimalPoint);
    ASSERT_TRUE(form.InviaStringaIO());
    for (auto [reg, value] : c.then)
        sim().setReg(reg, uint16_t(value));
    // The second cycle applies the values from `then`, which the extremes cases need: a value from
    // the first cycle stays as the minimum or maximum.
    ASSERT_TRUE(form.InviaStringaIO());
    EXPECT_EQ(c.control(form), c.expected);
}

// The colour names are worked out once, for use as expected values in the cases.
const QString kBright = kLampBright.name();
const QString kGrey = kLedOff.name();
const QString kRedName = kRed.name();

// 32767 is OPEN and -32768 is SHORT. Once 32767 has been read, the maximum shows OPEN, while the
// deviation from 0 is numeric, 3276.7. The AQ readbacks put 10 V between the zero and gain points:
// 401 out of 400 is 10.025, shown as 10.02, and 403 is 10.075, shown as 10.08. With a zero point
// of 100, a raw 50 shows 0.00. When both points become 0, the box keeps the 5.00 read first.
INSTANTIATE_TEST_SUITE_P(
    Mt560, Display,
    ::testing::Values(
        DisplayCase{"open", {{19000, 32767}}, {}, [](FormMain& f) { return f.ValoreAN[0]->text(); }, "OPEN"},
        DisplayCase{"open_max", {{19000, 32767}}, {{19000, 0}}, [](FormMain& f) { return f.MaxValoreAN[0]->text(); }, "OPEN"},
        DisplayCase{"open_deviation_is_a_number", {{19000, 32767}}, {{19000, 0}},
                    [](FormMain& f) { return f.ScartoValoreAN[0]->text(); }, "3276.7"},
        DisplayCase{"short", {{19001, -32768}}, {}, [](FormMain& f) { return f.ValoreAN[1]->text(); }, "SHORT"},
        DisplayCase{"short_min", {{19001, -32768}}, {{19001, 7}}, [](FormMain& f) { return f.MinValoreAN[1]->text(); }, "SHORT"},
        DisplayCase{"tenths", {{19002, 235}}, {}, [](FormMain& f) { return f.ValoreAN[2]->text(); }, "23.5"},
        DisplayCase{"whole", {{19002, 235}}, {}, [](FormMain& f) { return f.ValoreAN[2]->text(); }, "235", false},
        DisplayCase{"negative_tenths", {{19003, -5}}, {}, [](FormMain& f) { return f.ValoreAN[3]->text(); }, "-0.5"},
        DisplayCase{"cold_junction", {{1153, 235}}, {}, [](FormMain& f) { return f.ValoreGiunto->text(); }, "23.5"},
        DisplayCase{"cold_junction_italian", {{1153, 235}}, {}, [](FormMain& f) { return f.ValoreGiunto->text(); }, "23,5",
                    true, QLocale::Italian},
        DisplayCase{"input_1", {{100, 0x8001}}, {}, [](FormMain& f) { return colourOf(f.I[0]); }, kBright},
        DisplayCase{"input_16", {{100, 0x8001}}, {}, [](FormMain& f) { return colourOf(f.I[15]); }, kBright},
        DisplayCase{"input_2", {{100, 0x8001}}, {}, [](FormMain& f) { return colourOf(f.I[1]); }, kGrey},
        DisplayCase{"output_2", {{150, 0x0002}}, {}, [](FormMain& f) { return colourOf(f.LedU[1]); }, kRedName},
        DisplayCase{"output_1", {{150, 0x0002}}, {}, [](FormMain& f) { return colourOf(f.LedU[0]); }, kGrey},
        DisplayCase{"sm1_set", {{1001, 0x8000}}, {}, [](FormMain& f) { return colourOf(f.Flag[15]); }, kRedName},
        DisplayCase{"sm1_clear", {{1001, 0x8000}}, {}, [](FormMain& f) { return colourOf(f.Flag[11]); }, kBright},
        DisplayCase{"aq_readback_401", {{1156, 0}, {1160, 400}, {19400, 401}}, {},
                    [](FormMain& f) { return f.TextDac[0]->text(); }, "10.02"},
        DisplayCase{"aq_readback_403", {{1157, 0}, {1161, 400}, {19401, 403}}, {},
                    [](FormMain& f) { return f.TextDac[1]->text(); }, "10.08"},
        DisplayCase{"aq_below_zero_point", {{1158, 100}, {1162, 900}, {19402, 50}}, {},
                    [](FormMain& f) { return f.TextDac[2]->text(); }, "0.00"},
        DisplayCase{"aq_equal_points_keep_the_value", {{1159, 0}, {1163, 400}, {19403, 200}}, {{1163, 0}, {19403, 300}},
                    [](FormMain& f) { return f.TextDac[3]->text(); }, "5.00"},
        DisplayCase{"input_type_read", {{1123, 7}}, {}, [](FormMain& f) { return f.ComboAI[0]->currentText(); }, "7 - TC-K"},
        DisplayCase{"unknown_input_type_kept", {{1124, 30}}, {}, [](FormMain& f) { return f.ComboAI[1]->currentText(); },
                    "0 - Disable"},
        DisplayCase{"firmware_version", {{1, 104}}, {}, [](FormMain& f) { return f.SoftVer->text(); }, "1.04"}),
    [](const ::testing::TestParamInfo<DisplayCase>& info) { return std::string(info.param.name); });

// ---- Lamp captions ---------------------------------------------------------------------------

using LampCaptions = TestProgram;

// On every row of lamps the captions "I1" to "I20" and "Q1" to "Q16" stand at even steps and never
// touch: "Q1" to "Q9" as far apart as "Q10" to "Q16".
TEST_F(LampCaptions, StandEvenlyAndApartInEveryMonitor)
{
    // Each model is checked in turn on a fresh form. The model has to be set before `load`, so the
    // form is built for it.
    for (const testtools::MonitorModel* model :
         {&testtools::mt560MonitorModel(), &testtools::kr480MonitorModel(), &testtools::kr310MonitorModel(),
          &testtools::kr470MonitorModel(), &testtools::qkr303MonitorModel(), &testtools::rcq900MonitorModel()}) {
        testtools::setMonitorModel(*model);
        FormMain& form = load(QString());
        // The form is shown so the labels get their final places before they are measured.
        form.show();
        const std::string name = model->programTitle.toStdString();
        for (QGroupBox* frame : {form.FrameInputs, form.FrameOutputs}) {
            const QString prefix = frame == form.FrameInputs ? QStringLiteral("I") : QStringLiteral("Q");
            // Captions are grouped by their y inside the frame, so each row of lamps is checked on
            // its own; rectangles are taken in form coordinates.
            std::map<int, std::vector<QRect>> rows; // by top
            for (const QLabel* label : frame->findChildren<QLabel*>()) {
                static const QRegularExpression caption(QStringLiteral("^[IQ]\\d+$"));
                // Only captions of the form letter-plus-number count, and only those whose letter
                // matches the frame: inputs in the input frame, outputs in the output frame.
                if (caption.match(label->text()).hasMatch() && label->text().startsWith(prefix))
                    rows[label->y()].push_back(QRect(label->mapTo(&form, QPoint(0, 0)), label->size()));
            }
            int captions = 0;
            for (auto& [top, row] : rows) {
                captions += int(row.size());
                // Sorting by left edge makes neighbours in the vector neighbours on screen.
                std::sort(row.begin(), row.end(), [](const QRect& a, const QRect& b) { return a.left() < b.left(); });
                std::vector<int> pitches;
                for (size_t k = 1; k < row.size(); ++k) {
                    pitches.push_back(row[k].center().x() - row[k - 1].center().x());
                    // At least 4 pixels are required between one caption's right edge and the next
                    // one's left edge.
                    EXPECT_GE(row[k].left() - row[k - 1].right(), 4) << name << " " << prefix.toStdString() << " row at " << top;
                }
                if (!pitches.empty()) {
                    // The centre-to-centre steps of a row may differ by at most 1 pixel, which
                    // allows for integer rounding of the positions.
                    const auto [low, high] = std::minmax_element(pitches.begin(), pitches.end());
                    EXPECT_LE(*high - *low, 1) << name << " " << prefix.toStdString() << " steps " << *low << " to " << *high;
                }
            }
            // The number of input captions depends on the model; outputs are always Q1 to Q16.
            EXPECT_EQ(captions, prefix == QStringLiteral("I") ? model->inputCount : 16) << name;
        }
        // The form is discarded, so the next model's `load` builds a new one.
        FormMain::Discard();
    }
}

// ---- Diagnostic captions -------------------------------------------------------------------------

// The captions beside the 16 diagnostic lamps, bit 0 first, as each program shows them.
TEST_F(LampCaptions, TheDiagnosticLampsCarryEachModelsCaptions)
{
    // MT560's sixteen captions, in the order of `Label24`.
    const QStringList mt560 = {"Special Marker SM Area", "Variable V Area",   "Eeprom EEP Area",  "Load program from flash",
                               "Reset, WatchDog",        "Stack Overflow",    "Omitted Tarature", "Eeprom Failure",
                               "Clock Failure",          "ADC Failure",       "Overflow Interval Interrupt",
                               "Tarature Data",          "Range AI1",         "Range AI2",        "Range AI3",
                               "Range AI4"};
    // The other programs differ from MT560 only at bits 3 and 11, and KR310 also shows "-" at bit
    // 9.
    QStringList family = mt560; // the KR480 and every program of the 2000 family
    family[3] = QStringLiteral("Tarature Data");
    family[11] = QStringLiteral("Overflow Serial Interrupt");
    QStringList kr310 = family;
    kr310[9] = QStringLiteral("-");
    // Each model is paired with the captions its window should show.
    const std::pair<const testtools::MonitorModel*, QStringList> cases[] = {
        {&testtools::mt560MonitorModel(), mt560},   {&testtools::kr480MonitorModel(), family},
        {&testtools::kr310MonitorModel(), kr310},   {&testtools::kr470MonitorModel(), family},
        {&testtools::qkr303MonitorModel(), family}, {&testtools::rcq900MonitorModel(), family},
    };
    for (const auto& [model, captions] : cases) {
        testtools::setMonitorModel(*model);
        FormMain& form = load(QString());
        QStringList shown;
        for (const QLabel* label : form.Label24)
            shown << label->text();
        EXPECT_EQ(shown, captions) << model->programTitle.toStdString();
        FormMain::Discard();
    }
}

// ---- Commands to registers -------------------------------------------------------------------

// The first cycle after a start: the types read, the mask and the command word written.
const std::vector<Req> kMt560FirstCycle = {rd(19000, 4), rd(1153, 3), rd(1123, 4), rd(100, 2),
                                           rd(150, 1),   rd(1020, 4), wr(1120, 1), wr(1000, 1),
                                           rd(1156, 4),  rd(1160, 4), rd(19400, 4), rd(1001, 1)};

using Commands = OnSimulator;

TEST_F(Commands, EnableTestInputWhileStoppedStartsTheLinkWritesTheMaskThenThirtyThree)
{
    // With an empty command line the window loads stopped, and the port is chosen afterwards.
    FormMain& form = load(QStringLiteral(""));
    form.ComboCom->setCurrentIndex(kPort - 1);
    ASSERT_FALSE(state().Communicating);
    // Enabling test input from a stopped window starts the link, turns the button into its disable
    // form and enables the test boxes.
    form.Command1->click();
    EXPECT_TRUE(state().Communicating);
    EXPECT_EQ(form.Command1->text(), QStringLiteral("DISABLE TEST INPUT"));
    EXPECT_TRUE(form.ITest[0]->isEnabled());
    ASSERT_TRUE(form.InviaStringaIO());

    const std::vector<Req> sent = requests();
    // The mask must go out before the command word, and directly before it, so the test-mode word
    // reaches the controller after its mask.
    const auto mask = std::find(sent.begin(), sent.end(), wr(1120, 1));
    ASSERT_NE(mask, sent.end());
    ASSERT_LT(mask + 1, sent.end());
    EXPECT_EQ(mask[1], wr(1000, 1));
    EXPECT_EQ(writesTo(1120), std::vector<int16_t>{0});
    // 33 is 0x21: the test-mode bit 0x20 and the run bit 0x01.
    EXPECT_EQ(writesTo(1000), std::vector<int16_t>{33});

    // Input 16 ticked: written at once, and again by the first cycle after a new start.
    form.ITest[15]->click();
    ASSERT_TRUE(form.InviaStringaIO());
    form.StartStop->click();
    form.StartStop->click();
    ASSERT_TRUE(form.InviaStringaIO());
    EXPECT_EQ(writesTo(1120), (std::vector<int16_t>{0, int16_t(0x8000), int16_t(0x8000)}));
    EXPECT_EQ(writesTo(1000), (std::vector<int16_t>{33, 33}));

    // Disabling test input writes 1, the run bit alone, and turns the test boxes off again.
    form.Command1->click();
    ASSERT_TRUE(form.InviaStringaIO());
    EXPECT_EQ(writesTo(1000), (std::vector<int16_t>{33, 33, 1}));
    EXPECT_FALSE(form.ITest[0]->isEnabled());
}

// Both ticked outputs go out together as one word in a single write: bit 0 and bit 15 give 0x8001.
TEST_F(Commands, OutputsQ1AndQ16WriteOneWord8001h)
{
    FormMain& form = start();
    ASSERT_TRUE(form.InviaStringaIO());
    form.Q[0]->click();
    form.Q[15]->click();
    ASSERT_TRUE(form.InviaStringaIO());
    EXPECT_EQ(sim().reg(150), 0x8001);
    EXPECT_EQ(writesTo(150), std::vector<int16_t>{int16_t(0x8001)});
    EXPECT_EQ(colourOf(form.LedU[15]), kGrey); // lamps show the controller as read before the write
    ASSERT_TRUE(form.InviaStringaIO());
    // The cycle after the write reads 0x8001 back, and only then do both lamps turn red.
    EXPECT_EQ(colourOf(form.LedU[15]), kRedName);
    EXPECT_EQ(colourOf(form.LedU[0]), kRedName);
}

// The simulator's points are zero 100 and gain 900, so 5 V gives 100 + 5/10 × 800 = 500, and
// reading 500 back shows 5.00.
TEST_F(Commands, FiveVoltsWithPoints100And900Writes500AndReadsBackFive)
{
    FormMain& form = start();
    ASSERT_TRUE(form.InviaStringaIO()); // the simulator's points: zero 100, gain 900
    scripted->answerInput(QStringLiteral("5.00"));
    form.TextDac1_Click();
    ASSERT_TRUE(form.InviaStringaIO());
    EXPECT_EQ(writesTo(19400), std::vector<int16_t>{500});
    EXPECT_EQ(sim().reg(19400), 500);
    ASSERT_TRUE(form.InviaStringaIO());
    EXPECT_EQ(form.TextDac[0]->text(), QStringLiteral("5.00"));
    EXPECT_EQ(scripted->calls()[0].prompt, QStringLiteral("Input the AQ1 value between 0.00 to 13.00 Volt"));
    EXPECT_EQ(scripted->calls()[0].title, QStringLiteral("AQ1 0..13V output value"));
}

// Points far apart ask for more than a word: the nearest word is written, never a wrapped one.
TEST_F(Commands, ARawValueBeyondAWordIsClampedNotWrapped)
{
    sim().setReg(1157, uint16_t(-30000));
    sim().setReg(1161, 30000);
    FormMain& form = start();
    ASSERT_TRUE(form.InviaStringaIO());
    scripted->answerInput(QStringLiteral("13"));
    form.TextDac2_Click();
    ASSERT_TRUE(form.InviaStringaIO());
    EXPECT_EQ(writesTo(19401), std::vector<int16_t>{32767});
}

// The third input's type register is 1123 + 2 = 1125, and choosing entry 14 writes 14 there.
TEST_F(Commands, ATypeChosenInAListIsWrittenAtTheNextCycle)
{
    FormMain& form = start();
    ASSERT_TRUE(form.InviaStringaIO());
    form.ComboAI[2]->setCurrentIndex(14);
    ASSERT_TRUE(form.InviaStringaIO());
    EXPECT_EQ(sim().reg(1125), 14);
}

// The readings go 32767 (open), 10, then 32767 again. The reset makes both extremes the last
// reading, so both show OPEN and the spread is 0.0.
TEST_F(Commands, ResetMakesBothExtremesTheLastValue)
{
    sim().setReg(19000, 32767);
    FormMain& form = start();
    ASSERT_TRUE(form.InviaStringaIO());
    sim().setReg(19000, 10);
    ASSERT_TRUE(form.InviaStringaIO());
    sim().setReg(19000, 32767);
    ASSERT_TRUE(form.InviaStringaIO());
    form.ResetMinMaxAN[0]->click();
    ASSERT_TRUE(form.InviaStringaIO());
    EXPECT_EQ(form.MinValoreAN[0]->text(), QStringLiteral("OPEN"));
    EXPECT_EQ(form.MaxValoreAN[0]->text(), QStringLiteral("OPEN"));
    EXPECT_EQ(form.ScartoValoreAN[0]->text(), QStringLiteral("0.0"));
}

// The extremes 2.0 and 5.0 survive the stop and new start. A reading of 30 lies between them, so
// the spread stays 3.0.
TEST_F(Commands, ExtremesGoOnAfterAStopAndANewStart)
{
    sim().setReg(19000, 50);
    FormMain& form = start();
    ASSERT_TRUE(form.InviaStringaIO());
    sim().setReg(19000, 20);
    ASSERT_TRUE(form.InviaStringaIO());
    form.StartStop->click();
    form.StartStop->click();
    ASSERT_TRUE(state().Communicating);
    sim().setReg(19000, 30);
    ASSERT_TRUE(form.InviaStringaIO());
    EXPECT_EQ(form.MinValoreAN[0]->text(), QStringLiteral("2.0"));
    EXPECT_EQ(form.MaxValoreAN[0]->text(), QStringLiteral("5.0"));
    EXPECT_EQ(form.ScartoValoreAN[0]->text(), QStringLiteral("3.0"));
}

// The tick after the move sends no request and leaves the lamp dark. The tick after that finds the
// window at rest and runs a whole first cycle.
TEST_F(Commands, AMovedWindowIsNotPolledUntilItRests)
{
    FormMain& form = start();
    form.TimerTx_Timer(); // the first tick only records where the window is
    sim().clearLog();
    form.move(form.x() + 40, form.y() + 30);
    form.TimerTx_Timer();
    EXPECT_TRUE(requestedRegisters().empty());
    EXPECT_EQ(form.ShpComm->FillColor(), testtools::colours::kLampDark);
    form.TimerTx_Timer();
    EXPECT_EQ(requests(), kMt560FirstCycle);
    EXPECT_EQ(form.ShpComm->FillColor(), kLampBright);
}

// The window's own timer, due at every pass of the event loop, fires while the tick lets events
// run and while each request of the cycle waits on the line: only the tick under way polls.
TEST_F(Commands, TheTimerFiringInsideATickPollsNothingMore)
{
    FormMain& form = start();
    form.TimerTx_Timer(); // the first tick only records where the window is
    sim().clearLog();
    form.TimerTx.setInterval(0);
    form.TimerTx.start();
    form.TimerTx_Timer();
    EXPECT_EQ(requests(), kMt560FirstCycle);
    EXPECT_EQ(form.ShpComm->FillColor(), kLampBright);
    form.TimerTx.stop();
}

// ---- Analog output entries -------------------------------------------------------------------

struct EntryCase {
    // When `answer` is empty it stands for Cancel. `value` and `rewrite` are checked against
    // output 1's slot in the state, which is indexed from 1.
    std::optional<const char*> answer; // nullopt: Cancel
    const char* shown;                 // the box afterwards (it showed "7.00" before)
    int32_t value;                     // DacValue(1) afterwards
    bool beep;
    bool rewrite;                      // DacChanged(1)
};

// Prints the typed answer, or "(Cancel)", so that failures of these unnamed cases can be told
// apart.
void PrintTo(const EntryCase& c, std::ostream* os)
{
    *os << (c.answer ? *c.answer : "(Cancel)");
}

class Entry : public TestProgram, public ::testing::WithParamInterface<EntryCase> {};

// The window runs over a `ScriptedLink`, not the simulator, so only the state and the dialogs are
// checked here. Output 1 starts at 700, shown as 7.00.
TEST_P(Entry, ReadsHundredthsOfAVoltWithinTheModelsLimit)
{
    const EntryCase& c = GetParam();
    ScriptedLink link;
    FormMain& form = load(QString(), &link);
    state().DacValue[1] = 700;
    form.TextDac[0]->setText(QStringLiteral("7.00"));
    if (c.answer)
        scripted->answerInput(QString::fromUtf8(*c.answer));
    else
        scripted->answerInput(std::nullopt);
    form.TextDac1_Click();
    EXPECT_EQ(form.TextDac[0]->text(), QString::fromLatin1(c.shown));
    EXPECT_EQ(state().DacValue[1], c.value);
    EXPECT_EQ(scripted->beeps(), c.beep ? 1 : 0);
    EXPECT_EQ(bool(state().DacChanged[1]), c.rewrite);
    // Answering the dialog starts the link, whether the answer is taken, refused or cancelled.
    EXPECT_TRUE(state().Communicating); // started, whatever the answer
}

// Thirteen volts is the limit and is taken, while 13.01 is refused; "12.345" is cut to 12.34. A
// refused answer beeps and keeps 700 but still marks the output for rewriting. An empty answer
// neither beeps nor marks it, just like Cancel.
INSTANTIATE_TEST_SUITE_P(Mt560, Entry,
                         ::testing::Values(EntryCase{"5", "5.00", 500, false, true}, EntryCase{"5.5", "5.50", 550, false, true},
                                           EntryCase{"5,25", "5.25", 525, false, true}, EntryCase{".5", "0.50", 50, false, true},
                                           EntryCase{"12.345", "12.34", 1234, false, true},
                                           EntryCase{"13", "13.00", 1300, false, true}, EntryCase{"13.01", "7.00", 700, true, true},
                                           EntryCase{"-1", "7.00", 700, true, true}, EntryCase{"-0.5", "7.00", 700, true, true},
                                           EntryCase{"99999999999", "7.00", 700, true, true},
                                           EntryCase{" 5 ", "5.00", 500, false, true}, EntryCase{"5.", "5.00", 500, false, true},
                                           // Anything but a plain number beeps and keeps the output.
                                           EntryCase{"abc", "7.00", 700, true, true}, EntryCase{"5V", "7.00", 700, true, true},
                                           EntryCase{"5 V", "7.00", 700, true, true}, EntryCase{"1.5e1", "7.00", 700, true, true},
                                           EntryCase{"1.2.3", "7.00", 700, true, true}, EntryCase{"1,5.3", "7.00", 700, true, true},
                                           EntryCase{"&H1", "7.00", 700, true, true}, EntryCase{"&O1", "7.00", 700, true, true},
                                           EntryCase{"-&H10", "7.00", 700, true, true},
                                           EntryCase{"0xFFFF8000", "7.00", 700, true, true}, EntryCase{"   ", "7.00", 700, true, true},
                                           EntryCase{"-", "7.00", 700, true, true}, EntryCase{".", "7.00", 700, true, true},
                                           EntryCase{"", "7.00", 700, false, false},
                                           EntryCase{std::nullopt, "7.00", 700, false, false}));

// Each program's analog outputs take the same entry: a plain number within the output's range,
// and nothing else.
TEST_F(TestProgram, EveryProgramsAnalogOutputsTakeAPlainNumberOnly)
{
    const std::pair<const char*, const testtools::MonitorModel& (*)()> programs[] = {
        {"MT560", testtools::mt560MonitorModel},   {"KR480", testtools::kr480MonitorModel},
        {"KR310", testtools::kr310MonitorModel},   {"KR470", testtools::kr470MonitorModel},
        {"KR470 1.02", testtools::kr470v102MonitorModel}, {"RCQ900", testtools::rcq900MonitorModel},
        {"QKR303", testtools::qkr303MonitorModel},
    };
    for (const auto& [name, model] : programs) {
        SCOPED_TRACE(name);
        // Each program starts from a reset, so the model, the end-program hook and the dialogs are
        // set again before `load`.
        testsupport::resetProgram();
        testtools::setMonitorModel(model());
        testtools::setEndProgramForTests([this] { ++programEnds; });
        dialogs::ScopedScriptedDialogs boxes; // the reset took the fixture's away
        ScriptedLink link;
        FormMain& form = load(QString(), &link);
        int outputs = 0;
        for (int n = 1; n <= 4; ++n) {
            // An output whose limit is 0 or less is skipped.
            if (model().analogOutputs[size_t(n - 1)].limit <= 0)
                continue;
            ++outputs;
            SCOPED_TRACE(n);
            // 300 is 3.00 V, the value each refused answer must leave unchanged.
            state().DacValue[size_t(n)] = 300;
            // Each refused answer beeps exactly once more.
            for (const char* refused : {"3V", "1.5e1", "&H1", "abc", "1.2.3", "0xFFFF8000"}) {
                const int beeps = boxes->beeps();
                boxes->answerInput(QString::fromLatin1(refused));
                form.TextDac_Click(n);
                EXPECT_EQ(boxes->beeps(), beeps + 1) << refused;
                EXPECT_EQ(state().DacValue[size_t(n)], 300) << refused;
            }
            // The comma is taken as the decimal point on every model: 250, shown as 2.50.
            boxes->answerInput(QStringLiteral("2,5"));
            form.TextDac_Click(n);
            EXPECT_EQ(state().DacValue[size_t(n)], 250);
            EXPECT_EQ(form.TextDac[size_t(n - 1)]->text(), QStringLiteral("2.50"));
        }
        // Each program has at least one analog output checked.
        EXPECT_GT(outputs, 0);
        FormMain::Unload();
    }
}

// ---- Slave address ---------------------------------------------------------------------------

using AddressBox = OnSimulator;

// Typing 255 over the address 1 passes 2 and 25, which other controllers on a shared line may
// answer to: no request goes to them, the address applies once complete. While the box names
// no slave nothing goes out and the lamp stays dark.
TEST_F(AddressBox, ATypedAddressAppliesOnceCompleteAndNothingGoesOutWhileItIsRed)
{
    // The command line gives the port, 57600 and slave address 1.
    FormMain& form = load(QStringLiteral(" %1 57600 1").arg(kPort));
    form.TimerTx_Timer(); // records the window's place
    form.TimerTx_Timer();
    ASSERT_EQ(form.ShpComm->FillColor(), kLampBright);
    QLineEdit* box = form.ComboAddress->lineEdit();
    box->selectAll();
    // One tick runs after each key. Each one still polls address 1, which shows that the partial
    // addresses 2 and 25 are never applied.
    for (const QChar c : QStringLiteral("255")) {
        QTest::keyClicks(box, QString(c));
        form.TimerTx_Timer(); // a cycle between the keys
        EXPECT_EQ(form.ShpComm->FillColor(), kLampBright) << "still the address before";
    }
    QTest::keyClick(box, Qt::Key_Return);
    form.TimerTx_Timer();
    EXPECT_EQ(form.ShpComm->FillColor(), kLampBright);
    std::vector<int> slaves;
    // Consecutive requests to the same slave are merged, so the list shows each change of address
    // once.
    for (const ctlsim::LogEntry& e : sim().log())
        if (e.kind == ctlsim::LogEntry::Kind::Modbus && (slaves.empty() || slaves.back() != e.slave))
            slaves.push_back(e.slave);
    EXPECT_EQ(slaves, (std::vector<int>{1, 255}));

    // Emptying the box turns its background red. The tick that follows sends nothing at all, and
    // the lamp does not light.
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Delete);
    EXPECT_EQ(form.ComboAddress->palette().color(QPalette::Base), kRed);
    sim().clearLog();
    form.TimerTx_Timer();
    EXPECT_TRUE(sim().log().empty()) << "a request went out while the box named no slave";
    EXPECT_NE(form.ShpComm->FillColor(), kLampBright);
    // Typing 255 again and pressing Return brings polling back.
    QTest::keyClicks(box, QStringLiteral("255"));
    QTest::keyClick(box, Qt::Key_Return);
    form.TimerTx_Timer();
    EXPECT_EQ(form.ShpComm->FillColor(), kLampBright);
}

// ---- Faults ----------------------------------------------------------------------------------

using Faults = OnSimulator;

TEST_F(Faults, ASilentControllerLeavesTheLampDarkAndTheWindowRecoversByItself)
{
    // The display is first filled with 12.3.
    sim().setReg(19000, 123);
    FormMain& form = start();
    form.TimerTx_Timer(); // records the window's place
    form.TimerTx_Timer();
    ASSERT_EQ(form.ShpComm->FillColor(), kLampBright);
    // Setting silence to -1 makes the simulator give no reply, so the tick fails; the lamp goes
    // dark but the last reading stays and the timer keeps running.
    sim().changeFaults([](ctlsim::Faults& f) { f.silence = -1; });
    sim().setReg(19000, 456);
    form.TimerTx_Timer();
    EXPECT_EQ(form.ShpComm->FillColor(), testtools::colours::kLampDark);
    EXPECT_EQ(form.ValoreAN[0]->text(), QStringLiteral("12.3"));
    EXPECT_TRUE(form.TimerTx.isActive());
    // With silence back at 0, the next tick of the same timer reads 45.6, and no restart is
    // needed.
    sim().changeFaults([](ctlsim::Faults& f) { f.silence = 0; });
    form.TimerTx_Timer();
    EXPECT_EQ(form.ShpComm->FillColor(), kLampBright);
    EXPECT_EQ(form.ValoreAN[0]->text(), QStringLiteral("45.6"));
}

TEST_F(Faults, ACorruptedReplyEndsTheCycleAndTheNextOneReadsAgain)
{
    FormMain& form = start();
    ASSERT_TRUE(form.InviaStringaIO());
    sim().clearLog();
    // With a corrupted CRC, the cycle stops after its first request and sends nothing more. The
    // cycle after it succeeds again.
    sim().changeFaults([](ctlsim::Faults& f) { f.corruptCrc = 1; });
    EXPECT_FALSE(form.InviaStringaIO());
    EXPECT_EQ(requests(), std::vector<Req>{rd(19000, 4)});
    EXPECT_TRUE(form.InviaStringaIO());
}

TEST_F(Faults, AMissingPortWarnsAndLeavesTheWindowStopped)
{
    // The port's environment variable points at a path that does not exist, so opening port 4
    // fails.
    const testsupport::ScopedEnv missing("LADRIX_COM4", QStringLiteral("/nonexistent/ttyMT560"));
    // The scripted OK answers the warning box, so `load` can return.
    scripted->answerMsgBox(dialogs::vbOK);
    FormMain& form = load(QStringLiteral(" 4 57600,n,8,1"));
    EXPECT_FALSE(state().Communicating);
    EXPECT_EQ(scripted->beeps(), 1);
    ASSERT_EQ(scripted->msgBoxPrompts(), QStringList{QStringLiteral("Porta seriale inesistente o già in uso!")});
    const auto& box = scripted->calls().back();
    EXPECT_EQ(box.title, QStringLiteral("Errore nell'apertura della porta seriale"));
    // The warning shows one OK button and the exclamation icon.
    EXPECT_EQ(box.buttons, dialogs::vbOKOnly | dialogs::vbExclamation);
    // The window stays stopped: the button offers to start, the port settings stay open to change,
    // the timer is idle and the port is closed.
    EXPECT_EQ(form.StartStop->text(), QStringLiteral("START COMMUNICATION"));
    EXPECT_TRUE(form.Frame1->isEnabled());
    EXPECT_FALSE(form.TimerTx.isActive());
    EXPECT_FALSE(form.SMRX1.PortOpen());
}

// ---- Screenshot ------------------------------------------------------------------------------

TEST_F(OnSimulator, ScreenshotOfTheMonitorCommunicating)
{
    sim().setReg(19000, 235);
    sim().setReg(19001, 32767);
    // 0x00F5 has bit 0 set and bit 1 clear, so I1 is lit and I2 is dark. 0x0003 in 150 lights
    // output 2 in red.
    sim().setReg(100, 0x00F5);
    sim().setReg(150, 0x0003);
    sim().setReg(1, 104);
    FormMain& form = start();
    // The first tick records the window's place, and the second runs the cycle that lights the
    // lamps.
    form.TimerTx_Timer();
    form.TimerTx_Timer();
    ASSERT_EQ(form.ShpComm->FillColor(), kLampBright);
    const QImage shot = screenshot(form, "testmt560-monitor.png");
    ASSERT_FALSE(shot.isNull());
    // `clipped` reports no widget cut off by the window.
    EXPECT_EQ(testsupport::clipped(form), "");

    // The lamps it drew: the communication lamp and input I1 lit, input I2 dark.
    auto centre = [&](QWidget* w) { return w->mapTo(&form, w->rect().center()); };
    // Widget points are in logical pixels. They are scaled by the image's device pixel ratio to
    // land on the same pixel in the screenshot.
    const qreal dpr = shot.devicePixelRatio();
    EXPECT_EQ(shot.pixelColor(centre(form.ShpComm) * dpr), kLampBright);
    EXPECT_EQ(shot.pixelColor(centre(form.I[0]) * dpr), kLampBright);
    EXPECT_EQ(shot.pixelColor(centre(form.I[1]) * dpr), kLedOff);
    EXPECT_EQ(shot.pixelColor(centre(form.LedU[1]) * dpr), kRed);
}

} // namespace
} // namespace testtoolstest
