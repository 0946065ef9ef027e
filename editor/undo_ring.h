#pragma once
// Undo of sheet edits: snapshots of whole cell records of sheet rows, restored newest first.
// Window-free; the window is reached through SheetWindow, the "Undo" button through MainLink.
#include "core/sheet.h"
#include "editor/cell_record.h"
#include "editor/sheet_window.h"

#include <array>
#include <cstdint>
#include <vector>

namespace editor {

// A deep copy of rows Inizio to Inizio + rows() - 1, columns 0 to the last copied one.
class StillPage {
public:
    // Rows inizio to inizio + numRighe, columns 0 to numColonne, bounded to the sheet.
    static StillPage copy(int16_t numRighe, int16_t numColonne, int32_t inizio);
    // Writes the copy back to its rows.
    void restore() const;
    // The copied cells still hold what the sheet holds.
    bool matchesSheet() const;
    int32_t Inizio = 0;
    int rows() const { return rows_; }
    int columns() const { return columns_; }

private:
    int rows_ = 0;
    int columns_ = 0;
    std::vector<CellRecord> cells_;
};

// Twelve slots; the newest eleven snapshots can be undone, strictly newest first. A snapshot
// taken after undos drops the undone ones.
class UndoRing {
public:
    static constexpr int Slots = 12;
    static constexpr int Kept = Slots - 1;

    // Stores the snapshot and enables "Undo".
    void keep(StillPage page);
    // The snapshot of slot ReadIndex back into the sheet; the page scrolls to its first row,
    // bounded to the scroll bar's maximum.
    void SetStillPage(SheetWindow& w) const;
    // One step back after a restore.
    void UndoUpdate();
    // The undo command: restore, mark the variables changed (and the project modified when the
    // sheet changes), redraw; "Undo" is disabled when nothing is left.
    void UnFa(SheetWindow& w);
    // Nothing of the sheet so far can be undone.
    void ResetUndo();
    // Rows moved (F7, F8): the snapshots no longer hold the rows where they were taken, and a
    // restore would write them over the moved rows. They are dropped and "Undo" disabled.
    void rowsMoved();

    int16_t WriteIndex() const { return writeIndex_; }
    int16_t ReadIndex() const { return readIndex_; }
    bool EmptyBuffer() const { return kept_ == 0; }

private:
    std::array<StillPage, Slots> UndoBuffer;
    int16_t writeIndex_ = 0;
    int16_t readIndex_ = 0;
    int kept_ = 0;
};

} // namespace editor
