#include "editor/clipboards.h"

#include "core/sheet.h"
#include "core/state.h"
#include "core/texts.h"
#include "editor/main_link.h"
#include "platform/vb/fixedstring.h"

#include <algorithm>

namespace editor {
namespace {

constexpr int16_t kPointerQuery = 14;

// Status texts.
constexpr int16_t TextCellCut = 339;
constexpr int16_t TextFirstRowTaken = 340;
constexpr int16_t TextCellCopied = 341;
constexpr int16_t TextPasteShort = 822;

void status(int16_t text)
{
    mainLink().setStatusText(Variabili_A::LangText(text));
}

bool separator(int32_t row, int32_t col)
{
    return core::sheet().IndiceBitMapCella_RC(row, col) == core::SEPA;
}

bool emptyTarget(int32_t row, int32_t col)
{
    const core::Sheet& s = core::sheet();
    return s.IndiceBitMapCella_RC(row, col) == core::BLANK && vb::trimBlanks(s.TestoDescrizioneCella_RC(row, col)).isEmpty();
}

void visiblePageSnapshot(SheetWindow& w)
{
    w.GetStillPage(static_cast<int16_t>(core::sheetView().VisibleRows - 1), core::LastSheetColumn, w.firstRow());
}

// The cells hold another program than the last build: Send and the export ask for a compile
// first instead of sending what the sheet no longer shows.
void programChanged()
{
    core::markProjectEdited();
    core::project().BuildState = core::NotBuilt;
}

void redrawAndTree(SheetWindow& w)
{
    w.WritePage();
    mainLink().rebuildProjectTree();
}

// F9 or F10 on the rail column: the block starts at SelRow and waits for the press on its last row.
void startBlock(SheetWindow& w, bool& pending)
{
    core::SheetView& v = core::sheetView();
    v.BlockRows[0] = v.SelRow;
    pending = true;
    v.CellClipValid = false;
    v.BlockClipValid = false;
    status(TextFirstRowTaken);
    w.setMousePointer(kPointerQuery);
}

// A cell cut or copy: the cell clipboard is the one F11 pastes; a waiting block copy is dropped,
// a waiting block cut is not.
void cellTaken(int16_t text)
{
    core::SheetView& v = core::sheetView();
    v.CellClipValid = true;
    v.BlockCopyPending = false;
    v.BlockClipValid = false;
    status(text);
}

} // namespace

void Clipboards::F9Taglia(SheetWindow& w)
{
    core::SheetView& v = core::sheetView();
    if (v.CurCol == 0) {
        startBlock(w, v.BlockCutPending);
        return;
    }
    visiblePageSnapshot(w);
    TagliaCasella(w, v.SelRow, v.CurCol);
    cellTaken(TextCellCut);
}

void Clipboards::F10Copia(SheetWindow& w)
{
    core::SheetView& v = core::sheetView();
    if (v.CurCol == 0) {
        startBlock(w, v.BlockCopyPending);
        return;
    }
    CopiaCasella(v.SelRow, v.CurCol);
    cellTaken(TextCellCopied);
}

void Clipboards::F11Incolla(SheetWindow& w)
{
    const core::SheetView& v = core::sheetView();
    if (v.CellClipValid) {
        visiblePageSnapshot(w);
        IncollaCasella(w, v.SelRow, v.CurCol);
    }
    if (v.BlockClipValid) {
        // The snapshot reaches every row the paste can write, also below the visible page, so
        // that one undo takes the whole paste back.
        const int32_t first = w.firstRow();
        const int32_t last = std::max(first + v.VisibleRows - 1, v.SelRow + blockRowCount() - 1);
        w.GetStillPage(static_cast<int16_t>(std::min<int32_t>(last - first, core::MaxSheetRows)), core::LastSheetColumn, first);
        IncollaBlocco(w, v.SelRow);
    }
}

void Clipboards::CopiaCasella(int32_t row, int32_t col)
{
    CellClip.reset();
    if (!separator(row, col))
        CellClip = CellRecord::read(row, col);
}

void Clipboards::TagliaCasella(SheetWindow& w, int32_t row, int32_t col)
{
    CellClip.reset();
    if (separator(row, col))
        return;
    CellClip = CellRecord::read(row, col);
    core::emptyCell(core::sheet(), row, col, {.texts = true, .parameterText = true, .symbol = true, .node = true});
    programChanged();
    redrawAndTree(w);
}

void Clipboards::IncollaCasella(SheetWindow& w, int32_t row, int32_t col)
{
    if (separator(row, col) || col % 2 == 0 || !CellClip)
        return;
    CellClip->write(row, col);
    programChanged();
    redrawAndTree(w);
}

void Clipboards::CopiaBlocco(int32_t first, int32_t last)
{
    BlockClip.assign(size_t(std::max(0, last - first + 1)), BlockRow{});
    for (int32_t r = first; r <= last; ++r) {
        BlockRow& target = BlockClip[size_t(r - first)];
        if (separator(r, 0)) {
            target.separator = true;
            continue;
        }
        for (int c = 0; c < core::SheetColumns; ++c)
            target.cells[size_t(c)] = CellRecord::read(r, c);
    }
}

void Clipboards::CancellaBlocco(SheetWindow& w, int32_t first, int32_t last)
{
    core::Sheet& s = core::sheet();
    const int32_t top = w.firstRow();
    const int pageCells = core::sheetView().VisibleRows * core::SheetColumns;
    for (int32_t r = first; r <= last; ++r) {
        if (separator(r, 0))
            continue;
        for (int c = 0; c < core::SheetColumns; ++c) {
            core::emptyCell(s, r, c, {.clearedSlots = 1, .texts = true, .node = true});
            // The cleared cells on the page show blank at once; the page is not redrawn.
            const int32_t index = (r - top) * core::SheetColumns + c;
            if (index >= 0 && index < pageCells) {
                w.hideCellLabel(static_cast<int16_t>(index), true);
                w.setCellPicture(static_cast<int16_t>(index), QStringLiteral("BLANK"), w.ntFamily());
            }
        }
    }
    programChanged();
}

void Clipboards::IncollaBlocco(SheetWindow& w, int32_t first)
{
    if (BlockClip.empty() || separator(first, 0))
        return;
    int32_t n = int32_t(BlockClip.size()) - 1;
    const int32_t rows = core::sheet().SheetRows;
    if (rows < first + n + 1) {
        n = rows - first - 1;
        status(TextPasteShort);
    }
    programChanged();
    for (int32_t i = 0; i <= n; ++i) {
        const BlockRow& source = BlockClip[size_t(i)];
        for (int c = 0; c < core::SheetColumns; ++c) {
            if (!emptyTarget(first + i, c)) {
                redrawAndTree(w);
                status(TextPasteShort);
                return;
            }
            if (!source.separator)
                source.cells[size_t(c)].write(first + i, c);
        }
    }
    redrawAndTree(w);
}

} // namespace editor
