#pragma once
// The tables of the test programs' models.
#include "testtools/frame/calibrationmodel.h"
#include "testtools/frame/monitormodel.h"

namespace testtools {

const MonitorModel& mt560MonitorModel();
const CalibrationModel& mt560CalibrationModel();
const MonitorModel& kr480MonitorModel();
const CalibrationModel& kr480CalibrationModel();
const MonitorModel& kr310MonitorModel();
const CalibrationModel& kr310CalibrationModel();
const MonitorModel& kr470MonitorModel();
const CalibrationModel& kr470CalibrationModel();
const MonitorModel& rcq900MonitorModel();
const CalibrationModel& rcq900CalibrationModel();
const MonitorModel& qkr303MonitorModel();
const CalibrationModel& qkr303CalibrationModel();
// The build variant with the program's own RTU master.
const MonitorModel& kr470v102MonitorModel();
const CalibrationModel& kr470v102CalibrationModel();

} // namespace testtools
