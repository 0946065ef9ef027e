#pragma once
// What the page writers ask of the main window: its status bar, where the cursor's row and
// column are shown. The main window installs its implementation when it loads. Every member
// this class answers itself (so every call while none is installed) is reported as a missing
// installation.
#include <QString>
#include <cstdint>

namespace render {

class PageUi {
public:
    virtual ~PageUi() = default;
    // The number of panels of the main window's status bar.
    virtual int statusPanelCount() const;
    // The text of panel n (numbered from 1); a panel the bar lacks is left alone.
    virtual void setStatusPanelText(int panel, const QString& text);
};

PageUi& pageUi();
void setPageUi(PageUi* ui); // nullptr: none

// The cursor text: text 335, the cursor's sheet row (first visible row + page row), two blanks,
// "C" and the column, both numbers in decimal without blanks.
QString cursorStatusText(int32_t firstRow);
// Writes it into the panel before the status bar's last one, given the panel count noted before.
void showCursorStatus(int panelCount, int32_t firstRow);

} // namespace render
