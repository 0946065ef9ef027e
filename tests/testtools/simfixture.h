#pragma once
// The test program on COM3, wired to a simulated MT560 paced at the speed the program sets
// (57600 bit/s unless the command line says otherwise).
#include "tests/support/simcontroller.h"
#include "tests/testtools/fixture.h"
#include "tests/testtools/simlog.h"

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

    std::vector<int16_t> writesTo(int reg) { return testtoolstest::writesTo(*sim_, reg); }
    std::vector<int> requestedRegisters() { return testtoolstest::requestedRegisters(*sim_); }

    ctlsim::Simulator& sim() { return *sim_; }

    testsupport::SimulatedController sim_{testsupport::pacedConfig("MT560"), kPort};
};

} // namespace testtoolstest
