/*
 * Reports each call of the fallback PageUi as a missing installation, and builds the cursor's row
 * and column text for the status bar. pageUi() hands out the installed implementation, or a static
 * fallback whose members only report and answer 0.
 */
#include "render/page_ui.h"

#include "core/state.h"
#include "core/texts.h"
#include "platform/vb/programstate.h"

namespace render {

int PageUi::statusPanelCount() const
{
    vb::reportMissingInterface("render::PageUi", "statusPanelCount");
    return 0;
}

void PageUi::setStatusPanelText(int, const QString&)
{
    vb::reportMissingInterface("render::PageUi", "setStatusPanelText");
}

PageUi& pageUi()
{
    static PageUi none;
    return vb::installedOr(none);
}

void setPageUi(PageUi* ui)
{
    vb::installed<PageUi>() = ui;
}

QString cursorStatusText(int32_t firstRow)
{
    const core::SheetView& v = core::sheetView();
    return Variabili_A::KeptLangText(335) + QString::number(firstRow + v.CurPageRow) + QStringLiteral("  C")
           + QString::number(v.CurCol);
}

// Panels are numbered from 1, so with 3 panels the text goes into panel 2. A bar of 0 or 1 panels
// gets nothing.
void showCursorStatus(int panelCount, int32_t firstRow)
{
    const QString text = cursorStatusText(firstRow);
    // A bar of one panel has no panel before its last.
    if (panelCount >= 2)
        pageUi().setStatusPanelText(panelCount - 1, text);
}

} // namespace render
