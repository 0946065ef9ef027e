#pragma once
// The test program on COM3 with a model's table, wired to its simulated controller paced at the
// speed the program sets: the MT560 at 57600 bit/s, the KR470A at 19200, unless the command line
// says otherwise.
#include "tests/support/simcontroller.h"
#include "tests/testtools/fixture.h"

#include <QString>
#include <vector>

namespace testtoolstest {

class OnSimulatorOf : public TestProgram {
protected:
    static constexpr int kPort = 3;

    OnSimulatorOf(const char* controller, const testtools::MonitorModel& model, const char* speed)
        : speed_(QString::fromLatin1(speed))
        , sim_{testsupport::pacedConfig(controller), kPort}
    {
        testtools::setMonitorModel(model);
    }

    FormMain& start(const QString& speed = QString())
    {
        return load(QStringLiteral(" %1 %2").arg(kPort).arg(speed.isEmpty() ? speed_ : speed));
    }

    // The values written to reg, in order, by writes of one or more words starting there.
    std::vector<int16_t> writesTo(int reg)
    {
        std::vector<int16_t> out;
        for (const ctlsim::LogEntry& e : sim_->log())
            if (e.kind == ctlsim::LogEntry::Kind::Modbus && (e.function == 6 || e.function == 16) && e.first == reg)
                for (uint16_t v : e.values)
                    out.push_back(int16_t(v));
        return out;
    }

    // The registers of the requests the controller received, in order.
    std::vector<int> requestedRegisters()
    {
        std::vector<int> out;
        for (const ctlsim::LogEntry& e : sim_->log())
            if (e.kind == ctlsim::LogEntry::Kind::Modbus)
                out.push_back(e.first);
        return out;
    }

    ctlsim::Simulator& sim() { return *sim_; }

    QString speed_;
    testsupport::SimulatedController sim_;
};

class OnSimulator : public OnSimulatorOf {
protected:
    OnSimulator()
        : OnSimulatorOf("MT560", testtools::mt560MonitorModel(), "57600,n,8,1")
    {
    }
};

class OnKr470 : public OnSimulatorOf {
protected:
    OnKr470()
        : OnSimulatorOf("KR470A", testtools::kr470MonitorModel(), "19200,n,8,1")
    {
    }
};

class OnRcq900 : public OnSimulatorOf {
protected:
    OnRcq900()
        : OnSimulatorOf("RCQ900", testtools::rcq900MonitorModel(), "19200,n,8,1")
    {
    }
};

class OnQkr303 : public OnSimulatorOf {
protected:
    OnQkr303()
        : OnSimulatorOf("QKR303", testtools::qkr303MonitorModel(), "19200,n,8,1")
    {
    }
};

} // namespace testtoolstest
