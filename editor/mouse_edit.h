#pragma once
// The mouse on the ladder sheet: a double click opens the element's dialog or turns a wire into
// a contact; a left press on an element drags it (editor/dragdrop); other left strokes draw
// wires down and then right, one cell per move event; right strokes erase the cells the cursor
// leaves. Window-free: the handlers take X and Y in twips relative to the pressed cell, so tests
// drive whole strokes with coordinates. Nothing acts while the monitor runs, StartErase aside.
#include "editor/dragdrop.h"
#include "editor/sheet_window.h"

#include <cstdint>

namespace editor {

class MouseEditing {
public:
    explicit MouseEditing(DragDrop& drag)
        : drag_(drag)
    {
    }

    void Casella_DblClick(SheetWindow& w, int16_t Index);
    // Button: bit 1 left, bit 2 right. Shift is not looked at.
    void Casella_MouseDown(SheetWindow& w, int16_t Index, int16_t Button, int16_t Shift, float X, float Y);
    void Casella_MouseMove(SheetWindow& w, int16_t Index, int16_t Button, int16_t Shift, float X, float Y);
    // Ends the stroke; also the drag's immediate drop on the last column.
    void Casella_MouseUp(SheetWindow& w, int16_t Index, int16_t Button, int16_t Shift, float X, float Y);
    // Before each erase step: the stroke's snapshot, at its first cell that holds anything.
    void StartErase(SheetWindow& w);

    // Column and page row up to which the stroke has been applied.
    int32_t StrokeCol = 0;
    int32_t StrokeRow = 0;
    bool DrawSnapshotPending = true;
    bool StrokeHorizontal = false;
    bool EraseSnapshotPending = false;
    // The cell under the mouse at the previous move.
    int32_t PrevMouseCol = 0;
    int16_t PrevMouseRow = 0;

private:
    // The press that completes a waiting block-file insertion, block copy or block cut.
    void completeWaitingBlock(SheetWindow& w);
    // The undo snapshot of a block-file insertion.
    void insertionSnapshot(SheetWindow& w);
    // After the contact or coil dialog: the variables, the dark cursor mark, the page.
    void refreshAfterCellDialog(SheetWindow& w, int16_t kindFound);
    void visiblePageSnapshot(SheetWindow& w);
    void eraseStep(SheetWindow& w);

    DragDrop& drag_;
};

} // namespace editor
