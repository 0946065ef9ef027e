#pragma once
// Dragging a contact or coil along its own row: the press takes a copy of the element, the
// moves with the left button lay the drag image over odd columns and keep track of whether the
// element's right side is open, the release writes the copy into the column under the pointer
// and clears the row right of its last element. Window-free; the mouse handlers drive it.
#include "core/sheet.h"
#include "editor/sheet_window.h"

#include <array>
#include <cstdint>

namespace editor {

// Contacts and coils: the only cells that can be dragged, and where a drop's clearing stops.
bool isElementKind(int16_t kind);

class DragDrop {
public:
    // The copy of a cell the drop writes: everything but the displayed texts and the node.
    struct Element {
        int16_t kind = 0;
        vb::FixedString<16> code;
        int16_t type = 0;
        int16_t number = 0;
        vb::FixedString<64> comment;
        vb::FixedString<64> parameters;
        std::array<int32_t, core::ParamSlots> value{};
        std::array<int16_t, core::ParamSlots> subRange{};
        std::array<int16_t, core::ParamSlots> id{};
    };

    // Starts the drag of the element under the cursor; DragOpenRight is set by the caller.
    void DragCell(SheetWindow& w);
    // A move with the left button held, after MouseCol was updated for it; the previous
    // pointer column is the one of the move before.
    void OverCell(SheetWindow& w, int16_t previousRow, int16_t previousCol);
    // The release: the element goes to the column under the pointer, if it can.
    void DropCell(SheetWindow& w);
    void CrossCell(SheetWindow& w, int16_t X);

    // The drag's undo snapshot of the visible page, once until it is given back. The drag
    // counts as an edit from here on: the sheet is modified and must be built again.
    void takeSnapshot(SheetWindow& w);

    int16_t DragRow = 0;
    int16_t DragCol = 0;
    Element DragElement;
    bool DragOpenRight = false;
    bool DragSnapshotTaken = false;
    // The pointer is right of the sheet and the drag gave its changes back for this excursion.
    bool OutRight = false;

private:
    int32_t sourceRow(const SheetWindow& w) const;
    bool elementAt(const SheetWindow& w, int col) const;
    void emptyCell(const SheetWindow& w, int col, core::CellKind kind) const;
};

} // namespace editor
