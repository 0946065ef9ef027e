#include "monitor/formdebug.h"

#include "platform/vb/programstate.h"

namespace {
class SheetListener : public editor::SheetMonitor {
public:
    void pageScrolled(int32_t firstRow) override { FormDebug::values().ValoreScroll = firstRow; }
};
} // namespace

FormDebug::FormDebug()
{
    setVisible(false);
}

FormDebugValues& FormDebug::values()
{
    return vb::programWide<FormDebugValues>();
}

editor::SheetMonitor& FormDebug::sheetListener()
{
    static SheetListener listener;
    return listener;
}
