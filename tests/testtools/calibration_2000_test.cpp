// The RCQ900 and QKR303 calibration windows: a run against each simulated controller paced at
// 19200 bit/s, and over a scripted link the points each enables, the status bits that colour
// them, the instructions and pictures.
#include "platform/smrx/accesscodes.h"
#include "testtools/frame/formtara.h"
#include "tests/support/simcontroller.h"
#include "tests/testtools/fakelink.h"
#include "tests/testtools/fixture.h"

#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <set>

namespace testtoolstest {
namespace {

using testtools::colours::kCalibrated;
using testtools::colours::kNotCalibrated;

// A controller name for the simulator, paired with the monitor and calibration model getters that
// use() installs together.
struct Model {
    const char* controller;
    const testtools::MonitorModel& (*monitor)();
    const testtools::CalibrationModel& (*calibration)();
};

const Model kRcq900{"RCQ900", &testtools::rcq900MonitorModel, &testtools::rcq900CalibrationModel};
const Model kQkr303{"QKR303", &testtools::qkr303MonitorModel, &testtools::qkr303CalibrationModel};

class Calibration2000 : public CalibrationProgram {
protected:
    // Sets both global models. Every test calls it before load(), and entered() keeps that order.
    void use(const Model& m)
    {
        testtools::setMonitorModel(m.monitor());
        testtools::setCalibrationModel(m.calibration());
    }

    // Loads the main form over the scripted link, opens FormTara and enters calibration, expecting
    // the calibration timer to run. The link log is then cleared, so later checks see only the
    // requests made after entry.
    FormTara& entered(const Model& m)
    {
        use(m);
        load(QString(), &link);
        FormTara& form = FormTara::Load();
        form.KeyEnterTar_Click();
        EXPECT_TRUE(form.TimerTaratura.isActive());
        link.log.clear();
        return form;
    }

    // The result is the set of indices of KeyTipoTar, which are the point codes, whose button
    // exists and passes test. Null slots are skipped, so codes a model has no button for never
    // appear.
    std::set<int> buttons(FormTara& form, const std::function<bool(testtools::ColourButton*)>& test)
    {
        std::set<int> out;
        for (size_t code = 0; code < form.KeyTipoTar.size(); ++code)
            if (form.KeyTipoTar[code] && test(form.KeyTipoTar[code]))
                out.insert(int(code));
        return out;
    }

    // Collects the values written to register 61 in the order sent. Requests marked Read are left
    // out.
    std::vector<int16_t> commands()
    {
        std::vector<int16_t> out;
        for (const Request& r : link.log)
            if (r.first == 61 && r.kind != Request::Read)
                out.push_back(r.values[0]);
        return out;
    }

    // The scripted link serves the register values and failures that each test sets and records
    // every request made.
    ScriptedLink link;
};

// ---- Against the simulated controllers ---------------------------------------------------------

struct Run2000Case {
    const char* name;
    const Model* model;
    int point;
    const char* title;
};

void PrintTo(const Run2000Case& c, std::ostream* os)
{
    *os << c.name;
}

class CalibrationRun2000 : public Calibration2000, public ::testing::WithParamInterface<Run2000Case> {};

TEST_P(CalibrationRun2000, StepsAsTensThenUnitsAndASaveTurnsThePointGreen)
{
    const Run2000Case& c = GetParam();
    // The simulator is given the calibration access code, which is checked below to reach register
    // 63 once calibration is entered.
    ctlsim::Config cfg = testsupport::pacedConfig(c.model->controller);
    cfg.accessCode = smrx::calibrationAccessCode();
    testsupport::SimulatedController sim{cfg, kPort};
    use(*c.model);
    FormMain& main = load(QString());
    // The combo's indices start at port 1, so index kPort - 1 selects kPort.
    main.ComboCom->setCurrentIndex(kPort - 1);
    bool shown = false;
    // The menu opens FormTara modally, so the whole run happens inside this hook. The shown flag
    // proves afterwards that the hook ran.
    forms::setModalHookForTests([&](QWidget& w) {
        shown = true;
        auto& form = static_cast<FormTara&>(w);
        EXPECT_EQ(form.windowTitle(), QString::fromLatin1(c.title));
        form.KeyEnterTar_Click();
        ASSERT_TRUE(main.SMRX1.PortOpen());
        EXPECT_EQ(sim->reg(63), uint16_t(smrx::calibrationAccessCode()));
        // One tick reads the status words. Before anything is saved, the chosen point must show
        // red.
        form.TimerTaratura_Timer();
        ASSERT_EQ(colourOf(form.KeyTipoTar[size_t(c.point)]), kNotCalibrated);
        const int before = form.ValoreTar[0]->text().toInt();

        // Nineteen clicks of action 3 queue nineteen steps on the selected point.
        form.KeyTipoTar_Click(c.point);
        for (int i = 0; i < 19; ++i)
            form.KeyActionTar_Click(3);
        // The log is cleared so that only the ticks below are counted.
        sim->clearLog();
        for (int t = 0; t < 11; ++t)
            form.TimerTaratura_Timer();
        std::vector<int> sent;
        for (const ctlsim::LogEntry& e : sim->log())
            if (e.kind == ctlsim::LogEntry::Kind::Modbus && e.function == 6 && e.first == 61)
                sent.push_back(int16_t(e.values.at(0)));
        // Nineteen steps go out as one write of 5 followed by nine writes of 3, ten commands in
        // all, so eleven ticks leave one to spare. The value shown has still moved by the full 19.
        EXPECT_EQ(sent, (std::vector<int>{5, 3, 3, 3, 3, 3, 3, 3, 3, 3}));
        EXPECT_EQ(form.ValoreTar[0]->text().toInt(), before + 19);

        // Action 2 saves the point. The next tick rereads the status, which turns the point green.
        form.KeyActionTar_Click(2); // save
        form.TimerTaratura_Timer();
        EXPECT_EQ(colourOf(form.KeyTipoTar[size_t(c.point)]), kCalibrated);

        // Esc takes effect on the next tick, which leaves calibration and closes the port before
        // the window is unloaded.
        form.KeyEscTar_Click();
        form.TimerTaratura_Timer();
        EXPECT_FALSE(main.SMRX1.PortOpen());
        EXPECT_TRUE(FormTara::Unload(forms::vbFormControlMenu));
    });
    main.MenuTaratura->trigger();
    ASSERT_TRUE(shown);
    // The port stays closed after the modal window has returned.
    EXPECT_FALSE(main.SMRX1.PortOpen());
}

INSTANTIATE_TEST_SUITE_P(Models, CalibrationRun2000,
                         ::testing::Values(Run2000Case{"rcq900_point_45", &kRcq900, 45, "TestRCQ900 1.0 - Taratura"},
                                           Run2000Case{"qkr303_point_2", &kQkr303, 2, "TestQKR303 1.2 - Taratura"}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Status bits and lamps ---------------------------------------------------------------------

struct Lamp2000Case {
    const char* name;
    const Model* model;
    // The values of the status words, keyed by register.
    std::map<int, uint16_t> words; // status registers not listed hold 0
    // The point codes expected to show red.
    std::set<int> red;
};

void PrintTo(const Lamp2000Case& c, std::ostream* os)
{
    *os << c.name;
}

class Lamps2000 : public Calibration2000, public ::testing::WithParamInterface<Lamp2000Case> {};

TEST_P(Lamps2000, FollowTheStatusWords)
{
    const Lamp2000Case& c = GetParam();
    FormTara& form = entered(*c.model);
    // Clears both models' status registers, 265 to 270 for the QKR303 and 353 to 356 for the
    // RCQ900, so that only the bits a case lists are set.
    for (int reg : {265, 266, 267, 268, 269, 270, 353, 354, 355, 356})
        link.registers[reg] = 0;
    // The link holds signed words, so 0x8000 is stored as -32768 with the same bits.
    for (auto [reg, value] : c.words)
        link.registers[reg] = int16_t(value);
    form.TimerTaratura_Timer();
    EXPECT_EQ(buttons(form, [](testtools::ColourButton* b) { return colourOf(b) == kNotCalibrated; }), c.red);
    const std::set<int> coloured = buttons(form, [](testtools::ColourButton* b) { return colourOf(b).isValid(); });
    // The RCQ900 has points 0 to 52 and colours all but 0, which makes 52. The QKR303 has points 0
    // to 91, and 92 minus point 0 and points 43 to 46 leaves 87.
    if (c.model == &kRcq900) {
        EXPECT_EQ(coloured.size(), 52u); // every point but 0
        EXPECT_EQ(coloured.count(0), 0u);
    } else {
        EXPECT_EQ(coloured.size(), 87u); // neither 0 nor 43 to 46
        for (int code : {0, 43, 44, 45, 46})
            EXPECT_EQ(coloured.count(code), 0u) << code;
    }
}

// The status words count bits in order, 16 to a word. For the RCQ900, 353 holds bits 0 to 15 and
// 356 holds bits 48 to 63, so bit 15 of 355 is bit 47 and colours point 45. 0xFF80 in 356 sets
// bits 55 to 63, which colour nothing. For the QKR303, 265 holds bits 0 to 15, so 0x0080 in 267 is
// bit 39. Some bits also colour a second point, such as 83, 75 or 85.
INSTANTIATE_TEST_SUITE_P(
    Models, Lamps2000,
    ::testing::Values(Lamp2000Case{"rcq900_point_45_bit_15_of_355", &kRcq900, {{355, 0x8000}}, {45}},
                      Lamp2000Case{"rcq900_point_49_bit_3_of_356", &kRcq900, {{356, 0x0008}}, {49}},
                      Lamp2000Case{"rcq900_point_13_bit_15_of_353", &kRcq900, {{353, 0x8000}}, {13}},
                      Lamp2000Case{"rcq900_point_14_bit_0_of_354", &kRcq900, {{354, 0x0001}}, {14}},
                      Lamp2000Case{"rcq900_point_1_any_of_bits_0_to_3", &kRcq900, {{353, 0x0002}}, {1}},
                      Lamp2000Case{"rcq900_bits_55_up_colour_nothing", &kRcq900, {{356, 0xFF80}}, {}},
                      Lamp2000Case{"qkr303_point_2_and_all_channel_83", &kQkr303, {{265, 0x0010}}, {2, 83}},
                      Lamp2000Case{"qkr303_bits_0_to_3_only_point_1", &kQkr303, {{265, 0x000F}}, {1}},
                      Lamp2000Case{"qkr303_point_42_bit_12_of_267", &kQkr303, {{267, 0x1000}}, {42}},
                      Lamp2000Case{"qkr303_point_47_bit_0_of_268", &kQkr303, {{268, 0x0001}}, {47, 85}},
                      Lamp2000Case{"qkr303_bit_36_point_34_and_75", &kQkr303, {{267, 0x0010}}, {34, 75}},
                      Lamp2000Case{"qkr303_bit_39_point_37_and_75", &kQkr303, {{267, 0x0080}}, {37, 75}},
                      Lamp2000Case{"qkr303_bits_45_to_47_and_76_to_79_nothing_single", &kQkr303,
                               {{267, 0xE000}, {269, 0xF000}}, {}},
                      Lamp2000Case{"qkr303_sixth_word_colours_nothing", &kQkr303, {{270, 0xFFFF}}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// A read that failed tells nothing about the points: their lamps stay as the last good read
// painted them, never green for a point not calibrated.
TEST_F(Calibration2000, AFailedStatusReadLeavesTheLampsAsTheyWere)
{
    FormTara& form = entered(kRcq900);
    // -1 sets every status bit, so every point is painted red by the first good read.
    for (int reg : {353, 354, 355, 356})
        link.registers[reg] = -1;
    form.TimerTaratura_Timer();
    ASSERT_EQ(colourOf(form.KeyTipoTar[45]), kNotCalibrated);
    // Every read of these registers now fails. The red painted by the last good read must stay,
    // both for point 45 and for point 1.
    for (int reg : {353, 354, 355, 356})
        link.failingReads.insert(reg);
    form.TimerTaratura_Timer();
    EXPECT_EQ(colourOf(form.KeyTipoTar[45]), kNotCalibrated);
    EXPECT_EQ(colourOf(form.KeyTipoTar[1]), kNotCalibrated);
}

// A failed write of the access code leaves these windows out of calibration, without a word, the
// port closed again.
TEST_F(Calibration2000, AFailedAccessCodeWriteLeavesTheWindowOutOfCalibration)
{
    for (const Model* model : {&kRcq900, &kQkr303}) {
        use(*model);
        // The failure is keyed by the log's current size, so it strikes the next request. The
        // check below shows that request is the write to register 63.
        link.failures[link.log.size()] = smrx::ErrTimeout;
        load(QString(), &link);
        FormTara& form = FormTara::Load();
        form.KeyEnterTar_Click();
        EXPECT_FALSE(link.open) << model->controller;
        EXPECT_FALSE(form.TimerTaratura.isActive()) << model->controller;
        EXPECT_TRUE(form.KeyEnterTar->isEnabled()) << model->controller;
        EXPECT_EQ(state().AccessCode, 0) << model->controller;
        EXPECT_EQ(link.requests().back(), wr(63, 1)) << model->controller;
        EXPECT_TRUE(scripted->calls().empty()) << model->controller;
        ASSERT_TRUE(FormTara::Unload(forms::vbFormControlMenu));
        // Discarding the main form lets the next model load a fresh one.
        FormMain::Discard();
    }
}

TEST_F(Calibration2000, Qkr303TenBitsReads10058AndColoursPoints1And43To46)
{
    use(kQkr303);
    load(QString(), &link);
    FormTara& form = FormTara::Load();
    // The QKR303 window has two options in TipoKR470. The second is checked at open, and the first
    // is the 10-bit one.
    ASSERT_EQ(form.TipoKR470.size(), 2u);
    EXPECT_TRUE(form.TipoKR470[1]->isChecked());
    // The 10-bit option is disabled at open: the operator chooses it after a first leaving.
    EXPECT_FALSE(form.TipoKR470[0]->isEnabled());
    form.KeyEnterTar_Click();
    // Entering and leaving once is what enables the 10-bit option.
    form.KeyEscTar_Click();
    form.TipoKR470[0]->click();
    ASSERT_TRUE(form.TipoKR470[0]->isChecked());
    form.KeyEnterTar_Click();
    EXPECT_EQ(buttons(form, [](testtools::ColourButton* b) { return b->isEnabled(); }), (std::set<int>{0, 1, 43, 44, 45, 46}));
    // 0x0048 sets bits 3 and 6, and the expected red points are 1 and 45.
    link.registers[10058] = 0x0048;
    link.log.clear();
    form.TimerTaratura_Timer();
    EXPECT_EQ(buttons(form, [](testtools::ColourButton* b) { return colourOf(b) == kNotCalibrated; }), (std::set<int>{1, 45}));
    // In this mode no request touches the 265 to 270 status block.
    for (const Request& r : link.log)
        EXPECT_FALSE(r.first >= 265 && r.first <= 270) << r.first;
}

TEST_F(Calibration2000, EachModelEnablesItsPointsOnEntry)
{
    std::set<int> rcq900;
    for (int c = 0; c <= 52; ++c)
        rcq900.insert(c);
    std::set<int> qkr303;
    for (int c = 0; c <= 91; ++c)
        if (c < 43 || c > 46)
            qkr303.insert(c);
    // Each model gets its own entry, with Esc, a tick and an unload, so the two models never share
    // a form.
    for (const auto& [model, points] : {std::pair{&kRcq900, rcq900}, std::pair{&kQkr303, qkr303}}) {
        FormTara& form = entered(*model);
        EXPECT_EQ(buttons(form, [](testtools::ColourButton* b) { return b->isEnabled(); }), points) << model->controller;
        form.KeyEscTar_Click();
        form.TimerTaratura_Timer();
        ASSERT_TRUE(FormTara::Unload(forms::vbFormControlMenu));
        FormMain::Discard();
    }
}

// ---- Instructions and pictures -----------------------------------------------------------------

TEST_F(Calibration2000, Rcq900TenVoltPointsShowTheirPictureAndInstruction)
{
    FormTara& form = entered(kRcq900);
    auto installed = [](const char* name) {
        return QImage(QDir(testsupport::installedFileInc()).filePath(QString::fromLatin1(name)));
    };
    const QImage tenVolt = installed("SW1-10V.bmp");
    const QImage volt = installed("SW1-V.bmp");
    ASSERT_FALSE(tenVolt.isNull());
    ASSERT_NE(tenVolt, volt);
    // The pixmap is converted to the bitmap's format before the comparison, so only the pixels are
    // compared.
    auto shown = [&] { return form.ImageDip->pixmap().toImage().convertToFormat(tenVolt.format()); };

    form.KeyTipoTar_Click(45);
    EXPECT_EQ(form.TextInfo->toPlainText(), QStringLiteral("Applicare 0.00 mV tra [AI1] e la massa analogica"));
    EXPECT_EQ(shown(), tenVolt);
    form.KeyTipoTar_Click(1);
    EXPECT_EQ(form.TextInfo->toPlainText(),
              QStringLiteral("Applicare 10.00 V tra la massa analogica e [AI1]-[AI2]-[AI3]-[AI4]"));
    EXPECT_EQ(shown(), volt.convertToFormat(tenVolt.format()));
    form.KeyTipoTar_Click(49);
    EXPECT_EQ(form.TextInfo->toPlainText(), QStringLiteral("Applicare 10.00 V tra [AI1] e la massa analogica"));
    EXPECT_EQ(shown(), tenVolt);
    EXPECT_TRUE(form.KeyTipoTar[45]->isVisibleTo(&form));
    EXPECT_FALSE(form.KeyTipoTar[43]->isVisibleTo(&form));
    EXPECT_FALSE(form.KeyTipoTar[44]->isVisibleTo(&form));
    EXPECT_TRUE(form.KeyTipoTar[49]->isVisibleTo(&form));
    // Point 43 is hidden here. Selecting it clears the instruction but keeps the picture last
    // shown.
    form.KeyTipoTar_Click(43); // no instruction of its own in this window
    EXPECT_TRUE(form.TextInfo->toPlainText().isEmpty());
    EXPECT_EQ(shown(), tenVolt);
}

TEST_F(Calibration2000, Qkr303InstructionsHaveTwoLinesAndHiddenPointsKeepThePreviousOne)
{
    FormTara& form = entered(kQkr303);
    form.KeyTipoTar_Click(87);
    EXPECT_EQ(form.TextInfo->toPlainText(),
              QStringLiteral("Applicare 100.0 ohm tra [AI1] e la massa analogica e collegare [AI2] alla massa analogica\n"
                             "Applicare 100.0 ohm tra [AI4] e la massa analogica e collegare [AI3] alla massa analogica"
                             "    JP2 chiuso"));
    // Point 3 is selected, as CalibrationType confirms, and its text ends with the same jumper
    // note as point 87.
    form.KeyTipoTar_Click(3);
    EXPECT_EQ(state().CalibrationType, 3);
    EXPECT_TRUE(form.TextInfo->toPlainText().endsWith(QStringLiteral("    JP2 chiuso")));
    form.KeyTipoTar_Click(1);
    EXPECT_EQ(form.TextInfo->toPlainText(), QStringLiteral("Applicare 10.00 V tra la massa digitale e [I1]-[I2]-[I3]"));
    form.KeyTipoTar_Click(42);
    EXPECT_EQ(form.TextInfo->toPlainText(),
              QStringLiteral("Tarare la temperatura del giunto freddo con decimale\nJP5 chiuso"));
    form.KeyTipoTar_Click(0);
    EXPECT_TRUE(form.TextInfo->toPlainText().isEmpty());
    // 56 point buttons are visible in this window.
    EXPECT_EQ(buttons(form, [&](testtools::ColourButton* b) { return b->isVisibleTo(&form); }).size(), 56u);
}

// ---- Screenshots -------------------------------------------------------------------------------

struct Shot2000Case {
    const char* name;
    const Model* model;
    std::map<int, uint16_t> words;
    int selected;
    int red;
    const char* file;
};

void PrintTo(const Shot2000Case& c, std::ostream* os)
{
    *os << c.name;
}

class CalibrationShot2000 : public Calibration2000, public ::testing::WithParamInterface<Shot2000Case> {};

TEST_P(CalibrationShot2000, InCalibrationWithAPointSelected)
{
    const Shot2000Case& c = GetParam();
    FormTara& form = entered(*c.model);
    for (auto [reg, value] : c.words)
        link.registers[reg] = int16_t(value);
    // Registers 62 and 64 are given -1234 and 1234, presumably so the value fields show figures in
    // the screenshot.
    link.registers[62] = -1234;
    link.registers[64] = 1234;
    form.KeyTipoTar_Click(c.selected);
    form.TimerTaratura_Timer();
    const QImage shot = screenshot(form, c.file);
    ASSERT_FALSE(shot.isNull());
    // Samples 4 pixels in from the button's left edge at half its height, scaled by
    // devicePixelRatio into image pixels.
    auto centre = [&](QWidget* w) { return w->mapTo(&form, QPoint(4, w->height() / 2)) * shot.devicePixelRatio(); };
    EXPECT_EQ(shot.pixelColor(centre(form.KeyTipoTar[size_t(c.red)])), kNotCalibrated);
    std::vector<QWidget*> whole = {form.KeyActionTar[6], form.TextInfo};
    for (QWidget* w : form.ValoreTar)
        whole.push_back(w);
    for (size_t code = 0; code < form.KeyTipoTar.size(); ++code)
        if (form.KeyTipoTar[code]->isVisibleTo(&form))
            whole.push_back(form.KeyTipoTar[code]);
    // Each listed widget must lie entirely inside the form, and a failure reports the clipped
    // widget's position.
    for (QWidget* w : whole)
        EXPECT_TRUE(form.rect().contains(w->geometry())) << "clipped " << w->geometry().x() << "," << w->geometry().y();
}

INSTANTIATE_TEST_SUITE_P(
    Models, CalibrationShot2000,
    ::testing::Values(Shot2000Case{"rcq900", &kRcq900, {{353, 0x00F0}, {355, 0x8000}}, 45, 45, "testrcq900-calibration.png"},
                      Shot2000Case{"qkr303", &kQkr303, {{265, 0x0010}, {267, 0x0080}}, 87, 75, "testqkr303-calibration.png"}),
    [](const auto& info) { return std::string(info.param.name); });

// The legend's rows from the top, each as its label and the colour its swatch shows: the RCQ900
// has the calibrated row on top, the other windows the one not calibrated.
TEST_F(Calibration2000, TheLegendRowsStandInTheirModelsOrder)
{
    const struct {
        Model model;
        std::vector<std::pair<QString, QColor>> rows;
    } cases[] = {
        {kRcq900, {{QStringLiteral("Taratura già eseguita"), kCalibrated}, {QStringLiteral("Taratura non eseguita"), kNotCalibrated}}},
        {kQkr303, {{QStringLiteral("Taratura non eseguita"), kNotCalibrated}, {QStringLiteral("Taratura già eseguita"), kCalibrated}}},
        {{"MT560", &testtools::mt560MonitorModel, &testtools::mt560CalibrationModel},
         {{QStringLiteral("Taratura non eseguita"), kNotCalibrated}, {QStringLiteral("Taratura già eseguita"), kCalibrated}}},
    };
    for (const auto& c : cases) {
        FormTara& form = entered(c.model);
        const QImage shot = form.grab().toImage();
        std::vector<std::pair<int, std::pair<QString, QColor>>> rows;
        for (const QLabel* label : form.findChildren<QLabel*>()) {
            if (!label->text().startsWith(QStringLiteral("Taratura")))
                continue;
            // The swatch is the frame's one colour on the label's row, left of it.
            const QPoint swatch = label->mapTo(&form, QPoint(-12, label->height() / 2)) * shot.devicePixelRatio();
            rows.push_back({label->y(), {label->text(), shot.pixelColor(swatch)}});
        }
        // Sorting by the label's y gives the rows from top to bottom.
        std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<std::pair<QString, QColor>> shown;
        for (const auto& r : rows)
            shown.push_back(r.second);
        EXPECT_EQ(shown, c.rows) << c.model.controller;
        form.KeyEscTar_Click();
        form.TimerTaratura_Timer();
        ASSERT_TRUE(FormTara::Unload(forms::vbFormControlMenu));
        FormMain::Discard();
    }
}

TEST_F(Calibration2000, TheRcq900WindowIsSizeableAndTheQkr303WindowIsNot)
{
    FormTara& rcq = entered(kRcq900);
    // The RCQ900 window can widen, has no maximize button and opens at its minimum size. The
    // QKR303 window is fixed, with equal minimum and maximum size.
    EXPECT_GT(rcq.maximumWidth(), rcq.minimumWidth());
    EXPECT_FALSE(rcq.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(rcq.minimumSize(), rcq.size());
    rcq.KeyEscTar_Click();
    rcq.TimerTaratura_Timer();
    ASSERT_TRUE(FormTara::Unload(forms::vbFormControlMenu));
    FormMain::Discard();
    FormTara& qkr = entered(kQkr303);
    EXPECT_EQ(qkr.maximumSize(), qkr.minimumSize());
}

// The KR470's two versions share their table but not their border: 1.02's window is sizeable,
// with a minimize button and no maximize button, 1.06's is fixed.
TEST_F(Calibration2000, TheKr470WindowIsSizeableIn102Only)
{
    const struct {
        Model model;
        bool sizeable;
    } cases[] = {{{"KR470A", &testtools::kr470v102MonitorModel, &testtools::kr470v102CalibrationModel}, true},
                 {{"KR470A", &testtools::kr470MonitorModel, &testtools::kr470CalibrationModel}, false}};
    for (const auto& c : cases) {
        use(c.model);
        load(QString(), &link);
        FormTara& form = FormTara::Load();
        // Sizeable here means the maximum width exceeds the minimum, and it goes with the minimize
        // button. Neither version has a maximize button.
        EXPECT_EQ(form.maximumWidth() > form.minimumWidth(), c.sizeable);
        EXPECT_EQ(bool(form.windowFlags() & Qt::WindowMinimizeButtonHint), c.sizeable);
        EXPECT_FALSE(form.windowFlags() & Qt::WindowMaximizeButtonHint);
        ASSERT_TRUE(FormTara::Unload(forms::vbFormControlMenu));
        FormMain::Discard();
    }
}

} // namespace
} // namespace testtoolstest
