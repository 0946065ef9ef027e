#include "core/state.h"

#include "platform/vb/programstate.h"

#include <algorithm>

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

QString ShownProjectFile(const QString& projectFile)
{
    const qsizetype sep = std::max(projectFile.lastIndexOf(QLatin1Char('\\')), projectFile.lastIndexOf(QLatin1Char('/')));
    const QString name = projectFile.mid(sep + 1);
    return name.startsWith(QLatin1Char('*')) ? name : projectFile;
}

} // namespace core
