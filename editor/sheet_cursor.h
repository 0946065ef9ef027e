#pragma once
// The cursor of the ladder sheet window and the page it lies on: selecting a cell, the four
// cursor steps, the cursor mark with the position text, the page scroll that keeps the cursor's
// place on the page, and the number of rows the window's height fits. The cursor lives in
// core::sheetView(); the window is reached through SheetWindow.
#include "editor/sheet_window.h"

#include <cstdint>

namespace editor {

// The sheet row the cursor is on.
int32_t cursorRow(const SheetWindow& w);

// The cell at grid index Index (page row × 18 + column) becomes the cursor and the cell the
// dialogs and row commands act on.
void SelezionaCasella_Click(SheetWindow& w, int16_t Index);
// The mark and the position text follow CurCellIndex.
void MostraCursore(SheetWindow& w);
// One step within the page; none scrolls.
void CursoreDestra(SheetWindow& w);
void CursoreSinistra(SheetWindow& w);
void CursoreSu(SheetWindow& w);
void CursoreGiu(SheetWindow& w);
// The scroll bar's value changed: the cursor keeps its page row, the page is drawn anew (by
// the monitor's writer while the main toolbar's "Debug" is down).
void PageScrol_Change(SheetWindow& w);

// The rows a window height fits. Heights in twips.
struct SheetFit {
    int32_t rows = 0;         // the height's whole rows, unbounded
    int16_t visibleRows = 1;  // bounded to 1 .. 28
    int32_t height = 0;       // the window's own height, from the unbounded rows
    int32_t scrollMax = 0;    // the largest first row for the bounded rows
};
// innerHeight: the main window's client height; rowPixels: 32 pixels in twips.
SheetFit fitSheet(int32_t innerHeight, int32_t toolbarHeight, int32_t cellSize, int32_t rowPixels, int32_t sheetRows);

// After the window shrank, a cursor below the last visible row moves up onto it. True when it
// moved (its mark is then to be shown again once the page is drawn).
bool keepCursorOnPage(SheetWindow& w);

} // namespace editor
