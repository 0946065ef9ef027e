#pragma once
// TestKR480 and TestKR310: their tables in place of the MT560's, and the simulated controller of
// each, paced at the speed the program sets.
#include "tests/support/simcontroller.h"
#include "tests/testtools/fixture.h"
#include "tests/testtools/simlog.h"

#include <QString>
#include <cstring>
#include <vector>

namespace testtoolstest {

enum class Kr { Kr480, Kr310 };

inline void useTables(Kr model)
{
    testtools::setMonitorModel(model == Kr::Kr480 ? testtools::kr480MonitorModel() : testtools::kr310MonitorModel());
    testtools::setCalibrationModel(model == Kr::Kr480 ? testtools::kr480CalibrationModel()
                                                      : testtools::kr310CalibrationModel());
}

inline const char* controllerOf(Kr model)
{
    return model == Kr::Kr480 ? "KR480x1" : "KR310";
}

// The line speed each is tried at: the KR480's preset, and the KR310's.
inline const char* speedOf(Kr model)
{
    return model == Kr::Kr480 ? "19200,n,8,1" : "57600,n,8,1";
}

// A KR program on COM3 wired to its simulated controller.
class KrOnSimulator : public CalibrationProgram {
protected:
    static constexpr int kPort = 3;

    explicit KrOnSimulator(Kr model, ctlsim::AnalogInputs inputs = ctlsim::AnalogInputs::Bits16)
        : model_(model)
        , sim_(config(model, inputs), kPort)
    {
        useTables(model);
    }

    FormMain& start() { return load(QStringLiteral(" %1 %2").arg(kPort).arg(QLatin1String(speedOf(model_)))); }

    static ctlsim::Config config(Kr model, ctlsim::AnalogInputs inputs)
    {
        ctlsim::Config cfg = testsupport::pacedConfig(controllerOf(model));
        cfg.analogInputs = inputs;
        return cfg;
    }

    std::vector<int16_t> writesTo(int reg) { return testtoolstest::writesTo(*sim_, reg); }
    std::vector<int> requestedRegisters(bool readsOnly = false)
    {
        return testtoolstest::requestedRegisters(*sim_, readsOnly);
    }

    ctlsim::Simulator& sim() { return *sim_; }

    Kr model_;
    testsupport::SimulatedController sim_;
};

} // namespace testtoolstest
