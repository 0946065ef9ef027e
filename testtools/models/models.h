#pragma once
// The tables of the test programs' models.
#include "testtools/frame/monitormodel.h"

namespace testtools {

const MonitorModel& mt560MonitorModel();

} // namespace testtools
