// The calibration window of TestMT560 over a scripted link: what each tick sends, the status
// colours, the point selection with its instruction and picture, and the entry, leaving and
// closing rules. The run against the simulated controller is in calibration_sim_test.cpp.
#include "platform/smrx/accesscodes.h"
#include "testtools/frame/formtara.h"
#include "tests/support/clipping.h"
#include "tests/support/tempdir.h"
#include "tests/testtools/fakelink.h"
#include "tests/testtools/fixture.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPlainTextEdit>
#include <set>

namespace testtoolstest {
namespace {

using testtools::colours::kCalibrated;
using testtools::colours::kNotCalibrated;

const std::vector<int> kStatusRegisters = {1985, 1986, 1987, 1988, 1989, 1990, 1001};

class Calibration : public CalibrationProgram {
protected:
    // The monitor as started without arguments (port closed) and the calibration window loaded.
    FormTara& open()
    {
        load(QString(), &link);
        return FormTara::Load();
    }

    // Opens the window and enters calibration; the log starts after the entry.
    FormTara& entered()
    {
        FormTara& form = open();
        form.KeyEnterTar_Click();
        EXPECT_TRUE(form.TimerTaratura.isActive());
        link.log.clear();
        return form;
    }

    // The value written to 61 by each request of the log, 0 for none, one entry per tick.
    static int16_t commandOf(const std::vector<Request>& log)
    {
        int16_t command = 0;
        for (const Request& r : log)
            if (r.kind == Request::Write && r.first == 61) {
                EXPECT_EQ(command, 0) << "two commands in one tick";
                command = r.values[0];
            }
        return command;
    }

    ScriptedLink link;
};

// ---- Ticks -----------------------------------------------------------------------------------

struct TickCase {
    const char* name;
    int point;
    std::vector<int> clicks; // command buttons clicked before the first tick
    bool leave;              // "ESCI DA TARATURA" after the clicks
    std::set<size_t> failing; // requests of the log that fail
    std::vector<int16_t> commands; // the command each tick writes to 61 (0: none)
    int32_t pendingAfter;
    int pointAfter = -1; // selected after the clicks (-1: none)
};

void PrintTo(const TickCase& c, std::ostream* os)
{
    *os << c.name;
}

class Ticks : public Calibration, public ::testing::WithParamInterface<TickCase> {};

TEST_P(Ticks, SendOneCommandATickAfterThePoint)
{
    const TickCase& c = GetParam();
    FormTara& form = entered();
    form.KeyTipoTar_Click(c.point);
    for (int click : c.clicks)
        form.KeyActionTar_Click(click);
    if (c.pointAfter >= 0)
        form.KeyTipoTar_Click(c.pointAfter);
    if (c.leave)
        form.KeyEscTar_Click();
    for (size_t f : c.failing)
        link.failures[f] = smrx::ErrTimeout;
    const int point = c.pointAfter >= 0 ? c.pointAfter : c.point;

    std::vector<int16_t> sent;
    for (size_t tick = 0; tick < c.commands.size(); ++tick) {
        const size_t from = link.log.size();
        form.TimerTaratura_Timer();
        const std::vector<Request> requests(link.log.begin() + ptrdiff_t(from), link.log.end());
        ASSERT_FALSE(requests.empty());
        EXPECT_EQ(requests.front().first, 60);
        EXPECT_EQ(requests.front().values, std::vector<int16_t>{int16_t(point)});
        sent.push_back(commandOf(requests));
    }
    EXPECT_EQ(sent, c.commands);
    EXPECT_EQ(state().PendingSteps, c.pendingAfter);
    EXPECT_EQ(link.open, !c.leave);
    EXPECT_EQ(form.TimerTaratura.isActive(), !c.leave);
}

INSTANTIATE_TEST_SUITE_P(
    Calibration, Ticks,
    ::testing::Values(
        TickCase{"ExecuteThenPlusOneSendsOnlyTheStep", 2, {1, 3}, false, {}, {3, 0}, 0},
        TickCase{"StepThenExecuteSendsOnlyTheExecute", 2, {3, 1}, false, {}, {1, 0}, 0},
        TickCase{"MinusFifteenGoesOutAsTenThenFiveOnes", 5, {6, 4, 4, 4, 4, 4}, false, {}, {6, 4, 4, 4, 4, 4, 0}, 0},
        TickCase{"TwentyThreeGoesOutAsTwoTensThenThreeOnes", 5, {5, 5, 3, 3, 3}, false, {}, {5, 5, 3, 3, 3, 0}, 0},
        TickCase{"NoneButtonDropsStepsAndCommand", 5, {5, 1, 0}, false, {}, {0}, 0},
        TickCase{"LeavingWithStepsPendingSendsOneAndKeepsTheRest", 3, {3, 3, 3}, true, {}, {3}, 2},
        // Request 0 is the write of 60 of the first tick: the command or step still goes out in
        // that tick, and is not kept for a later one.
        TickCase{"AFailedPointWriteStillSendsTheCommandInItsTick", 7, {2}, false, {0}, {2, 0, 0}, 0},
        TickCase{"AFailedPointWriteStillSendsTheStepInItsTick", 7, {5}, false, {0}, {5, 0, 0}, 0},
        // A command or a step never acts on a point chosen after it; the same point chosen again
        // keeps them.
        TickCase{"APointChosenAfterExecuteDropsIt", 6, {1}, false, {}, {0, 0}, 0, 97},
        TickCase{"APointChosenAfterSaveDropsIt", 6, {2}, false, {}, {0, 0}, 0, 97},
        TickCase{"APointChosenAfterStepsDropsThem", 6, {5, 3, 3}, false, {}, {0, 0}, 0, 7},
        TickCase{"TheSamePointChosenAgainKeepsItsSteps", 6, {5, 3}, false, {}, {5, 3, 0}, 0, 6},
        // Request 1 is the write of 61: the command counts as sent.
        TickCase{"AFailedCommandWriteIsNotRepeated", 7, {1}, false, {1}, {1, 0}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Clicks that a tick's waits let through belong to the next tick: a command clicked there goes
// out after the point chosen with it, never after the point the running tick has written.
TEST_F(Calibration, AClickDuringATickWaitsForTheNextTickAndItsPoint)
{
    FormTara& form = entered();
    form.KeyTipoTar_Click(6);
    bool clicked = false;
    link.duringRequest = [&] {
        if (clicked)
            return;
        clicked = true;
        form.KeyTipoTar_Click(97);
        form.KeyActionTar_Click(1);
    };
    form.TimerTaratura_Timer();
    ASSERT_TRUE(clicked);
    EXPECT_EQ(link.log.front().values, std::vector<int16_t>{6});
    EXPECT_EQ(commandOf(link.log), 0);

    link.duringRequest = nullptr;
    link.log.clear();
    form.TimerTaratura_Timer();
    ASSERT_GE(link.log.size(), 2u);
    EXPECT_EQ(link.requests(0).front(), wr1(60));
    EXPECT_EQ(link.log[0].values, std::vector<int16_t>{97});
    EXPECT_EQ(link.requests(0)[1], wr1(61));
    EXPECT_EQ(link.log[1].values, std::vector<int16_t>{1});
}

TEST_F(Calibration, ATickWritesThePointSendsTheCommandReadsTheValuesThenTheStatus)
{
    FormTara& form = entered();
    form.KeyTipoTar_Click(12);
    form.KeyActionTar_Click(5);
    form.TimerTaratura_Timer();
    std::vector<Req> expected = {wr1(60), wr1(61), rd(64), rd(65), rd(66), rd(67)};
    for (int reg : kStatusRegisters)
        expected.push_back(rd(reg));
    EXPECT_EQ(link.requests(), expected);
    EXPECT_EQ(form.TimerTaratura.interval(), 10);
    ASSERT_EQ(colourOf(form.KeyTipoTar[12]), kCalibrated);

    // Leaving takes the marks off at once; the tick after it closes the port after the live
    // values and reads no status.
    link.log.clear();
    form.KeyEscTar_Click();
    EXPECT_TRUE(form.TextInfo->toPlainText().isEmpty());
    for (const testtools::ColourButton* b : form.KeyTipoTar) {
        EXPECT_EQ(colourOf(b), QColor()) << b->text().toStdString();
        EXPECT_FALSE(b->font().bold()) << b->text().toStdString();
        EXPECT_FALSE(b->isEnabled()) << b->text().toStdString();
    }
    form.TimerTaratura_Timer();
    EXPECT_EQ(link.requests(), (std::vector<Req>{wr1(60), rd(64), rd(65), rd(66), rd(67)}));
    EXPECT_FALSE(link.open);
    EXPECT_TRUE(state().StopCalibration);
}

// Commands on the flash points wait up to 5 s for their replies, and so does everything after
// them until a command on another point; steps leave the time-out as it is.
TEST_F(Calibration, FlashCommandsLengthenTheReplyTimeOutUntilACommandOnAnotherPoint)
{
    FormTara& form = entered();
    struct Step {
        int point;
        int click;
        int32_t timeout;
    };
    const Step steps[] = {
        {96, 1, 5000}, // execute on "COPIA TARATURE IN FLASH"
        {2, 3, 5000},  // a step on another point
        {2, 6, 5000},
        {97, 2, 5000}, // save on "CANCELLA TARATURE IN FLASH"
        {2, 1, 100},   // execute on another point
        {96, 5, 100},  // a step on 96
    };
    for (const Step& s : steps) {
        form.KeyTipoTar_Click(s.point);
        form.KeyActionTar_Click(s.click);
        form.TimerTaratura_Timer();
        EXPECT_EQ(link.replyTimeout, s.timeout) << "point " << s.point << " button " << s.click;
    }
}

// ---- Status colours ----------------------------------------------------------------------------

const std::set<int> kPlain = {0, 43, 44, 45, 46, 97, 98, 99};

struct ColourCase {
    const char* name;
    std::map<int, uint16_t> words; // status registers not listed hold 0
    std::set<int> red;
};

void PrintTo(const ColourCase& c, std::ostream* os)
{
    *os << c.name;
}

class Colours : public Calibration, public ::testing::WithParamInterface<ColourCase> {};

TEST_P(Colours, FollowTheStatusBits)
{
    const ColourCase& c = GetParam();
    FormTara& form = entered();
    for (int reg : kStatusRegisters)
        link.registers[reg] = 0;
    for (auto [reg, value] : c.words)
        link.registers[reg] = int16_t(value);
    form.TimerTaratura_Timer();
    for (int point = 0; point <= 104; ++point) {
        const QColor expected = kPlain.count(point) ? QColor() : c.red.count(point) ? kNotCalibrated : kCalibrated;
        EXPECT_EQ(colourOf(form.KeyTipoTar[size_t(point)]), expected) << "point " << point;
    }
}

std::set<int> allColouredPoints()
{
    std::set<int> s;
    for (int p = 0; p <= 104; ++p)
        if (!kPlain.count(p) && p != 42)
            s.insert(p);
    return s;
}

INSTANTIATE_TEST_SUITE_P(
    Calibration, Colours,
    ::testing::Values(
        ColourCase{"NothingSet", {}, {}},
        ColourCase{"Bit12Of1987TurnsPtcOffsetsRed", {{1987, 0x1000}}, {100, 104}},
        ColourCase{"LowBitsOf1985ColourPointOneOnly", {{1985, 0x0004}}, {1}},
        ColourCase{"Bit4Of1985IsPointTwoAndItsAllChannelPoint", {{1985, 0x0010}}, {2, 83}},
        ColourCase{"Bit15Of1989IsAQ4Gain", {{1989, 0x8000}}, {95}},
        ColourCase{"Bit11OfSM1TurnsFlashCopyRed", {{1001, 0x0800}}, {96}},
        ColourCase{"Register1990ColoursNothing", {{1990, 0xFFFF}}, {}},
        ColourCase{"EveryBitSetLeavesColdJunctionGreen",
                   {{1985, 0xFFFF}, {1986, 0xFFFF}, {1987, 0xFFFF}, {1988, 0xFFFF}, {1989, 0xFFFF}, {1001, 0xFFFF}},
                   allColouredPoints()}),
    [](const auto& info) { return std::string(info.param.name); });

// A status read that fails tells nothing: its points keep the colour they had, and a failed live
// read shows no number rather than 0.
TEST_F(Calibration, AFailedReadChangesNoColourAndShowsNoValue)
{
    FormTara& form = entered();
    for (int reg : kStatusRegisters)
        link.registers[reg] = -1;
    link.registers[65] = -12;
    form.TimerTaratura_Timer();
    ASSERT_EQ(colourOf(form.KeyTipoTar[2]), kNotCalibrated);
    EXPECT_EQ(form.ValoreTar[1]->text(), QStringLiteral("-12"));

    for (int reg : kStatusRegisters)
        link.registers[reg] = 0;
    const size_t tick = link.log.size();
    link.failures[tick + 2] = smrx::ErrTimeout; // 65
    link.failures[tick + 5] = smrx::ErrTimeout; // 1985
    form.TimerTaratura_Timer();
    EXPECT_EQ(form.ValoreTar[1]->text(), QStringLiteral("-----"));
    EXPECT_EQ(form.ValoreTar[0]->text(), QStringLiteral("0"));
    for (int point : {1, 2, 13, 77, 83, 84})
        EXPECT_EQ(colourOf(form.KeyTipoTar[size_t(point)]), kNotCalibrated) << "point " << point;
    for (int point : {14, 30, 47, 63, 96})
        EXPECT_EQ(colourOf(form.KeyTipoTar[size_t(point)]), kCalibrated) << "point " << point;
}

// ---- Live values, and every text whole --------------------------------------------------------------

struct LiveCase {
    const char* name;
    const testtools::MonitorModel& (*monitor)();
    const testtools::CalibrationModel& (*calibration)();
    std::vector<int> registers; // one per live box
};

void PrintTo(const LiveCase& c, std::ostream* os)
{
    *os << c.name;
}

class LiveValues : public Calibration, public ::testing::WithParamInterface<LiveCase> {};

// Each live box shows its own register as a signed number, the widest of them whole in the box's
// font, and nothing else in the window is cut off.
TEST_P(LiveValues, EachBoxShowsItsRegisterWholeAndNoTextIsCut)
{
    const LiveCase& c = GetParam();
    testtools::setMonitorModel(c.monitor());
    testtools::setCalibrationModel(c.calibration());
    FormTara& form = open();
    form.show();
    form.KeyEnterTar_Click();
    const int16_t values[] = {-32768, -12345, 32767, -1};
    ASSERT_EQ(form.ValoreTar.size(), c.registers.size());
    for (size_t i = 0; i < c.registers.size(); ++i)
        link.registers[c.registers[i]] = values[i];
    form.TimerTaratura_Timer();
    for (size_t i = 0; i < c.registers.size(); ++i)
        EXPECT_EQ(form.ValoreTar[i]->text(), QString::number(values[i])) << "register " << c.registers[i];
    EXPECT_EQ(testsupport::clipped(form), "");
}

INSTANTIATE_TEST_SUITE_P(
    Models, LiveValues,
    ::testing::Values(
        LiveCase{"mt560", &testtools::mt560MonitorModel, &testtools::mt560CalibrationModel, {64, 65, 66, 67}},
        LiveCase{"kr480", &testtools::kr480MonitorModel, &testtools::kr480CalibrationModel, {64, 65, 66, 67}},
        LiveCase{"kr310", &testtools::kr310MonitorModel, &testtools::kr310CalibrationModel, {64, 65, 66, 67}},
        LiveCase{"qkr303", &testtools::qkr303MonitorModel, &testtools::qkr303CalibrationModel, {64, 65, 66, 67}},
        LiveCase{"kr470", &testtools::kr470MonitorModel, &testtools::kr470CalibrationModel, {62}},
        LiveCase{"kr470_102", &testtools::kr470v102MonitorModel, &testtools::kr470v102CalibrationModel, {62}},
        LiveCase{"rcq900", &testtools::rcq900MonitorModel, &testtools::rcq900CalibrationModel, {62}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Selection ---------------------------------------------------------------------------------

struct SelectionCase {
    int code;
    const char* caption;
    const char* info;
    const char* picture;
};

void PrintTo(const SelectionCase& c, std::ostream* os)
{
    *os << "code " << c.code;
}

class Selection : public Calibration, public ::testing::WithParamInterface<SelectionCase> {};

TEST_P(Selection, ShowsTheRowsTextAndPictureAndMarksOneButton)
{
    const SelectionCase& c = GetParam();
    FormTara& form = entered();
    form.KeyTipoTar_Click(c.code == 0 ? 1 : 0); // something else shown first
    form.KeyTipoTar_Click(c.code);
    EXPECT_EQ(form.KeyTipoTar[size_t(c.code)]->text(), QString::fromUtf8(c.caption));
    EXPECT_EQ(state().CalibrationType, c.code);
    EXPECT_EQ(form.TextTipoTaratura->text(), QString::number(c.code));
    for (int p = 0; p <= 104; ++p)
        EXPECT_EQ(form.KeyTipoTar[size_t(p)]->font().bold(), p == c.code) << "button " << p;
    EXPECT_EQ(form.TextInfo->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n")), QString::fromUtf8(c.info));
    const QImage expected = installedPicture(c.picture);
    ASSERT_FALSE(expected.isNull()) << c.picture;
    EXPECT_EQ(pictureOf(form), expected);
    EXPECT_TRUE(link.log.empty()); // the next tick sends the point
}

INSTANTIATE_TEST_SUITE_P(
    Calibration, Selection,
    ::testing::Values(
        SelectionCase{0, "NO TARATURA", "", "DIP-TC.bmp"},
        SelectionCase{12, "AI3 - OFFSET TC", "Applicare 0.00 mV tra [AI3] e la massa analogica", "DIP-TC.bmp"},
        SelectionCase{36, "AI3 - OFFSET 20 mV", "Applicare 0.00 mV tra [AI3] e la massa analogica", "DIP-V.bmp"},
        SelectionCase{9, "AI4 - GAIN 20 mA", "Applicare 20.00 mA tra [AI4] e la massa analogica", "DIP-mA.bmp"},
        SelectionCase{20, "AI3 - OFFSET PT100 3 FILI",
                      "Applicare 100.0 ohm tra [AI4] e la massa analogica e collegare [AI3] alla massa analogica", "DIP-PT3.bmp"},
        SelectionCase{62, "AI4 - GAIN PT100 PREC.",
                      "Applicare 150.0 ohm tra [AI4] e la massa analogica e collegare [AI3] alla massa analogica", "DIP-PT3.bmp"},
        SelectionCase{88, "AI1..AI4 - GAIN PT100 3 FILI",
                      "Applicare 300.0 ohm tra [AI1] e la massa analogica e collegare [AI2] alla massa analogica\r\n"
                      "Applicare 300.0 ohm tra [AI3] e la massa analogica e collegare [AI4] alla massa analogica",
                      "DIP-PT3.bmp"},
        SelectionCase{82, "AI1..AI4 - GAIN 10V 16 bit", "Applicare 10.00 V tra la massa analogica e [AI1]-[AI2]-[AI3]-[AI4]",
                      "DIP-10V-16BIT.bmp"},
        SelectionCase{99, "AI1..AI4 - CORREZ.10V 10bit", "Applicare 10.00 V tra la massa analogica e [AI1]-[AI2]-[AI3]-[AI4]",
                      "DIP-10V-10BIT.bmp"},
        SelectionCase{94, "AQ3 - GAIN 10 V", "Tarare 10.000 V tra [AQ3] e la massa delle uscite analogiche [AQ-COM]", "DIP-V.bmp"},
        SelectionCase{103, "AI4 - OFFS PTC", "Applicare 1.000 Kohm tra [AI4] e la massa analogica", "DIP-PT2.bmp"},
        SelectionCase{98, "CARICA TARATURE DEFAULT",
                      "Premere ESEGUI TARATURA per caricare in ram le tarature di default\r\n"
                      "Premere SALVA per salvare in eeprom le tarature",
                      "DIP-TC.bmp"},
        SelectionCase{42, "GIUNTO FREDDO", "Tarare la temperatura del giunto freddo con decimale", "DIP-TC.bmp"},
        SelectionCase{61, "61", "---", "DIP-PT3.bmp"}));

TEST_F(Calibration, EntryEnablesEveryPointButTheHiddenGainRow)
{
    FormTara& form = open();
    for (QPushButton* b : form.KeyTipoTar)
        EXPECT_FALSE(b->isEnabled());
    form.KeyEnterTar_Click();
    for (int p = 0; p <= 104; ++p) {
        const bool hiddenGain = p >= 43 && p <= 46;
        EXPECT_EQ(form.KeyTipoTar[size_t(p)]->isEnabled(), !hiddenGain) << "button " << p;
        EXPECT_EQ(form.KeyTipoTar[size_t(p)]->font().bold(), p == 0) << "button " << p;
    }
    for (int p : {23, 24, 43, 46, 60, 61})
        EXPECT_FALSE(form.KeyTipoTar[size_t(p)]->Visible()) << "button " << p;
}

// A missing or unreadable picture empties the box rather than leaving another point's switches;
// the code, the bold button and the text are already the new point's.
TEST_F(Calibration, AMissingOrUnreadablePictureEmptiesTheBox)
{
    testsupport::TempDir dir;
    QFile::copy(QDir(testsupport::installedFileInc()).filePath(QStringLiteral("DIP-TC.bmp")), dir.file(QStringLiteral("DIP-TC.bmp")));
    dir.write(QStringLiteral("DIP-V.bmp"), QByteArray("BM not a bitmap"));
    shell::setExeDirForTests(dir.path());
    FormTara& form = entered();
    for (int code : {2 /* DIP-mA.bmp missing */, 34 /* DIP-V.bmp unreadable */}) {
        form.KeyTipoTar_Click(0);
        ASSERT_FALSE(form.ImageDip->pixmap().isNull());
        form.KeyTipoTar_Click(code);
        EXPECT_TRUE(form.ImageDip->pixmap().isNull()) << "code " << code;
        EXPECT_EQ(state().CalibrationType, code);
        EXPECT_TRUE(form.KeyTipoTar[size_t(code)]->font().bold());
        EXPECT_TRUE(form.TextInfo->toPlainText().startsWith(QStringLiteral("Applicare")));
    }
}

// ---- Entry, leaving, closing ---------------------------------------------------------------------

TEST_F(Calibration, OpeningDisablesAllButEnteringAndSendsNothing)
{
    FormTara& form = open();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("TestMT560 1.4 - Taratura"));
    EXPECT_TRUE(form.KeyEnterTar->isEnabled());
    EXPECT_FALSE(form.KeyEscTar->isEnabled());
    for (QPushButton* b : form.KeyActionTar)
        EXPECT_FALSE(b->isEnabled());
    EXPECT_FALSE(form.KeyActionTar[0]->Visible());
    EXPECT_TRUE(link.log.empty());
    EXPECT_FALSE(form.TimerTaratura.isActive());
}

TEST_F(Calibration, EnteringOpensThePortWritesTheCodeAndHidesIt)
{
    FormMain& main = load(QString(), &link);
    main.ComboCom->setCurrentIndex(4);
    main.ComboBaud->setCurrentIndex(2);
    FormTara& form = FormTara::Load();
    form.KeyEnterTar_Click();
    EXPECT_TRUE(link.open);
    EXPECT_EQ(link.port, 5);
    EXPECT_EQ(link.settings, QStringLiteral("19200,n,8,1"));
    EXPECT_EQ(link.replyTimeout, 0); // left as the link had it
    ASSERT_EQ(link.log.size(), 1u);
    EXPECT_EQ(link.log[0].kind, Request::WriteMany);
    EXPECT_EQ(link.log[0].first, 63);
    EXPECT_EQ(link.log[0].values, std::vector<int16_t>{smrx::calibrationAccessCode()});
    EXPECT_EQ(form.TextPasswordTar->text(), QStringLiteral("****"));
    EXPECT_EQ(form.TimerTaratura.interval(), 100);
    EXPECT_FALSE(form.KeyEnterTar->isEnabled());
    EXPECT_TRUE(form.KeyEscTar->isEnabled());

    form.KeyEscTar_Click();
    EXPECT_EQ(form.TextPasswordTar->text(), QStringLiteral("0"));
    EXPECT_EQ(state().AccessCode, 0);
}

// A port that does not open says so and leaves the window out of calibration. An access code the
// controller did not take does not stop the entry: the ticks go on, and a controller that wants
// the code refuses their writes itself.
struct EntryFailureCase {
    const char* name;
    int16_t openStatus;
    int16_t accessWriteResult;
    bool entered;
    const char* message; // nullptr: none
};

void PrintTo(const EntryFailureCase& c, std::ostream* os)
{
    *os << c.name;
}

class EntryFailure : public Calibration, public ::testing::WithParamInterface<EntryFailureCase> {};

TEST_P(EntryFailure, SaysWhyOrEntersCalibration)
{
    const EntryFailureCase& c = GetParam();
    link.openStatus = c.openStatus;
    if (c.accessWriteResult)
        link.failures[0] = c.accessWriteResult;
    if (c.message)
        scripted->answerMsgBox(dialogs::vbOK);
    FormTara& form = open();
    form.KeyEnterTar_Click();
    EXPECT_EQ(link.open, c.entered);
    EXPECT_EQ(form.TimerTaratura.isActive(), c.entered);
    EXPECT_EQ(form.KeyEnterTar->isEnabled(), !c.entered);
    EXPECT_EQ(form.KeyEscTar->isEnabled(), c.entered);
    EXPECT_EQ(form.KeyTipoTar[2]->isEnabled(), c.entered);
    EXPECT_EQ(state().AccessCode != 0, c.entered);
    EXPECT_EQ(form.TextPasswordTar->text(), c.entered ? QStringLiteral("****") : QStringLiteral("0"));
    if (c.message) {
        ASSERT_EQ(scripted->msgBoxPrompts(), QStringList{QString::fromUtf8(c.message)});
        EXPECT_EQ(scripted->calls().back().title, QStringLiteral("Errore nell'apertura della porta seriale"));
        EXPECT_EQ(scripted->calls().back().buttons, dialogs::vbOKOnly | dialogs::vbExclamation);
        EXPECT_EQ(scripted->beeps(), 1);
    } else {
        EXPECT_TRUE(scripted->calls().empty());
    }
    if (c.entered) {
        link.log.clear();
        form.TimerTaratura_Timer();
        EXPECT_EQ(link.requests().front(), wr1(60));
    } else {
        EXPECT_TRUE(FormTara::Unload()); // nothing left to wait for
    }
}

INSTANTIATE_TEST_SUITE_P(
    Calibration, EntryFailure,
    ::testing::Values(EntryFailureCase{"PortDoesNotOpen", 21, 0, false, "Porta seriale inesistente o già in uso!"},
                      EntryFailureCase{"AccessCodeWriteFails", 0, smrx::ErrTimeout, true, nullptr},
                      EntryFailureCase{"AccessCodeRefused", 0, smrx::ExIllegalDataAddress, true, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Calibration, ClosingWhileCalibratingLeavesAndClosesAtTheFirstRetryAfterTheLastTick)
{
    FormTara& form = entered();
    form.KeyActionTar_Click(3);
    EXPECT_FALSE(FormTara::Unload(forms::vbFormControlMenu));
    EXPECT_TRUE(form.TimerClose.isActive());
    EXPECT_EQ(form.TimerClose.interval(), 200);
    EXPECT_TRUE(form.KeyEnterTar->isEnabled()); // calibration was left
    form.TimerTaratura_Timer(); // the tick still scheduled: sends the step, closes the port
    EXPECT_EQ(commandOf(link.log), 3);
    EXPECT_FALSE(link.open);
    form.TimerClose_Timer();
    EXPECT_FALSE(FormTara::IsLoaded());
}

// A port left open with no tick to close it would keep the window retrying for ever.
TEST_F(Calibration, ClosingWithThePortOpenAndNoTickClosesThePortItself)
{
    FormTara& form = open();
    link.open = true;
    ASSERT_FALSE(form.TimerTaratura.isActive());
    EXPECT_TRUE(FormTara::Unload(forms::vbFormControlMenu));
    EXPECT_FALSE(link.open);
    EXPECT_TRUE(link.log.empty());
}

// ESCI clicked while a request of the tick waits (a silent controller): nothing more of that tick
// goes out, and the port closes at once.
TEST_F(Calibration, LeavingWhileATickWaitsSendsNothingMoreOfTheTick)
{
    FormTara& form = entered();
    form.KeyActionTar_Click(3);
    link.duringRequest = [&] {
        if (link.log.size() == 3) // the read of 64, after the point and the step
            form.KeyEscTar_Click();
    };
    form.TimerTaratura_Timer();
    EXPECT_EQ(link.requests(), (std::vector<Req>{wr1(60), wr1(61), rd(64)}));
    EXPECT_FALSE(link.open);
    EXPECT_FALSE(form.TimerTaratura.isActive());
    EXPECT_TRUE(form.KeyEnterTar->isEnabled());
    EXPECT_TRUE(state().StopCalibration);
}

// The window closed while the access code's write waits: the entry ends there, no tick starts,
// the port closes, and the window goes at the first retry.
TEST_F(Calibration, ClosingWhileTheEntryWaitsEndsTheEntry)
{
    FormTara& form = open();
    bool closed = false;
    link.duringRequest = [&] {
        if (!closed) {
            closed = true;
            EXPECT_FALSE(FormTara::Unload(forms::vbFormControlMenu));
        }
    };
    form.KeyEnterTar_Click();
    ASSERT_TRUE(closed);
    EXPECT_EQ(link.requests(), std::vector<Req>{wr(63)});
    EXPECT_FALSE(link.open);
    EXPECT_FALSE(form.TimerTaratura.isActive());
    EXPECT_FALSE(form.KeyEscTar->isEnabled());
    form.TimerClose_Timer();
    EXPECT_FALSE(FormTara::IsLoaded());
}

// ENTRA clicked while the last tick of the leaving still talks: that tick ends as it would, and
// the entry follows it, on the port opened anew.
TEST_F(Calibration, EnteringWhileTheLeavingTickTalksFollowsItsEnd)
{
    FormTara& form = entered();
    form.KeyEscTar_Click();
    bool clicked = false;
    link.duringRequest = [&] {
        if (!clicked) {
            clicked = true;
            form.KeyEnterTar_Click();
        }
    };
    form.TimerTaratura_Timer();
    ASSERT_TRUE(clicked);
    EXPECT_EQ(link.requests(), (std::vector<Req>{wr1(60), rd(64), rd(65), rd(66), rd(67), wr(63)}));
    EXPECT_TRUE(link.open);
    EXPECT_EQ(form.TimerTaratura.interval(), 100);
    EXPECT_TRUE(form.TimerTaratura.isActive());
    EXPECT_TRUE(form.KeyEscTar->isEnabled());
    EXPECT_EQ(state().AccessCode, smrx::calibrationAccessCode());
}

// Entering again before the last tick of the leaving uses the port still open.
TEST_F(Calibration, EnteringAgainWhileLeavingKeepsThePortAndTicks)
{
    FormTara& form = entered();
    form.KeyEscTar_Click();
    state().PortNumber = 9;
    form.KeyEnterTar_Click();
    form.TimerTaratura_Timer();
    EXPECT_TRUE(link.open);
    EXPECT_TRUE(form.TimerTaratura.isActive());
    EXPECT_EQ(link.port, 1); // set once, by the first entry
}

} // namespace
} // namespace testtoolstest
