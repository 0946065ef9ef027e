// The calibration window of TestMT560 against a simulated controller paced at the line's speed,
// with an access code of the site's own: entering from the monitor's menu, a calibration run on
// one point, leaving and closing; and a picture of the window.
#include "platform/smrx/accesscodes.h"
#include "testtools/frame/formtara.h"
#include "tests/support/clipping.h"
#include "tests/support/scopedenv.h"
#include "tests/support/simcontroller.h"
#include "tests/testtools/fakelink.h"
#include "tests/testtools/fixture.h"
#include "tests/testtools/simlog.h"

#include <QAbstractButton>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <functional>

namespace testtoolstest {
namespace {

using testtools::colours::kCalibrated;
using testtools::colours::kNotCalibrated;

const QString kSiteCode = QStringLiteral("0x1234");

// Every text the window shows or holds, hidden boxes included.
QStringList textsOf(const QWidget& w)
{
    QStringList out{w.windowTitle()};
    for (const QLineEdit* e : w.findChildren<QLineEdit*>())
        out << e->text();
    for (const QPlainTextEdit* e : w.findChildren<QPlainTextEdit*>())
        out << e->toPlainText();
    for (const QAbstractButton* b : w.findChildren<QAbstractButton*>())
        out << b->text();
    for (const QLabel* l : w.findChildren<QLabel*>())
        out << l->text();
    return out;
}

// The calibration window opened from the monitor's menu: calibration entered and its first tick
// run, then what the case does, then left, the closing tick run and the window closed.
void inCalibration(FormMain& main, const std::function<void(FormTara&)>& work)
{
    bool shown = false;
    forms::setModalHookForTests([&](QWidget& w) {
        shown = true;
        auto& form = static_cast<FormTara&>(w);
        form.KeyEnterTar_Click();
        ASSERT_TRUE(main.SMRX1.PortOpen());
        form.TimerTaratura_Timer();
        work(form);
        form.KeyEscTar_Click();
        form.TimerTaratura_Timer();
        EXPECT_TRUE(FormTara::Unload(forms::vbFormControlMenu));
    });
    main.MenuTaratura->trigger();
    ASSERT_TRUE(shown);
}

class CalibrationRun : public CalibrationProgram, public ::testing::WithParamInterface<const char*> {
protected:
    static ctlsim::Config config()
    {
        ctlsim::Config cfg = testsupport::pacedConfig(GetParam());
        cfg.accessCode = smrx::calibrationAccessCode();
        return cfg;
    }

    // The monitor started by hand on the simulator's port, without arguments.
    FormMain& monitor()
    {
        FormMain& form = load(QString());
        form.ComboCom->setCurrentIndex(kPort - 1);
        return form;
    }

    // The writes of registers 60 and 61 the controller received, in order.
    std::vector<std::pair<int, int>> pointAndCommandWrites()
    {
        std::vector<std::pair<int, int>> out;
        for (const ctlsim::LogEntry& e : sim_->log())
            if (e.kind == ctlsim::LogEntry::Kind::Modbus && e.function == 6 && (e.first == 60 || e.first == 61))
                out.emplace_back(e.first, int(int16_t(e.values.at(0))));
        return out;
    }

    std::vector<int> liveValues(const FormTara& form)
    {
        std::vector<int> v;
        for (const QLineEdit* box : form.ValoreTar)
            v.push_back(box->text().toInt());
        return v;
    }

    testsupport::ScopedEnv code_{"LADRIX_CALIBRATION_ACCESS_CODE", kSiteCode};
    testsupport::SimulatedController sim_{config(), kPort};
};

TEST_P(CalibrationRun, EnterCalibrateOnePointLeaveAndClose)
{
    FormMain& main = monitor();
    ASSERT_TRUE(main.MenuUtility->isEnabled());
    ASSERT_TRUE(main.MenuTaratura->isEnabled());
    const QString code = QString::number(smrx::calibrationAccessCode());
    ASSERT_EQ(smrx::calibrationAccessCode(), 0x1234);

    bool shown = false;
    forms::setModalHookForTests([&](QWidget& w) {
        shown = true;
        auto& form = static_cast<FormTara&>(w);
        form.KeyEnterTar_Click();
        ASSERT_TRUE(main.SMRX1.PortOpen());
        EXPECT_EQ(sim_->reg(63), 0x1234);
        EXPECT_EQ(main.SMRX1.ReplyTimeout(), 1000); // the master's own: the monitor never set one
        form.TimerTaratura_Timer();
        ASSERT_EQ(colourOf(form.KeyTipoTar[2]), kNotCalibrated);
        const std::vector<int> before = liveValues(form);

        form.KeyTipoTar_Click(2);
        for (int button : {5, 3, 1, 2}) { // "+ 10", "+ 1", execute, save: one a tick
            form.KeyActionTar_Click(button);
            form.TimerTaratura_Timer();
        }
        std::vector<int> expected = before;
        for (int& v : expected)
            v += 11;
        EXPECT_EQ(liveValues(form), expected);
        EXPECT_EQ(colourOf(form.KeyTipoTar[2]), kCalibrated);
        EXPECT_EQ(colourOf(form.KeyTipoTar[3]), kNotCalibrated);
        EXPECT_EQ(colourOf(form.KeyTipoTar[83]), kNotCalibrated); // its other three channels
        for (const QString& text : textsOf(form))
            EXPECT_FALSE(text.contains(code) || text.contains(QStringLiteral("1234"))) << text.toStdString();

        form.KeyEscTar_Click();
        form.TimerTaratura_Timer();
        EXPECT_FALSE(main.SMRX1.PortOpen());
        EXPECT_FALSE(form.TimerTaratura.isActive());

        // Entering again and closing while calibrating: the window leaves and goes at the first
        // retry after the last tick.
        form.KeyEnterTar_Click();
        form.TimerTaratura_Timer();
        EXPECT_FALSE(FormTara::Unload(forms::vbFormControlMenu));
        EXPECT_TRUE(main.SMRX1.PortOpen());
        form.TimerTaratura_Timer();
        EXPECT_FALSE(main.SMRX1.PortOpen());
        form.TimerClose_Timer();
        EXPECT_FALSE(FormTara::IsLoaded());
    });
    main.MenuTaratura->trigger();
    ASSERT_TRUE(shown);

    const std::vector<std::pair<int, int>> expected = {
        {60, 0},                                           // the first tick
        {60, 2}, {61, 5}, {60, 2}, {61, 3}, {60, 2}, {61, 1}, {60, 2}, {61, 2}, // the run
        {60, 2},                                           // the tick that closes the port
        {60, 0}, {60, 0},                                  // entered again, closed
    };
    EXPECT_EQ(pointAndCommandWrites(), expected);
}

// Steps clicked for one point and not yet sent when the technician chooses another are dropped:
// the controller never gets a step while register 60 holds the point chosen after them.
TEST_P(CalibrationRun, StepsPendingForAPointNeverReachTheNextPoint)
{
    inCalibration(monitor(), [](FormTara& form) {
        form.KeyTipoTar_Click(2);
        for (int i = 0; i < 3; ++i)
            form.KeyActionTar_Click(5); // "+ 10"
        form.TimerTaratura_Timer();    // one ten goes out, twenty wait
        form.KeyTipoTar_Click(3);
        form.TimerTaratura_Timer();
        form.TimerTaratura_Timer();
        form.KeyActionTar_Click(3); // "+ 1", now for point 3
        form.TimerTaratura_Timer();
    });

    const std::vector<std::pair<int, int>> expected = {
        {60, 0},           // the first tick
        {60, 2}, {61, 5},  // the ten sent for point 2
        {60, 3}, {60, 3},  // point 3 chosen: the twenty left for point 2 are gone
        {60, 3}, {61, 3},  // a step clicked for point 3
        {60, 3},           // the tick that closes the port
    };
    EXPECT_EQ(pointAndCommandWrites(), expected);
}

INSTANTIATE_TEST_SUITE_P(TestMT560, CalibrationRun, ::testing::Values("MT560", "MT640"));

// ---- A command through an outage -----------------------------------------------------------------

// The controller falls silent, the operator selects point 6 and clicks execute or save; the tick
// tries it and the line is still dead; the operator then selects point 97 ("CANCELLA TARATURE IN
// FLASH"). Once the line answers again, no command reaches the controller: it is never kept for a
// point chosen later.
class CommandThroughAnOutage : public CalibrationProgram, public ::testing::WithParamInterface<int> {
protected:
    // The requests to reg the controller carried out, and those it heard but left unanswered.
    std::vector<int16_t> writesOf(int reg, ctlsim::LogEntry::Answer answer)
    {
        std::vector<int16_t> out;
        for (const ctlsim::LogEntry& e : sim_->log())
            if (e.kind == ctlsim::LogEntry::Kind::Modbus && e.function == 6 && e.first == reg && e.answer == answer)
                out.push_back(int16_t(e.values.at(0)));
        return out;
    }

    testsupport::SimulatedController sim_{testsupport::pacedConfig("MT560"), kPort};
};

TEST_P(CommandThroughAnOutage, NeverReachesTheControllerForAPointChosenLater)
{
    using Answer = ctlsim::LogEntry::Answer;
    const int command = GetParam();
    FormMain& main = load(QString());
    main.ComboCom->setCurrentIndex(kPort - 1);
    inCalibration(main, [&](FormTara& form) {
        sim_->changeFaults([](ctlsim::Faults& f) { f.silence = -1; });
        form.KeyTipoTar_Click(6);
        form.KeyActionTar_Click(command);
        form.TimerTaratura_Timer(); // every request left unanswered
        form.KeyTipoTar_Click(97);
        sim_->changeFaults([](ctlsim::Faults& f) { f.silence = 0; });
        form.TimerTaratura_Timer();
        form.TimerTaratura_Timer();
    });
    // The command went out in the tick after the click, into the silence, and never again.
    EXPECT_EQ(writesOf(61, Answer::Silence), std::vector<int16_t>{int16_t(command)});
    EXPECT_TRUE(writesOf(61, Answer::Reply).empty());
    // The ticks after the outage ran: they wrote the new point.
    EXPECT_EQ(writesOf(60, Answer::Reply), (std::vector<int16_t>{0, 97, 97, 97}));
}

INSTANTIATE_TEST_SUITE_P(TestMT560, CommandThroughAnOutage, ::testing::Values(1, 2),
                         [](const auto& info) { return std::string(info.param == 1 ? "execute" : "save"); });

// ---- A port that does not open -------------------------------------------------------------------

struct MissingPortCase {
    const char* name;
    const testtools::MonitorModel& (*monitor)();
    const testtools::CalibrationModel& (*calibration)();
};

void PrintTo(const MissingPortCase& c, std::ostream* os)
{
    *os << c.name;
}

class MissingPort : public CalibrationProgram, public ::testing::WithParamInterface<MissingPortCase> {};

// The Modbus master tells a port it cannot open by its status 21: entering says so, as the
// monitor's start does, and stays out of calibration.
TEST_P(MissingPort, EnteringSaysTheSerialPortCannotOpenAndStaysOut)
{
    const MissingPortCase& c = GetParam();
    const testsupport::ScopedEnv missing("LADRIX_COM9", QStringLiteral("/nonexistent/ttyCalibration"));
    testtools::setMonitorModel(c.monitor());
    testtools::setCalibrationModel(c.calibration());
    FormMain& main = load(QString());
    main.ComboCom->setCurrentIndex(8);
    scripted->answerMsgBox(dialogs::vbOK);
    bool shown = false;
    forms::setModalHookForTests([&](QWidget& w) {
        shown = true;
        auto& form = static_cast<FormTara&>(w);
        form.KeyEnterTar_Click();
        EXPECT_FALSE(main.SMRX1.PortOpen());
        EXPECT_TRUE(form.KeyEnterTar->isEnabled());
        EXPECT_FALSE(form.KeyEscTar->isEnabled());
        EXPECT_FALSE(form.TimerTaratura.isActive());
        EXPECT_EQ(state().AccessCode, 0);
        EXPECT_TRUE(FormTara::Unload(forms::vbFormControlMenu));
    });
    main.MenuTaratura->trigger();
    ASSERT_TRUE(shown);
    EXPECT_EQ(scripted->msgBoxPrompts(), QStringList{QStringLiteral("Porta seriale inesistente o già in uso!")});
    ASSERT_FALSE(scripted->calls().empty());
    EXPECT_EQ(scripted->calls().back().title, QStringLiteral("Errore nell'apertura della porta seriale"));
    EXPECT_EQ(scripted->beeps(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Models, MissingPort,
    ::testing::Values(MissingPortCase{"mt560", &testtools::mt560MonitorModel, &testtools::mt560CalibrationModel},
                      MissingPortCase{"kr480", &testtools::kr480MonitorModel, &testtools::kr480CalibrationModel},
                      MissingPortCase{"kr470", &testtools::kr470MonitorModel, &testtools::kr470CalibrationModel},
                      MissingPortCase{"qkr303", &testtools::qkr303MonitorModel, &testtools::qkr303CalibrationModel}),
    [](const auto& info) { return std::string(info.param.name); });

using AccessCode = CalibrationProgram;

// A controller that refuses the access code (here once, as a passing fault would): the window
// enters calibration all the same and its ticks reach the controller.
TEST_F(AccessCode, ARefusedAccessCodeStillEntersAndTheTicksGoOn)
{
    testsupport::SimulatedController sim{testsupport::pacedConfig("MT560"), kPort};
    sim->changeFaults([](ctlsim::Faults& f) { f.exceptionCount = 1; });
    FormMain& main = load(QString());
    main.ComboCom->setCurrentIndex(kPort - 1);
    bool shown = false;
    forms::setModalHookForTests([&](QWidget& w) {
        shown = true;
        auto& form = static_cast<FormTara&>(w);
        form.KeyEnterTar_Click();
        ASSERT_TRUE(main.SMRX1.PortOpen());
        EXPECT_TRUE(form.KeyEscTar->isEnabled());
        EXPECT_TRUE(form.TimerTaratura.isActive());
        form.TimerTaratura_Timer();
        form.KeyEscTar_Click();
        form.TimerTaratura_Timer();
        EXPECT_TRUE(FormTara::Unload(forms::vbFormControlMenu));
    });
    main.MenuTaratura->trigger();
    ASSERT_TRUE(shown);
    EXPECT_TRUE(scripted->calls().empty());
    const std::vector<Req> sent = requestsOf(*sim);
    ASSERT_GE(sent.size(), 2u);
    EXPECT_EQ(sent[0], wr(63, 1));
    EXPECT_EQ(sim->log().front().answer, ctlsim::LogEntry::Answer::Exception);
    EXPECT_EQ(sent[1], wr1(60));
    EXPECT_EQ(sim->log()[1].answer, ctlsim::LogEntry::Answer::Reply);
}

// ---- Screenshot --------------------------------------------------------------------------------

class CalibrationPicture : public CalibrationProgram {
protected:
    ScriptedLink link;
};

TEST_F(CalibrationPicture, InCalibrationWithAPointSelected)
{
    load(QString(), &link);
    FormTara& form = FormTara::Load();
    form.KeyEnterTar_Click();
    for (int reg = 1985; reg <= 1990; ++reg)
        link.registers[reg] = 0;
    link.registers[1985] = 0x00F0;  // 2 to 5 not calibrated
    link.registers[1988] = 0x0F00;  // 55 to 58
    link.registers[1001] = 0x0800;  // 96
    link.registers[64] = -32768;
    link.registers[65] = -12;
    link.registers[66] = 1234;
    form.KeyTipoTar_Click(88);
    form.TimerTaratura_Timer();
    const QImage shot = screenshot(form, "testmt560-calibration.png");
    ASSERT_FALSE(shot.isNull());

    auto centre = [&](QWidget* w) { return w->mapTo(&form, QPoint(4, w->height() / 2)) * shot.devicePixelRatio(); };
    EXPECT_EQ(shot.pixelColor(centre(form.KeyTipoTar[2])), kNotCalibrated);
    EXPECT_EQ(shot.pixelColor(centre(form.KeyTipoTar[14])), kCalibrated);
    EXPECT_FALSE(form.ImageDip->pixmap().isNull());
    EXPECT_EQ(form.ValoreTar[0]->text(), QStringLiteral("-32768"));
    EXPECT_EQ(form.ValoreTar[1]->text(), QStringLiteral("-12"));
    EXPECT_EQ(testsupport::clipped(form), "");
}

} // namespace
} // namespace testtoolstest
