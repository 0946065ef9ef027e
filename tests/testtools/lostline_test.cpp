// The cable pulled under each test program, in its monitor and in its calibration window: the
// controller's side of the line closes while the program polls. The program costs the machine no
// more than it would with a silent controller, keeps what a failed cycle shows, repaints, and
// takes STOP COMMUNICATION and ESCI at once; a controller found behind the same port after a new
// start gets that start's requests only. And a controller fallen silent under the calibration
// window: the user leaves it, or closes it, within a second.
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
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <optional>
#include <tuple>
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

const LostLineCase kPrograms[] = {
    {"MT560", "MT560", &testtools::mt560MonitorModel, &testtools::mt560CalibrationModel, 96},
    {"KR480", "KR480x1", &testtools::kr480MonitorModel, &testtools::kr480CalibrationModel},
    {"KR310", "KR310", &testtools::kr310MonitorModel, &testtools::kr310CalibrationModel},
    {"KR470", "KR470A", &testtools::kr470MonitorModel, &testtools::kr470CalibrationModel},
    {"KR470_102", "KR470A", &testtools::kr470v102MonitorModel, &testtools::kr470v102CalibrationModel},
    {"RCQ900", "RCQ900", &testtools::rcq900MonitorModel, &testtools::rcq900CalibrationModel},
    {"QKR303", "QKR303", &testtools::qkr303MonitorModel, &testtools::qkr303CalibrationModel},
};

// A share of a core over the window, in CPU time. Unloaded a dead line costs 1 to 4 %, as a
// silent controller about 1 %, the spin it mends two-thirds of a core or more; the margin is for a
// loaded machine, where the same work takes more CPU time.
constexpr int kWindowMs = 2000;
constexpr double kCpuShare = 0.15;
// A calibration window on a dead line against the same window on a silent controller, measured
// one after the other: unloaded and beside busy loops 1 to 3 % against 1 to 2 %, in a whole run
// of the suite packed as CI packs it up to 5 % against 1 %. The dead device kept open, or a wait
// on it that does not sleep, takes 94 % of the thread's own time or more beside busy loops too.
// The margin keeps the spin far out of reach and the loaded machine within it.
constexpr double kTimesSilent = 2;
constexpr double kOverSilent = 0.15;

// One program on its simulated controller, the monitor's reply time-out a loaded machine's.
class ProgramOnSimulator : public CalibrationProgram {
protected:
    explicit ProgramOnSimulator(const LostLineCase& c)
        : case_(c)
    {
        testtools::setMonitorModel(c.monitor());
        testtools::setCalibrationModel(c.calibration());
        FormMain::startReplyTimeoutMs() = testsupport::kLoadedAnswerMs;
    }
    ~ProgramOnSimulator() override { FormMain::startReplyTimeoutMs() = 100; }

    static ctlsim::Config config(const LostLineCase& c)
    {
        ctlsim::Config cfg = testsupport::pacedConfig(c.controller);
        cfg.accessCode = smrx::calibrationAccessCode();
        return cfg;
    }
    ctlsim::Config config() const { return config(case_); }

    static bool ownMaster() { return testtools::monitorModel().rtuLink; }

    // Runs the event loop until done, at most ms; whether it came.
    static bool until(const std::function<bool()>& done, int ms = 15000)
    {
        QDeadlineTimer deadline(ms);
        while (!done() && !deadline.hasExpired())
            testsupport::runEventLoop(10);
        return done();
    }

    // Requests the controller heard and left unanswered.
    static int silences(ctlsim::Simulator& sim)
    {
        int n = 0;
        for (const ctlsim::LogEntry& e : sim.log())
            n += e.answer == ctlsim::LogEntry::Answer::Silence;
        return n;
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

    const LostLineCase case_;
    std::optional<testsupport::SimulatedController> sim{std::in_place, config(), kPort};
};

class LostLine : public ProgramOnSimulator, public ::testing::WithParamInterface<LostLineCase> {
protected:
    LostLine()
        : ProgramOnSimulator(GetParam())
    {
    }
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
// the expansion flash has its 5000 ms): it costs no more than on a silent controller, the program
// repaints, and ESCI closes the port at once.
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

        // The same window on a silent controller first, side by side on the same machine. Measured
        // from a timer, which fires inside a tick's waits too: a silent tick lasts up to a minute
        // (the MT560's), and the test's own loop comes round only between two ticks.
        (*sim)->changeFaults([](ctlsim::Faults& f) { f.silence = -1; });
        // The share of the thread's own time, which a loaded machine does not stretch with the
        // time the thread waits for a core: a spin takes all of it however busy the machine.
        QElapsedTimer wall;
        testsupport::OwnTimer own;
        double cpuAtStart = 0;
        const auto restart = [&] {
            cpuAtStart = testsupport::threadCpuSeconds();
            wall.start();
            own.start();
        };
        const auto share = [&] {
            return (testsupport::threadCpuSeconds() - cpuAtStart) / (double(std::max<qint64>(own.elapsed(), 1)) / 1000.0);
        };
        std::optional<double> silent;
        std::optional<double> lost;
        QTimer watch;
        watch.setInterval(5);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (!wall.isValid()) {
                if (silences(**sim) > 0)
                    restart();
            } else if (!silent) {
                if (wall.elapsed() >= kWindowMs) {
                    silent = share();
                    (*sim)->stop();
                    restart();
                }
            } else if (!lost && wall.elapsed() >= kWindowMs) {
                lost = share();
                watch.stop();
            }
        });
        watch.start();
        ASSERT_TRUE(until([&] { return lost.has_value(); }, 30000));
        // A wait that spins costs as much on a silent controller as on a dead line.
        EXPECT_LT(*silent, kCpuShare) << "on a silent controller";
        EXPECT_LT(*lost, kTimesSilent * *silent + kOverSilent) << "a silent controller's window costs " << *silent;
        {
            // Half a second of the thread's own time: beside busy loops half a second of the clock
            // may hold fewer turns of the loop, a wait that sleeps without yielding holds none.
            testsupport::PaintCounter window;
            testsupport::OwnTimer own;
            own.start();
            until([&] { return own.elapsed() >= 500; }, 30000);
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

INSTANTIATE_TEST_SUITE_P(Programs, LostLine, ::testing::ValuesIn(kPrograms),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- A silent controller under the calibration window ------------------------------------------

enum class Leave { Esci, Close };

class SilentController : public ProgramOnSimulator,
                         public ::testing::WithParamInterface<std::tuple<LostLineCase, Leave>> {
protected:
    SilentController()
        : ProgramOnSimulator(std::get<0>(GetParam()))
    {
    }
};

// The controller falls silent under the calibration window: the MT560 once it has carried out the
// copy to the expansion flash, whose answers the window waits 5000 ms for, the others with the
// monitor's reply time-out. Every request of a tick then waits its time out: a tick is a minute on
// the MT560, twelve seconds on the others. The user clicks ESCI DA TARATURA, or closes the window
// through the window system, while a request waits: the wait ends, nothing more of the tick goes
// out, the port closes, and it is all done within a second. Nothing goes out after it.
TEST_P(SilentController, TheCalibrationWindowIsLeftWithinASecond)
{
    const Leave leave = std::get<1>(GetParam());
    FormMain& main = stoppedMonitor();
    bool shown = false;
    forms::setModalHookForTests([&](QWidget& w) {
        shown = true;
        QPointer<FormTara> form = &static_cast<FormTara&>(w);
        form->show();
        testsupport::WindowInput input(*form);
        input.click(*form->KeyEnterTar);
        ASSERT_TRUE(until([&] { return writesTo(**sim, 60).size() >= 3; }));

        // The test acts from a timer: a tick's waits run timers, and the test's own loop comes
        // round only between two ticks.
        QTimer watch;
        watch.setInterval(1);
        std::function<void()> step;
        QObject::connect(&watch, &QTimer::timeout, [&] { step(); });
        auto fallSilent = [&] { (*sim)->changeFaults([](ctlsim::Faults& f) { f.silence = -1; }); };
        const int point = case_.executePoint;
        bool silent = point < 0;
        if (silent) {
            fallSilent();
        } else {
            input.click(*form->KeyTipoTar.at(size_t(point)));
            input.click(*form->KeyActionTar[1]);
        }

        // A request of a tick waits for its answer a while, then the user leaves. The while is
        // the thread's own time: a wait that spins on a core shared with busy loops gets a small
        // part of the clock's time but takes all of its own, however the user then leaves.
        constexpr int kWaitedMs = 300;
        testsupport::OwnTimer waiting;
        double waitShare = 0;
        std::optional<int16_t> pointExecuted;
        // The program's own time: on a loaded machine its thread may wait a second for a core, a
        // program that waits out its reply time-out or a tick still shows that wait.
        testsupport::OwnTimer sinceLeaving;
        int sentBeforeLeaving = 0;
        std::optional<qint64> leftAfterMs;
        qint64 cpuToLeaveMs = 0;
        int sentAtClose = 0;
        size_t heardAtClose = 0;
        step = [&] {
            if (!silent) {
                if (wrote(**sim, 61, 1)) {
                    fallSilent();
                    silent = true;
                    pointExecuted = writesTo(**sim, 60).back();
                }
                return;
            }
            if (!sinceLeaving.isValid()) {
                if (!waiting.isValid()) {
                    if (silences(**sim) > 0)
                        waiting.start();
                    return;
                }
                if (waiting.elapsed() < kWaitedMs)
                    return;
                waitShare = waiting.cpuShare();
                sentBeforeLeaving = requestsSent(main);
                sinceLeaving.start();
                if (leave == Leave::Esci)
                    input.click(*form->KeyEscTar);
                else
                    input.close();
                return;
            }
            const bool gone = leave == Leave::Esci ? form && form->KeyEnterTar->isEnabled() && !form->KeyEscTar->isEnabled()
                                                   : !form;
            if (gone && !main.link().PortOpen()) {
                leftAfterMs = sinceLeaving.elapsed();
                cpuToLeaveMs = sinceLeaving.cpuMs();
                sentAtClose = requestsSent(main);
                heardAtClose = (*sim)->log().size();
                watch.stop();
            }
        };
        watch.start();
        // On a silent controller a tick that did not let the user go lasts up to a minute.
        until([&] { return leftAfterMs.has_value(); }, 90000);
        watch.stop();
        EXPECT_TRUE(leftAfterMs.has_value());
        if (point >= 0) {
            EXPECT_EQ(pointExecuted, point);
        }
        if (leftAfterMs) {
            EXPECT_LT(waitShare, kCpuShare) << "the request's wait";
            EXPECT_LT(*leftAfterMs, 1000);
            // A wait that spins on a core shared with busy loops takes a small part of the clock's
            // time but all of its own processor time: leaving takes a fraction of it.
            EXPECT_LT(cpuToLeaveMs, 500);
            // The request waiting when the user left, and at most the one that began as the click
            // came on a machine too busy to take it before: never the rest of the tick.
            EXPECT_LE(sentAtClose - sentBeforeLeaving, 1);
            testsupport::runEventLoop(300);
            EXPECT_EQ(requestsSent(main), sentAtClose) << "a request after the port closed";
            EXPECT_EQ((*sim)->log().size(), heardAtClose) << "the controller heard a request after the port closed";
        }
        EXPECT_TRUE(scripted->msgBoxPrompts().isEmpty());

        // A run that failed: the controller answers again, so that the window ends its tick.
        (*sim)->changeFaults([](ctlsim::Faults& f) { f.silence = 0; });
        if (form) {
            form->KeyEscTar_Click();
            until([&] { return !main.link().PortOpen(); }, 30000);
            EXPECT_TRUE(FormTara::Unload(forms::vbFormControlMenu));
        }
    });
    main.MenuTaratura->trigger();
    EXPECT_TRUE(shown);
    EXPECT_FALSE(FormTara::IsLoaded());
    EXPECT_FALSE(main.link().PortOpen());
}

INSTANTIATE_TEST_SUITE_P(Programs, SilentController,
                         ::testing::Combine(::testing::ValuesIn(kPrograms), ::testing::Values(Leave::Esci, Leave::Close)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name)
                                 + (std::get<1>(info.param) == Leave::Esci ? "_Esci" : "_Close");
                         });

} // namespace
} // namespace testtoolstest
