/*
 * Every member of the default SheetMonitor only reports a missing interface. sheetMonitor hands
 * back the installed monitor through vb::installedOr, given a static default, and setSheetMonitor
 * replaces the installed one.
 */
#include "editor/sheet_monitor.h"

#include "platform/vb/programstate.h"

namespace editor {
void SheetMonitor::pageScrolled(int32_t)
{
    vb::reportMissingInterface("editor::SheetMonitor", "pageScrolled");
}

void SheetMonitor::writePage(bool)
{
    vb::reportMissingInterface("editor::SheetMonitor", "writePage");
}

SheetMonitor& sheetMonitor()
{
    static SheetMonitor none;
    return vb::installedOr(none);
}

void setSheetMonitor(SheetMonitor* monitor)
{
    vb::installed<SheetMonitor>() = monitor;
}

} // namespace editor
