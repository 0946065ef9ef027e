#pragma once
// The test program on COM3 with a model's table, wired to its simulated controller paced at the
// speed the program sets: the MT560 at 57600 bit/s, the KR470A at 19200, unless the command line
// says otherwise.
#include "tests/support/loadedwaits.h"
#include "tests/support/simcontroller.h"
#include "tests/testtools/fixture.h"
#include "tests/testtools/simlog.h"

#include <QString>
#include <vector>

namespace testtoolstest {

// The reply time-out of a monitor whose controller answers every request.
inline constexpr int kAnsweredReplyTimeoutMs = 5 * testsupport::kLoadedAnswerMs;

// Base: TestProgram, or CalibrationProgram for the programs tested with their calibration window.
template <class Base = TestProgram>
class OnSimulatorOf : public Base {
protected:
    OnSimulatorOf(const char* controller, const testtools::MonitorModel& model, const char* speed)
        : OnSimulatorOf(testsupport::pacedConfig(controller), model, speed)
    {
    }

    OnSimulatorOf(const ctlsim::Config& controller, const testtools::MonitorModel& model, const char* speed)
        : speed_(QString::fromLatin1(speed))
        , sim_{controller, kPort}
    {
        testtools::setMonitorModel(model);
        // These tests are not about the link's time-out, and a wait that ends on its answer costs
        // nothing more. The answer goes through the terminal's kernel worker, a normal thread
        // however high the simulator's own: beside busy loops a request reached the simulator
        // more than 500 ms late, and on two loaded cores an answer came after the second.
        FormMain::startReplyTimeoutMs() = kAnsweredReplyTimeoutMs;
    }
    ~OnSimulatorOf() override { FormMain::startReplyTimeoutMs() = 100; }

    FormMain& start(const QString& speed = QString())
    {
        return this->load(QStringLiteral(" %1 %2").arg(kPort).arg(speed.isEmpty() ? speed_ : speed));
    }

    std::vector<int16_t> writesTo(int reg) { return testtoolstest::writesTo(*sim_, reg); }
    std::vector<int> requestedRegisters(bool readsOnly = false)
    {
        return testtoolstest::requestedRegisters(*sim_, readsOnly);
    }

    std::vector<Req> requests() { return requestsOf(*sim_); }

    ctlsim::Simulator& sim() { return *sim_; }

    QString speed_;
    testsupport::SimulatedController sim_;
};

class OnSimulator : public OnSimulatorOf<> {
protected:
    OnSimulator()
        : OnSimulatorOf("MT560", testtools::mt560MonitorModel(), "57600,n,8,1")
    {
    }
};

class OnKr470 : public OnSimulatorOf<> {
protected:
    OnKr470()
        : OnSimulatorOf("KR470A", testtools::kr470MonitorModel(), "19200,n,8,1")
    {
    }
};

class OnRcq900 : public OnSimulatorOf<> {
protected:
    OnRcq900()
        : OnSimulatorOf("RCQ900", testtools::rcq900MonitorModel(), "19200,n,8,1")
    {
    }
};

class OnQkr303 : public OnSimulatorOf<> {
protected:
    OnQkr303()
        : OnSimulatorOf("QKR303", testtools::qkr303MonitorModel(), "19200,n,8,1")
    {
    }
};

} // namespace testtoolstest
