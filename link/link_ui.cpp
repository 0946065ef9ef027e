/*
 * LinkUi's default answers: each member reports itself to vb::reportMissingInterface under the
 * class and member name and, where it returns something, gives an empty value. linkUi() hands out
 * what setLinkUi stored through vb::installedOr, with a static default instance as the fallback,
 * so callers always get a reference.
 */
#include "link/link_ui.h"

#include "platform/vb/programstate.h"

namespace plclink {

void LinkUi::resizeProjectTree()
{
    vb::reportMissingInterface("plclink::LinkUi", "resizeProjectTree");
}

void LinkUi::setMainToolbarButtonEnabled(const QString&, bool)
{
    vb::reportMissingInterface("plclink::LinkUi", "setMainToolbarButtonEnabled");
}

void LinkUi::setSheetToolbarButtonEnabled(const QString&, bool)
{
    vb::reportMissingInterface("plclink::LinkUi", "setSheetToolbarButtonEnabled");
}

TwipsPlace LinkUi::sheetPlace() const
{
    vb::reportMissingInterface("plclink::LinkUi", "sheetPlace");
    return {};
}

int32_t LinkUi::mainInnerWidth() const
{
    vb::reportMissingInterface("plclink::LinkUi", "mainInnerWidth");
    return 0;
}

QString LinkUi::addressListText() const
{
    vb::reportMissingInterface("plclink::LinkUi", "addressListText");
    // In multi-controller mode holdDetectedController stores this text and stillAddressed compares
    // against it, so the text returned here decides whether a held controller stays held.
    return QString();
}

void LinkUi::setAddressListText(const QString&)
{
    vb::reportMissingInterface("plclink::LinkUi", "setAddressListText");
}

void LinkUi::showHourglass(bool)
{
    vb::reportMissingInterface("plclink::LinkUi", "showHourglass");
}

void LinkUi::runSendCommand()
{
    vb::reportMissingInterface("plclink::LinkUi", "runSendCommand");
}

LinkUi& linkUi()
{
    // Built on the first call and kept to the program's end, so the reference returned stays valid
    // while nothing is installed.
    static LinkUi none;
    return vb::installedOr(none);
}

void setLinkUi(LinkUi* ui)
{
    // The installed object must outlive its installation; nullptr brings back the default's
    // reports.
    vb::installed<LinkUi>() = ui;
}

} // namespace plclink
