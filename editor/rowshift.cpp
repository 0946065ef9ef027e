/*
 * Shifts a block of rung rows by one row within the fixed sheet, copying cell records row by row
 * and emptying the row left behind. CercaRigaLiberaDopoBlocco finds where the block ends and
 * VerificaSeUltimaRigaLibera decides whether a row is free. Both buttons check their limits before
 * touching any row, then redraw the page and rebuild the project tree.
 */
#include "editor/rowshift.h"
#include "editor/sheet_cursor.h"

#include "core/sheet.h"
#include "core/state.h"
#include "editor/cell_record.h"
#include "editor/main_link.h"
#include "platform/vb/fixedstring.h"

namespace editor {
namespace {

void moveRow(int32_t from, int32_t to)
{
    for (int c = 0; c < core::SheetColumns; ++c)
        CellRecord::read(from, c).writeKeepingNode(to, c);
}

void emptyRow(int32_t row)
{
    // Every slot is set to 0 and the texts, parameter text and symbol are dropped, so the emptied
    // row keeps nothing of the row copied away.
    for (int c = 0; c < core::SheetColumns; ++c)
        core::emptyCell(core::sheet(), row, c,
                        {.clearedSlots = core::ParamSlots, .slotValue = 0, .slotSubRange = -1, .texts = true,
                         .parameterText = true, .symbol = true});
}

void moved(SheetWindow& w)
{
    core::markProjectEdited();
    w.WritePage();
    mainLink().rebuildProjectTree();
}

} // namespace

bool VerificaSeUltimaRigaLibera(int32_t row)
{
    const core::Sheet& s = core::sheet();
    for (int c = 0; c < core::SheetColumns; ++c)
        if (s.IndiceBitMapCella_RC(row, c) != core::BLANK || !vb::trimBlanks(s.TestoDescrizioneCella_RC(row, c)).isEmpty())
            return false;
    return true;
}

int32_t CercaRigaLiberaDopoBlocco(int32_t start)
{
    const int32_t end = core::sheet().SheetRows - 2;
    if (start > end)
        return start - 1;
    bool seen = false;
    int count = 0;
    // Free rows before the first occupied one are skipped; after that, the second free row in a
    // row ends the scan. Starting at 5 with rows 5 and 6 occupied and 7 and 8 free, count is 1 at
    // row 8, so 7 is returned.
    for (int32_t r = start; r <= end; ++r) {
        const bool free = VerificaSeUltimaRigaLibera(r);
        if (!free) {
            count = 0;
            seen = true;
        }
        if (seen) {
            if (count == 1 && free)
                return r - 1;
            if (free)
                ++count;
        }
    }
    return end;
}

bool InsertButton(SheetWindow& w)
{
    const int32_t sel = core::sheetView().SelRow;
    if (sel == 0)
        return false;
    const int32_t last = core::sheet().SheetRows - 1;
    const int32_t b = CercaRigaLiberaDopoBlocco(sel);
    // When no free pair was found, row b moves onto the last row, which is allowed only if the
    // last row is free.
    if (b == last - 1 && !VerificaSeUltimaRigaLibera(last))
        return false;
    // Bottom-up, so each row is copied before it is overwritten: with sel 5 and b 7, row 7 goes to
    // 8, then 6 to 7, then 5 to 6.
    for (int32_t i = b; i >= sel; --i)
        moveRow(i, i + 1);
    emptyRow(sel);
    moved(w);
    return true;
}

bool DeleteButton(SheetWindow& w)
{
    core::SheetView& v = core::sheetView();
    const int32_t sel = v.SelRow;
    if (sel == 0 || !VerificaSeUltimaRigaLibera(sel - 1))
        return false;
    const int32_t b = CercaRigaLiberaDopoBlocco(sel);
    // Top-down for the same reason: rows sel to b + 1 each move up one, the first onto the free
    // row sel - 1.
    for (int32_t i = sel - 1; i <= b; ++i)
        moveRow(i + 1, i);
    // The last row moved from is emptied: where the block reaches the sheet's end that is the
    // last row, which the move copied up, so the block keeps every row and no copy is left.
    emptyRow(b + 1);
    v.SelRow = cursorRow(w);
    moved(w);
    return true;
}

} // namespace editor
