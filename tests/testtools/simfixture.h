#pragma once
// The test program on COM3, wired to a simulated MT560 paced at the speed the program sets
// (57600 bit/s unless the command line says otherwise).
#include "tests/support/simcontroller.h"
#include "tests/testtools/fixture.h"

#include <QString>
#include <vector>

namespace testtoolstest {

class OnSimulator : public TestProgram {
protected:
    static constexpr int kPort = 3;

    FormMain& start(const QString& speed = QStringLiteral("57600,n,8,1"))
    {
        return load(QStringLiteral(" %1 %2").arg(kPort).arg(speed));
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

    testsupport::SimulatedController sim_{testsupport::pacedConfig("MT560"), kPort};
};

} // namespace testtoolstest
