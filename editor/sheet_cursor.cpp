/*
 * Keeps the cursor's page row, column, sheet row, selected row and grid index in core::sheetView()
 * in step with the window's first row. Each step changes one coordinate, rebuilds the grid index
 * and moves the mark, and stops at the page edge without scrolling. Scrolling keeps the page row
 * and works out the sheet row again from the new first row. fitSheet is plain arithmetic on twips.
 */
#include "editor/sheet_cursor.h"

#include "core/sheet.h"
#include "core/state.h"
#include "editor/main_link.h"
#include "editor/sheet_monitor.h"
#include "render/page_ui.h"
#include "render/sheetgrid.h"

#include <algorithm>

namespace editor {
namespace {

constexpr int kColumns = core::SheetColumns;

void placeCursorIndex()
{
    core::SheetView& v = core::sheetView();
    // With page row 2 and column 5, the index is 2 × 18 + 5 = 41.
    v.CurCellIndex = static_cast<int16_t>(v.CurPageRow * kColumns + v.CurCol);
}

void showPosition(SheetWindow& w)
{
    render::showCursorStatus(render::pageUi().statusPanelCount(), w.firstRow());
}

void moveMark(SheetWindow& w, int16_t index)
{
    w.highlight(index);
    core::sheetView().HighlightedCellIndex = index;
}

} // namespace

int32_t cursorRow(const SheetWindow& w)
{
    return w.firstRow() + core::sheetView().CurPageRow;
}

void SelezionaCasella_Click(SheetWindow& w, int16_t Index)
{
    core::SheetView& v = core::sheetView();
    // The scroll bar takes the focus only once the main window has loaded.
    if (core::app().MainWindowLoaded)
        w.focusScrollBar();
    moveMark(w, Index);
    // The inverse of placeCursorIndex: index 41 gives page row 2 and column 5. CellDialogOpen is
    // cleared, so Form_KeyDown accepts keys again.
    v.CurPageRow = static_cast<int16_t>(Index / kColumns);
    v.CurCol = static_cast<int16_t>(Index % kColumns);
    v.CurRow = cursorRow(w);
    v.SelRow = v.CurRow;
    v.CellDialogOpen = false;
    v.CurCellIndex = Index;
    showPosition(w);
}

void MostraCursore(SheetWindow& w)
{
    moveMark(w, core::sheetView().CurCellIndex);
    showPosition(w);
}

void CursoreDestra(SheetWindow& w)
{
    core::SheetView& v = core::sheetView();
    // LastStepRight is set even when the edge stops the step, so Backspace in Form_KeyDown goes on
    // in the direction pressed last.
    v.LastStepRight = true;
    if (v.CurCol >= kColumns - 1)
        return;
    ++v.CurCol;
    placeCursorIndex();
    MostraCursore(w);
}

void CursoreSinistra(SheetWindow& w)
{
    core::SheetView& v = core::sheetView();
    v.LastStepRight = false;
    if (v.CurCol <= 0)
        return;
    --v.CurCol;
    placeCursorIndex();
    MostraCursore(w);
}

void CursoreSu(SheetWindow& w)
{
    core::SheetView& v = core::sheetView();
    if (v.CurPageRow <= 0)
        return;
    --v.CurPageRow;
    v.CurRow = cursorRow(w);
    placeCursorIndex();
    MostraCursore(w);
}

void CursoreGiu(SheetWindow& w)
{
    core::SheetView& v = core::sheetView();
    if (v.CurPageRow >= v.VisibleRows - 1)
        return;
    ++v.CurPageRow;
    v.CurRow = cursorRow(w);
    placeCursorIndex();
    MostraCursore(w);
}

namespace {
void redrawScrolledPage(SheetWindow& w)
{
    core::SheetView& v = core::sheetView();
    MainLink& link = mainLink();
    // Pending variable changes are written before the page is redrawn.
    if (link.variableWindowLoaded() && link.variablesChanged())
        link.updateVariables();
    const int32_t first = w.firstRow();
    sheetMonitor().pageScrolled(first);
    v.CurRow = first + v.CurPageRow;
    placeCursorIndex();
    v.SelRow = v.CurRow;
    MostraCursore(w);
    if (link.debugPressed())
        sheetMonitor().writePage(w.ntFamily());
    else
        w.WritePage();
}
} // namespace

void PageScrol_Change(SheetWindow& w)
{
    w.setScrollEnabled(false);
    try {
        redrawScrolledPage(w);
    } catch (...) {
        // The scroll bar comes back however the redraw ends.
        w.setScrollEnabled(true);
        throw;
    }
    w.setScrollEnabled(true);
}

SheetFit fitSheet(int32_t innerHeight, int32_t toolbarHeight, int32_t cellSize, int32_t rowPixels, int32_t sheetRows)
{
    SheetFit fit;
    // 35 twips are taken off before dividing: inner 9000, toolbar 600 and cell 480 give 8365 / 480
    // = 17 rows.
    fit.rows = (innerHeight - toolbarHeight - 35) / cellSize;
    fit.visibleRows = static_cast<int16_t>(std::clamp(fit.rows, 1, render::PageRows));
    // The height comes from the unbounded rows, so it can differ from the visibleRows the page
    // shows.
    fit.height = toolbarHeight + fit.rows * rowPixels + 35;
    // 100 sheet rows with 17 visible give a largest first row of 83; a sheet shorter than the page
    // gives 0.
    fit.scrollMax = std::max(sheetRows - fit.visibleRows, 0);
    return fit;
}

bool keepCursorOnPage(SheetWindow& w)
{
    core::SheetView& v = core::sheetView();
    if (v.CurPageRow <= v.VisibleRows - 1)
        return false;
    v.CurPageRow = static_cast<int16_t>(v.VisibleRows - 1);
    v.CurRow = cursorRow(w);
    v.SelRow = v.CurRow;
    placeCursorIndex();
    return true;
}

} // namespace editor
