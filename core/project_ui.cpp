/*
 * Gives each ProjectUi member a default body that reports it through vb::reportMissingInterface
 * and then answers false or an empty text. projectUi() hands vb::installedOr a static instance of
 * these defaults, and setProjectUi stores the implementation to install.
 */
#include "core/project_ui.h"

#include "platform/vb/programstate.h"

namespace core {
namespace {
// Each default passes its own member name, so the report says which window call had no
// implementation.
void missing(const char* member)
{
    vb::reportMissingInterface("core::ProjectUi", member);
}
} // namespace

void ProjectUi::setStatusText(const QString&) { missing("setStatusText"); }
void ProjectUi::setCaption(const QString&) { missing("setCaption"); }
void ProjectUi::setBusyPointer(bool) { missing("setBusyPointer"); }
void ProjectUi::redrawPage() { missing("redrawPage"); }
void ProjectUi::scrollToFirstRow() { missing("scrollToFirstRow"); }
void ProjectUi::resetUndo() { missing("resetUndo"); }
void ProjectUi::rebuildProjectTree() { missing("rebuildProjectTree"); }
void ProjectUi::unloadVariableWindow() { missing("unloadVariableWindow"); }
void ProjectUi::releaseSymbolView() { missing("releaseSymbolView"); }
void ProjectUi::setSheetQueryPointer(bool) { missing("setSheetQueryPointer"); }
void ProjectUi::sheetRowsAdded(int) { missing("sheetRowsAdded"); }
bool ProjectUi::dataTableOnline() const
{
    // Queries still return after the report, so a caller continues with the data-table window
    // taken as not polling.
    missing("dataTableOnline");
    return false;
}
void ProjectUi::setDataTableOffLine() { missing("setDataTableOffLine"); }
QString ProjectUi::userDatabaseName() const
{
    missing("userDatabaseName");
    return QString();
}
void ProjectUi::showModelDialog(ModuloFS::ReplacedFiles*) { missing("showModelDialog"); }
void ProjectUi::applyModelSilently() { missing("applyModelSilently"); }
void ProjectUi::runNewProjectCommand() { missing("runNewProjectCommand"); }

ProjectUi& projectUi()
{
    // Function-static: built on first use whatever the initialization order, and it lives until
    // exit.
    static ProjectUi none;
    return vb::installedOr(none);
}

void setProjectUi(ProjectUi* ui)
{
    vb::installed<ProjectUi>() = ui;
}

} // namespace core
