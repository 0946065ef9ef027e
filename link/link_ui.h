#pragma once
// What the link's windows ask of the main window's other windows. The link knows neither the
// main window nor the project tree: the main window installs its implementation when it loads.
// Every member this class answers itself (so every call while none is installed) is reported
// as a missing installation.

namespace plclink {

class LinkUi {
public:
    virtual ~LinkUi() = default;
    // The data-table window was moved or resized: the project tree ends above it again.
    virtual void resizeProjectTree();
};

LinkUi& linkUi();
void setLinkUi(LinkUi* ui); // nullptr: none

} // namespace plclink
