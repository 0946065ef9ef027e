#include "link/link_ui.h"

#include "platform/vb/programstate.h"

namespace plclink {

void LinkUi::resizeProjectTree()
{
    vb::reportMissingInterface("plclink::LinkUi", "resizeProjectTree");
}

LinkUi& linkUi()
{
    static LinkUi none;
    return vb::installedOr(none);
}

void setLinkUi(LinkUi* ui)
{
    vb::installed<LinkUi>() = ui;
}

} // namespace plclink
