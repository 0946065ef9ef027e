/*
 * The fallback PrintUi: each member only reports itself to vb::reportMissingInterface, and the
 * caption comes back empty. printUi passes this fallback to vb::installedOr.
 */
#include "render/print_ui.h"

#include "platform/vb/programstate.h"

namespace render {

QString PrintUi::mainWindowCaption() const
{
    vb::reportMissingInterface("render::PrintUi", "mainWindowCaption");
    return QString();
}

void PrintUi::updateVariableTable()
{
    vb::reportMissingInterface("render::PrintUi", "updateVariableTable");
}

void PrintUi::filterVariableWindow(const QString&)
{
    vb::reportMissingInterface("render::PrintUi", "filterVariableWindow");
}

PrintUi& printUi()
{
    // Static, so the reference handed out outlives every call.
    static PrintUi none;
    return vb::installedOr(none);
}

void setPrintUi(PrintUi* ui)
{
    vb::installed<PrintUi>() = ui;
}

} // namespace render
