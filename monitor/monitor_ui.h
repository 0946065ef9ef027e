#pragma once
// What the monitor asks of the main window: the release of the toolbar's "Debug" button, which
// ends monitoring by unloading the monitor window. The main window installs its implementation.
// Every member this class answers itself (so every call while none is installed) is reported as
// a missing installation.
namespace monitor {

class MonitorUi {
public:
    virtual ~MonitorUi() = default;
    // Sets the "Debug" button up and runs the toolbar's handler for it.
    virtual void releaseDebugButton();
};

MonitorUi& monitorUi();
void setMonitorUi(MonitorUi* ui); // nullptr: none

} // namespace monitor
