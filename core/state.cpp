/*
 * Accessors for the program-wide state instances held by vb::programWide, plus the edit marker and
 * the helpers that place an untitled project's file in a folder of this system.
 */
#include "core/state.h"

#include "platform/shell/paths.h"
#include "platform/vb/programstate.h"

#include <QDir>
#include <QFileInfo>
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

void markProjectEdited()
{
    // Both fields change together, so the project shows as unsaved and the auto-save counts one
    // more edit to back up.
    ProjectState& p = project();
    p.SheetModified = true;
    ++p.EditsSinceBackup;
}

SheetView& sheetView()
{
    return vb::programWide<SheetView>();
}

VariableWindowState& variableWindow()
{
    return vb::programWide<VariableWindowState>();
}

QString UntitledSaveFolder()
{
    const QString last = shell::resolvePath(settings().LastProjectPath);
    const QString folder = QFileInfo(last).path();
    // A relative path, or a folder that is no longer there, falls back to the home folder.
    return QDir::isAbsolutePath(last) && QFileInfo(folder).isDir() ? folder : QDir::homePath();
}

QString ShownProjectFile(const QString& projectFile)
{
    // Either separator counts; with neither, sep is -1 and the whole string is the name, so
    // "*.lxp" alone is also placed in the save folder.
    const qsizetype sep = std::max(projectFile.lastIndexOf(QLatin1Char('\\')), projectFile.lastIndexOf(QLatin1Char('/')));
    const QString name = projectFile.mid(sep + 1);
    return name.startsWith(QLatin1Char('*')) ? QDir::toNativeSeparators(QDir(UntitledSaveFolder()).filePath(name)) : projectFile;
}

} // namespace core
