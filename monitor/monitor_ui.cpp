#include "monitor/monitor_ui.h"

#include "platform/vb/programstate.h"

namespace monitor {

void MonitorUi::releaseDebugButton()
{
    vb::reportMissingInterface("monitor::MonitorUi", "releaseDebugButton");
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
