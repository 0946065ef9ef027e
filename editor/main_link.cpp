/*
 * Default answers for the editor's link to the main window: each member here reports its own name
 * as a missing installation and returns false or 0. mainLink() gives the link stored by
 * setMainLink, or the static default otherwise.
 */
#include "editor/main_link.h"

#include "platform/vb/programstate.h"

namespace editor {
namespace {
void missing(const char* member)
{
    vb::reportMissingInterface("editor::MainLink", member);
}
} // namespace

bool MainLink::debugPressed() const
{
    missing("debugPressed");
    return false;
}

void MainLink::setStatusText(const QString&) { missing("setStatusText"); }
void MainLink::rebuildProjectTree() { missing("rebuildProjectTree"); }
int32_t MainLink::projectTreeTop() const
{
    missing("projectTreeTop");
    return 0;
}

void MainLink::disableWin9xMenus() { missing("disableWin9xMenus"); }

bool MainLink::variableWindowLoaded() const
{
    missing("variableWindowLoaded");
    return false;
}

bool MainLink::variablesChanged() const
{
    missing("variablesChanged");
    return false;
}

void MainLink::setVariablesChanged(bool) { missing("setVariablesChanged"); }
void MainLink::updateVariables() { missing("updateVariables"); }
void MainLink::showVariableWindow() { missing("showVariableWindow"); }
void MainLink::setUndoEnabled(bool) { missing("setUndoEnabled"); }

MainLink& mainLink()
{
    // Lives for the whole program, so the returned reference stays valid while nothing is
    // installed.
    static MainLink none;
    return vb::installedOr(none);
}

void setMainLink(MainLink* link)
{
    // A later call replaces the stored link; nullptr brings the default back.
    vb::installed<MainLink>() = link;
}

} // namespace editor
