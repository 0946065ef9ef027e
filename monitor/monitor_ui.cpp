#include "monitor/monitor_ui.h"

#include "platform/vb/programstate.h"

namespace monitor {

void MonitorUi::releaseDebugButton()
{
    vb::reportMissingInterface("monitor::MonitorUi", "releaseDebugButton");
}

int32_t MonitorUi::mainAreaRow() const
{
    vb::reportMissingInterface("monitor::MonitorUi", "mainAreaRow");
    return 0;
}

MonitorUi& monitorUi()
{
    static MonitorUi none;
    return vb::installedOr(none);
}

void setMonitorUi(MonitorUi* ui)
{
    vb::installed<MonitorUi>() = ui;
}

} // namespace monitor
