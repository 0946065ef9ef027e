#pragma once
// What the link's windows ask of the main window's other windows. The link knows neither the
// main window, the sheet nor the project tree: the main window installs its implementation when
// it loads. Every member this class answers itself (so every call while none is installed) is
// reported as a missing installation.
#include <QString>
#include <cstdint>

namespace plclink {

// A window's place in the main window's client area, in twips.
struct TwipsPlace {
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Width = 0;
    int32_t Height = 0;
};

class LinkUi {
public:
    virtual ~LinkUi() = default;
    // The data-table window was moved or resized: the project tree ends above it again.
    virtual void resizeProjectTree();
    // The main toolbar's buttons "Desc" (variable window) and "Debug" (monitor).
    virtual void setMainToolbarButtonEnabled(const QString& key, bool enabled);
    // The sheet toolbar's button "F13" (show descriptions).
    virtual void setSheetToolbarButtonEnabled(const QString& key, bool enabled);
    // The sheet window's place, where the data-table window docks.
    virtual TwipsPlace sheetPlace() const;
    // The main window's inner width.
    virtual int32_t mainInnerWidth() const;
    // The text of the main window's Modbus address list, and a text written back into it.
    virtual QString addressListText() const;
    virtual void setAddressListText(const QString& text);
    // The main window's hourglass pointer while true.
    virtual void showHourglass(bool on);
    // The main window's send command, as its menu item runs it.
    virtual void runSendCommand();
};

LinkUi& linkUi();
void setLinkUi(LinkUi* ui); // nullptr: none

} // namespace plclink
