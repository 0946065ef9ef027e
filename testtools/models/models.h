#pragma once
// The tables of the test programs' models.
#include "testtools/frame/calibrationmodel.h"
#include "testtools/frame/monitormodel.h"

namespace testtools {

const MonitorModel& mt560MonitorModel();
const CalibrationModel& mt560CalibrationModel();
const MonitorModel& kr470MonitorModel();
const CalibrationModel& kr470CalibrationModel();
const MonitorModel& rcq900MonitorModel();
const CalibrationModel& rcq900CalibrationModel();
const MonitorModel& qkr303MonitorModel();
const CalibrationModel& qkr303CalibrationModel();

} // namespace testtools
