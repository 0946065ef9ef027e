#pragma once
// The start of a test program: the application, the real dialogs and Qt's translations, the
// installation root, the command line, and the monitor window built from the model's tables.
#include "testtools/frame/calibrationmodel.h"
#include "testtools/frame/monitormodel.h"

namespace testtools {

int runTestProgram(int argc, char** argv, const MonitorModel& model, const CalibrationModel& calibration);

} // namespace testtools
