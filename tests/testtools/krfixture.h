#pragma once
// TestKR480 and TestKR310: their tables in place of the MT560's, and the simulated controller of
// each, paced at the speed the program sets.
#include "tests/testtools/simfixture.h"

#include <cstring>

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
class KrOnSimulator : public OnSimulatorOf<CalibrationProgram> {
protected:
    explicit KrOnSimulator(Kr model, ctlsim::AnalogInputs inputs = ctlsim::AnalogInputs::Bits16)
        : OnSimulatorOf(config(model, inputs),
                        model == Kr::Kr480 ? testtools::kr480MonitorModel() : testtools::kr310MonitorModel(),
                        speedOf(model))
        , model_(model)
    {
        useTables(model);
    }

    static ctlsim::Config config(Kr model, ctlsim::AnalogInputs inputs)
    {
        ctlsim::Config cfg = testsupport::pacedConfig(controllerOf(model));
        cfg.analogInputs = inputs;
        return cfg;
    }

    Kr model_;
};

} // namespace testtoolstest
