#include "core/state.h"

#include "platform/vb/programstate.h"

namespace core {

Settings& settings()
{
    return vb::programWide<Settings>();
}

AppState& app()
{
    return vb::programWide<AppState>();
}

ProjectState& project()
{
    return vb::programWide<ProjectState>();
}

SheetView& sheetView()
{
    return vb::programWide<SheetView>();
}

VariableWindowState& variableWindow()
{
    return vb::programWide<VariableWindowState>();
}

} // namespace core
