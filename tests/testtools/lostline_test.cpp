// The cable pulled under each test program, in its monitor and in its calibration window: the
// controller's side of the line closes while the program polls. The program costs the machine no
// more than it would with a silent controller, keeps what a failed cycle shows, repaints, and
// takes STOP COMMUNICATION and ESCI at once; a controller found behind the same port after a new
// start gets that start's requests only.
#include "platform/smrx/accesscodes.h"
#include "testtools/frame/formtara.h"
#include "testtools/frame/lamp.h"
#include "tests/support/cputime.h"
#include "tests/support/loadedwaits.h"
#include "tests/support/paintcounter.h"
#include "tests/support/simcontroller.h"
#include "tests/support/windowinput.h"
#include "tests/testtools/fixture.h"
#include "tests/testtools/simlog.h"

#include <QDeadlineTimer>
#include <QLineEdit>
#include <functional>
#include <string>

namespace testtoolstest {
namespace {

struct LostLineCase {
    const char* name;
    const char* controller;
    const testtools::MonitorModel& (*monitor)();
    const testtools::CalibrationModel& (*calibration)();
    // A point whose execute the case clicks before the cut (-1: none): the MT560's copy to the
    // expansion flash waits 5000 ms for its answer.
    int executePoint = -1;
};

void PrintTo(const LostLineCase& c, std::ostream* os)
{
    *os << c.name;
}

// A share of a core over the window, in CPU time. Unloaded a dead line costs 1 to 4 %, as a
// silent controller about 1 %, the spin it mends two-thirds of a core or more; the margin is for a
// loaded machine, where the same work takes more CPU time.
constexpr int kWindowMs = 2000;
constexpr double kCpuShare = 0.15;

class LostLine : public CalibrationProgram, public ::testing::WithParamInterface<LostLineCase> {
protected:
    LostLine()
    {
        testtools::setMonitorModel(GetParam().monitor());
        testtools::setCalibrationModel(GetParam().calibration());
        FormMain::startReplyTimeoutMs() = testsupport::kLoadedAnswerMs;
    }
    ~LostLine() override { FormMain::startReplyTimeoutMs() = 100; }

    static ctlsim::Config config()
    {
        ctlsim::Config cfg = testsupport::pacedConfig(GetParam().controller);
        cfg.accessCode = smrx::calibrationAccessCode();
        return cfg;
    }

    static bool ownMaster() { return testtools::monitorModel().rtuLink; }

    // Runs the event loop until done, at most ms; whether it came.
    static bool until(const std::function<bool()>& done, int ms = 15000)
    {
        QDeadlineTimer deadline(ms);
        while (!done() && !deadline.hasExpired())
            testsupport::runEventLoop(10);
        return done();
    }

    int modbusRequests(ctlsim::Simulator& sim) const
    {
        int n = 0;
        for (const ctlsim::LogEntry& e : sim.log())
            n += e.kind == ctlsim::LogEntry::Kind::Modbus;
        return n;
    }

    // The monitor started by hand, without arguments, on the simulator's port.
    FormMain& stoppedMonitor()
    {
        FormMain& form = load(QString());
        form.ComboCom->setCurrentIndex(kPort - 1);
        if (ownMaster())
            form.ComboAddress->setCurrentIndex(0);
        form.show();
        return form;
    }

    // Requests the program put on the line.
    static int requestsSent(FormMain& main) { return ownMaster() ? main.Master.sends() : main.SMRX1.RequestsBegun(); }

    std::optional<testsupport::SimulatedController> sim{std::in_place, config(), kPort};
};

TEST_P(LostLine, TheMonitorKeepsItsFailedCycleAndStopsAtOnce)
{
    FormMain& main = stoppedMonitor();
    testsupport::WindowInput input(main);
    input.click(*main.StartStop);
    // A few cycles, the lamp lit by the last one.
    ASSERT_TRUE(until([&] { return modbusRequests(**sim) > 40; }));
    ASSERT_TRUE(state().Communicating);
    const QString version = main.SoftVer->text();
    const QString analog = main.ValoreAN[0]->text();

    (*sim)->stop();
    EXPECT_LT(testsupport::threadCpuShareOverEventLoop(kWindowMs), kCpuShare);
    EXPECT_TRUE(scripted->msgBoxPrompts().isEmpty()) << scripted->msgBoxPrompts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(state().Communicating);
    EXPECT_TRUE(main.link().PortOpen());
    if (!ownMaster()) {
        // The 1.02 shows 0 for a failed read and lights no lamp; the others keep the last values.
        EXPECT_TRUE(main.TimerTx.isActive() || main.tickRunning());
        EXPECT_EQ(main.ShpComm->FillColor(), testtools::colours::kLampDark);
        EXPECT_EQ(main.SoftVer->text(), version);
        EXPECT_EQ(main.ValoreAN[0]->text(), analog);
    }

    EXPECT_FALSE(screenshot(main, (std::string("lostline_monitor_") + GetParam().name + ".png").c_str()).isNull());

    input.click(*main.StartStop);
    EXPECT_TRUE(until([&] { return !main.link().PortOpen(); }, testsupport::kLoadedAnswerMs));
    EXPECT_FALSE(state().Communicating);
}

// The cable plugged into another controller after the cut: the port's name now leads to it, and
// the user stops and starts again. What the program could not send on the dead line is gone: the
// new controller gets the new start's requests, each once and whole, the version read first.
TEST_P(LostLine, ARequestThatCouldNotGoIsNotKeptForTheNextLine)
{
    FormMain& main = stoppedMonitor();
    testsupport::WindowInput input(main);
    input.click(*main.StartStop);
    ASSERT_TRUE(until([&] { return modbusRequests(**sim) > 20; }));
    (*sim)->stop();
    testsupport::runEventLoop(1000); // ten ticks on the dead line

    sim.emplace(config(), kPort);
    ASSERT_TRUE(sim->started());
    input.click(*main.StartStop);
    ASSERT_TRUE(until([&] { return !state().Communicating && !main.link().PortOpen(); }, testsupport::kLoadedAnswerMs));
    const int sentBefore = requestsSent(main);
    input.click(*main.StartStop);
    ASSERT_TRUE(until([&] { return modbusRequests(**sim) > 20; }));
    input.click(*main.StartStop);
    ASSERT_TRUE(until([&] { return !main.link().PortOpen(); }, testsupport::kLoadedAnswerMs));

    const std::vector<ctlsim::LogEntry> log = (*sim)->log();
    EXPECT_EQ(modbusRequests(**sim), requestsSent(main) - sentBefore);
    for (const ctlsim::LogEntry& e : log)
        EXPECT_NE(e.answer, ctlsim::LogEntry::Answer::BadFrame);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front().function, 3);
    EXPECT_EQ(log.front().first, testtools::monitorModel().firmwareVersionRegister);
}

// The calibration window entered and ticking when the line goes (for the MT560, while the copy to
// the expansion flash has its 5000 ms): it costs no core, the program repaints, and ESCI takes
// effect at the next tick, which closes the port.
TEST_P(LostLine, TheCalibrationWindowRepaintsAndLeavesAtOnce)
{
    FormMain& main = stoppedMonitor();
    bool shown = false;
    forms::setModalHookForTests([&](QWidget& w) {
        shown = true;
        auto& form = static_cast<FormTara&>(w);
        form.show();
        testsupport::WindowInput input(form);
        input.click(*form.KeyEnterTar);
        ASSERT_TRUE(until([&] { return writesTo(**sim, 60).size() >= 3; }));
        if (const int point = GetParam().executePoint; point >= 0) {
            input.click(*form.KeyTipoTar.at(size_t(point)));
            input.click(*form.KeyActionTar[1]);
            ASSERT_TRUE(until([&] { return !writesTo(**sim, 61).empty(); }));
            EXPECT_EQ(writesTo(**sim, 60).back(), point);
        }

        (*sim)->stop();
        EXPECT_LT(testsupport::threadCpuShareOverEventLoop(kWindowMs), kCpuShare);
        {
            testsupport::PaintCounter window;
            testsupport::runEventLoop(500);
            EXPECT_GT(window.paints(), 10);
        }
        EXPECT_TRUE(main.link().PortOpen());
        EXPECT_FALSE(screenshot(form, (std::string("lostline_calibration_") + GetParam().name + ".png").c_str()).isNull());

        input.click(*form.KeyEscTar);
        EXPECT_TRUE(until([&] { return !main.link().PortOpen(); }, testsupport::kLoadedAnswerMs));
        EXPECT_TRUE(scripted->msgBoxPrompts().isEmpty());
        EXPECT_TRUE(FormTara::Unload(forms::vbFormControlMenu));
    });
    main.MenuTaratura->trigger();
    EXPECT_TRUE(shown);
}

INSTANTIATE_TEST_SUITE_P(
    Programs, LostLine,
    ::testing::Values(
        LostLineCase{"MT560", "MT560", &testtools::mt560MonitorModel, &testtools::mt560CalibrationModel, 96},
        LostLineCase{"KR480", "KR480x1", &testtools::kr480MonitorModel, &testtools::kr480CalibrationModel},
        LostLineCase{"KR310", "KR310", &testtools::kr310MonitorModel, &testtools::kr310CalibrationModel},
        LostLineCase{"KR470", "KR470A", &testtools::kr470MonitorModel, &testtools::kr470CalibrationModel},
        LostLineCase{"KR470_102", "KR470A", &testtools::kr470v102MonitorModel, &testtools::kr470v102CalibrationModel},
        LostLineCase{"RCQ900", "RCQ900", &testtools::rcq900MonitorModel, &testtools::rcq900CalibrationModel},
        LostLineCase{"QKR303", "QKR303", &testtools::qkr303MonitorModel, &testtools::qkr303CalibrationModel}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace testtoolstest
