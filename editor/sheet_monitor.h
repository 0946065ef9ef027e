#pragma once
// What the sheet window tells the online monitor. The monitor depends on the sheet window, not
// the other way round: it installs its implementation here (the main window does, when it
// loads), and the sheet window calls it without knowing who listens.
#include <cstdint>

namespace editor {

class SheetMonitor {
public:
    virtual ~SheetMonitor() = default;
    // The sheet row shown in the first grid row, at every change of the sheet's scroll bar.
    virtual void pageScrolled(int32_t firstRow);
    // While the monitor runs, a scroll redraws the page with the monitor's writer of the
    // system family (its code view, which hands a symbolic page on itself) and never with the
    // editor's.
    virtual void writePage(bool ntFamily);
};

// The installed monitor. Every member this class answers itself (so every call while none is
// installed) is reported as a missing installation.
SheetMonitor& sheetMonitor();
void setSheetMonitor(SheetMonitor* monitor); // nullptr: none

} // namespace editor
