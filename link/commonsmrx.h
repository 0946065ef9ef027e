#pragma once
// The one Modbus master of the link that the device detection, the data-table window and the
// RUN, STOP and clock commands share. It lives on a hidden window in the original design: the
// data-table window's table report unloads it (port closed, master gone) and the next use
// makes it anew with a master's start values.
//
// A caller holds the reference only while it cannot reach a table report: after any call that
// may report (SetOffLine, ReportPortError, ReportTableError) it asks for the master again.
#include "platform/smrx/smrx.h"

namespace plclink {

// The shared master; made when it does not exist.
smrx::SMRX& CommonSMRX();
// Whether the master exists now.
bool CommonSMRXLoaded();
// Closes the port and drops the master. One whose request is still in flight (the report came
// from an event handler run during that request's wait) is closed at once and deleted once its
// request has returned.
void UnloadCommonSMRX();

} // namespace plclink
