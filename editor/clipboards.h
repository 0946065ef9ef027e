#pragma once
// The sheet window's two clipboards, kept in memory only: one cell (F9 and F10 off column 0)
// and a range of whole rows (F9 and F10 on column 0, completed by the next press on the sheet,
// editor/mouse_edit). F11 pastes whichever is valid (core::SheetView CellClipValid,
// BlockClipValid). Window-free over core::sheet(); the window and the main window are reached
// through SheetWindow and MainLink.
#include "editor/cell_record.h"
#include "editor/sheet_window.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace editor {

class Clipboards {
public:
    // The keys and toolbar buttons; they act on SelRow and CurCol as they stand.
    void F9Taglia(SheetWindow& w);
    void F10Copia(SheetWindow& w);
    void F11Incolla(SheetWindow& w);

    // The cell clipboard takes the cell; a separator cell leaves it empty.
    void CopiaCasella(int32_t row, int32_t col);
    // As the copy, then the cell is emptied; its parameter slots keep their values.
    void TagliaCasella(SheetWindow& w, int32_t row, int32_t col);
    // The whole cell record over an odd, non-separator cell, whatever it held.
    void IncollaCasella(SheetWindow& w, int32_t row, int32_t col);

    // Rows first to last into the block clipboard; separator rows are kept as empty rows.
    void CopiaBlocco(int32_t first, int32_t last);
    // Clears the rows first to last but the separator rows, and blanks their cells on the page.
    void CancellaBlocco(SheetWindow& w, int32_t first, int32_t last);
    // Pastes the block from row first on into empty cells only, stopping at the first occupied
    // one or at the sheet's end (text 822); nothing at all on a separator row.
    void IncollaBlocco(SheetWindow& w, int32_t first);

    // The rows the block clipboard holds (0 before the first block copy or cut).
    int32_t blockRowCount() const { return int32_t(BlockClip.size()); }

private:
    struct BlockRow {
        // Came from a separator row: pastes nothing, though its target must be empty.
        bool separator = false;
        std::array<CellRecord, 18> cells;
    };
    // Empty when the last cell cut or copy met a separator cell.
    std::optional<CellRecord> CellClip;
    std::vector<BlockRow> BlockClip;
};

} // namespace editor
