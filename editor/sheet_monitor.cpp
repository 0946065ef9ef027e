#include "editor/sheet_monitor.h"

#include "platform/vb/programstate.h"

namespace editor {
void SheetMonitor::pageScrolled(int32_t)
{
    vb::reportMissingInterface("editor::SheetMonitor", "pageScrolled");
}

namespace {
struct Installed {
    SheetMonitor* monitor = nullptr;
};
} // namespace

SheetMonitor& sheetMonitor()
{
    static SheetMonitor none;
    SheetMonitor* m = vb::programWide<Installed>().monitor;
    return m ? *m : none;
}

void setSheetMonitor(SheetMonitor* monitor)
{
    vb::programWide<Installed>().monitor = monitor;
}

} // namespace editor
