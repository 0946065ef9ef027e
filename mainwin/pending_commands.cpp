/*
 * The base run does nothing; pendingCommands returns the installed object, or a static base one
 * while none is installed.
 */
#include "mainwin/pending_commands.h"

#include "platform/vb/programstate.h"

namespace mainwin {

void PendingCommands::run(const QString&, const QString&) {}

PendingCommands& pendingCommands()
{
    static PendingCommands none;
    return vb::installedOr<PendingCommands>(none);
}

void setPendingCommands(PendingCommands* commands)
{
    vb::installed<PendingCommands>() = commands;
}

} // namespace mainwin
