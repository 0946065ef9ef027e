/*
 * Moves a contact or coil sideways within its own row. DragCell copies the cell under the cursor
 * into DragElement and remembers its page row and column. OverCell, on each move, takes the undo
 * snapshot with the first change, tracks whether the element's right side is open and shows the
 * drag image on odd columns, or gives the changes back when the pointer leaves the sheet to the
 * right. DropCell picks the target column, and CrossCell writes the copy there, refills the old
 * column and blanks the row right of its last element. After DragCell, every step finds the row as
 * the window's first row plus DragRow.
 */
#include "editor/dragdrop.h"
#include "editor/sheet_cursor.h"

#include "core/state.h"

namespace editor {
namespace {


} // namespace

bool isElementKind(int16_t kind)
{
    // Seven kinds count as elements; any other kind, blank and wire included, does not.
    switch (kind) {
    case core::NA:
    case core::NC:
    case core::BOB:
    case core::IFF:
    case core::NOTT:
    case core::NAP:
    case core::NAN_:
        return true;
    default:
        return false;
    }
}

int32_t DragDrop::sourceRow(const SheetWindow& w) const
{
    // DragRow is a page row, so the sheet row follows the window: with first row 40 and DragRow 3
    // it is row 43.
    return w.firstRow() + DragRow;
}

bool DragDrop::elementAt(const SheetWindow& w, int col) const
{
    return isElementKind(core::sheet().IndiceBitMapCella_RC(sourceRow(w), col));
}

void DragDrop::emptyCell(const SheetWindow& w, int col, core::CellKind kind) const
{
    // Gives the column on the drag's row the requested kind, with every parameter slot, its texts
    // and its parameter text cleared.
    core::emptyCell(core::sheet(), sourceRow(w), col,
                    {.kind = kind, .clearedSlots = core::ParamSlots, .texts = true, .parameterText = true});
}

void DragDrop::DragCell(SheetWindow& w)
{
    core::SheetView& v = core::sheetView();
    const core::Sheet& s = core::sheet();
    const int32_t row = cursorRow(w);
    const int16_t col = v.CurCol;
    Element& e = DragElement;
    e.kind = s.IndiceBitMapCella_RC(row, col);
    e.code = s.TestoFunzioneLogicaEnumero_RC(row, col);
    e.type = s.IndiceTipoFunzioneLogicaCella_RC(row, col);
    e.number = s.NumeroFunzioneLogicaCella_RC(row, col);
    e.comment = s.TestoDescrizioneCella_RC(row, col);
    e.parameters = s.TestoParametriFunzioneLogica_RC(row, col);
    for (int k = 0; k < core::ParamSlots; ++k) {
        e.value[size_t(k)] = s.ValoreParametro_NRC0(k, row, col);
        e.subRange[size_t(k)] = s.TipoParametro_NRC0(k, row, col);
        e.id[size_t(k)] = s.AuxALParametro_NRC0(k, row, col);
    }
    DragRow = v.CurPageRow;
    DragCol = col;
    // A new drag starts with no snapshot and inside the sheet; DragOpenRight is left for the
    // caller to set.
    DragSnapshotTaken = false;
    OutRight = false;
    w.takeDragPicture(v.CurCellIndex);
    // Not modified yet: a press that only selects the element changes nothing. The flags come
    // with the drag's first change (takeSnapshot).
    v.DragActive = true;
}

void DragDrop::takeSnapshot(SheetWindow& w)
{
    if (DragSnapshotTaken)
        return;
    // The snapshot covers the visible rows and every column from the window's first row. The edit
    // flags are set here, so a press that only selects the element does not count as an edit.
    w.GetStillPage(static_cast<int16_t>(core::sheetView().VisibleRows - 1), core::LastSheetColumn, w.firstRow());
    DragSnapshotTaken = true;
    core::markProjectEdited();
    core::project().BuildState = core::NotBuilt;
}

void DragDrop::OverCell(SheetWindow& w, int16_t, int16_t previousCol)
{
    core::SheetView& v = core::sheetView();
    const int32_t m = v.MouseCol;
    // Column 0 and anything left of it are ignored.
    if (m <= 0)
        return;
    if (m > core::LastSheetColumn) {
        // Only the first move past the last column acts; later moves out there return at once.
        if (OutRight)
            return;
        OutRight = true;
        w.hideDragImage();
        if (DragSnapshotTaken) {
            w.UnFa();
            // Given back: the drag's next change takes a snapshot again, so that its undo never
            // reaches past the drag.
            DragSnapshotTaken = false;
        }
        w.WritePage();
        return;
    }
    OutRight = false;
    if (m > previousCol) {
        takeSnapshot(w);
        if (elementAt(w, m)) {
            // A move right onto an element whose right neighbour is blank opens its right side.
            if (m < core::LastSheetColumn && !DragOpenRight && core::sheet().IndiceBitMapCella_RC(sourceRow(w), m + 1) == core::BLANK)
                DragOpenRight = true;
        } else if (m == core::LastSheetColumn) {
            // Reaching the last column where no element sits is passed to the cell's mouse-up
            // handler, and the page is redrawn.
            w.Casella_MouseUp(v.CurCellIndex, 1, 0, 10, 10);
            w.WritePage();
            return;
        }
    } else if (m < previousCol) {
        takeSnapshot(w);
        // A leftward move reported at or past the last column ends the drag without writing
        // anything.
        if (m >= core::LastSheetColumn) {
            v.DragActive = false;
            return;
        }
        // A move left that is still at or right of the source column, with the right side open,
        // blanks the cell beyond the pointer.
        if (m >= DragCol && DragOpenRight)
            emptyCell(w, m + 1, core::BLANK);
        if (elementAt(w, m))
            DragOpenRight = false;
    }
    // The image goes only on odd columns, at page index DragRow * SheetColumns + m: page row 2,
    // column 5 gives 2 * SheetColumns + 5.
    if (m % 2 == 1)
        w.showDragImage(static_cast<int16_t>(DragRow * core::SheetColumns + m));
}

void DragDrop::DropCell(SheetWindow& w)
{
    core::SheetView& v = core::sheetView();
    const int32_t m = v.MouseCol;
    // A release outside the sheet's columns ends the drag and writes nothing.
    if (m < 0 || m >= core::SheetColumns) {
        v.DragActive = false;
        return;
    }
    if (m % 2 == 1) {
        // On an odd column the copy goes there only if no element sits there, so a column that
        // still holds an element, the source included, receives nothing.
        if (!elementAt(w, m)) {
            CrossCell(w, static_cast<int16_t>(m));
            w.WritePage();
        }
    } else {
        // On an even column the odd neighbour to the left is tried first, then the one to the
        // right; column 0 tries only column 1.
        if (m > 1) {
            if (!elementAt(w, m - 1))
                CrossCell(w, static_cast<int16_t>(m - 1));
            else if (!elementAt(w, m + 1))
                CrossCell(w, static_cast<int16_t>(m + 1));
        } else if (m == 0 && !elementAt(w, 1)) {
            CrossCell(w, 1);
        }
        w.WritePage();
    }
    w.hideDragImage();
    v.DragActive = false;
}

void DragDrop::CrossCell(SheetWindow& w, int16_t X)
{
    core::Sheet& s = core::sheet();
    const int32_t row = sourceRow(w);
    const Element& e = DragElement;
    s.IndiceBitMapCella_RC(row, X) = e.kind;
    s.TestoFunzioneLogicaEnumero_RC(row, X) = e.code;
    s.IndiceTipoFunzioneLogicaCella_RC(row, X) = e.type;
    s.NumeroFunzioneLogicaCella_RC(row, X) = e.number;
    s.TestoDescrizioneCella_RC(row, X) = e.comment;
    s.TestoParametriFunzioneLogica_RC(row, X) = e.parameters;
    for (int k = 0; k < core::ParamSlots; ++k) {
        s.ValoreParametro_NRC0(k, row, X) = e.value[size_t(k)];
        s.TipoParametro_NRC0(k, row, X) = e.subRange[size_t(k)];
        s.AuxALParametro_NRC0(k, row, X) = e.id[size_t(k)];
    }
    // A move to the right turns the old column into a wire. A move to the left turns it blank when
    // the right side was open, and into a wire otherwise. A drop on the source column leaves it as
    // it is.
    if (X > DragCol)
        emptyCell(w, DragCol, core::WIRE);
    else if (X < DragCol)
        emptyCell(w, DragCol, DragOpenRight ? core::BLANK : core::WIRE);
    // Unless the copy landed on the last column, each cell from the last column leftwards is
    // blanked, up to the row's rightmost element.
    if (X < core::LastSheetColumn)
        for (int c = core::LastSheetColumn; c >= 0 && !elementAt(w, c); --c)
            emptyCell(w, c, core::BLANK);
}

} // namespace editor
