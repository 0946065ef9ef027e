/*
 * Gives MonitorUi its default answers and the lookup of the installed one. Each default reports
 * its own member as missing through vb::reportMissingInterface and then answers false, 0 or
 * nothing. monitorUi() returns the installed implementation, or a static default while none is
 * installed; setMonitorUi replaces whichever is installed.
 */
#include "monitor/monitor_ui.h"

#include "platform/vb/programstate.h"

namespace monitor {

namespace {
// Each report names the class "monitor::MonitorUi" and the member that was called.
void missing(const char* member)
{
    vb::reportMissingInterface("monitor::MonitorUi", member);
}
} // namespace

void MonitorUi::releaseDebugButton()
{
    missing("releaseDebugButton");
}

int32_t MonitorUi::mainAreaRow() const
{
    missing("mainAreaRow");
    // With 0, no sheet row from 0 on lies above the main area, so the page writers never scroll
    // the sheet down to it.
    return 0;
}

bool MonitorUi::mainButtonEnabled(const QString&) const
{
    missing("mainButtonEnabled");
    return false;
}

void MonitorUi::setMainToolbarButtonEnabled(const QString&, bool)
{
    missing("setMainToolbarButtonEnabled");
}

bool MonitorUi::addressListEnabled() const
{
    missing("addressListEnabled");
    return false;
}

bool MonitorUi::dataTablesEnabled() const
{
    missing("dataTablesEnabled");
    return false;
}

void MonitorUi::setDataTablesEnabled(bool)
{
    missing("setDataTablesEnabled");
}

void MonitorUi::setAddressListEnabled(bool)
{
    missing("setAddressListEnabled");
}

bool MonitorUi::menuEnabled(const QString&) const
{
    missing("menuEnabled");
    return false;
}

void MonitorUi::setMenuEnabled(const QString&, bool)
{
    missing("setMenuEnabled");
}

bool MonitorUi::variableWindowLoaded() const
{
    missing("variableWindowLoaded");
    return false;
}

void MonitorUi::updateVariables()
{
    missing("updateVariables");
}

void MonitorUi::setVariableWindowEnabled(bool)
{
    missing("setVariableWindowEnabled");
}

void MonitorUi::hideVariableWindow()
{
    missing("hideVariableWindow");
}

void MonitorUi::unloadVariableWindow()
{
    missing("unloadVariableWindow");
}

MonitorUi& monitorUi()
{
    // The default lives for the whole program, so the reference handed out while none is installed
    // stays valid.
    static MonitorUi none;
    return vb::installedOr(none);
}

void setMonitorUi(MonitorUi* ui)
{
    vb::installed<MonitorUi>() = ui;
}

} // namespace monitor
