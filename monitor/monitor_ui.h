#pragma once
// What the monitor asks of the main window: the release of the toolbar's "Debug" button, which
// ends monitoring by unloading the monitor window, and where the main program area starts. The
// main window installs its implementation.
// Every member this class answers itself (so every call while none is installed) is reported as
// a missing installation.
#include <cstdint>

namespace monitor {

class MonitorUi {
public:
    virtual ~MonitorUi() = default;
    // Sets the "Debug" button up and runs the toolbar's handler for it.
    virtual void releaseDebugButton();
    // The first sheet row of the main program area; 0 when the project tree knows none.
    virtual int32_t mainAreaRow() const;
};

MonitorUi& monitorUi();
void setMonitorUi(MonitorUi* ui); // nullptr: none

} // namespace monitor
