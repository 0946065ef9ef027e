#include "editor/mouse_edit.h"

#include "core/block_files.h"
#include "core/legacy_files.h"
#include "core/model_selection.h"
#include "core/sheet.h"
#include "core/state.h"
#include "core/texts.h"
#include "editor/main_link.h"
#include "editor/sheet_cursor.h"
#include "editor/undo_ring.h"
#include "platform/dialogs/dialogs.h"
#include "platform/shell/paths.h"
#include "platform/vb/err.h"
#include "platform/vb/fixedstring.h"
#include "render/pagewriter.h"

#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <utility>

namespace editor {
namespace {

constexpr int16_t kPointerDefault = 0;
constexpr int16_t kPointerQuery = 14;
constexpr int16_t kTextBlockTaken = 338;
constexpr int16_t kTextInvalidRow = 760;
const QString kNewBlank = QStringLiteral("NEW_BLANK");
const QString kEraser = QStringLiteral("ImgEraser");

// The whole cells X or Y twips lie from the pressed cell's edge, towards minus infinity.
int32_t cellsAcross(float twips)
{
    return static_cast<int32_t>(std::floor(double(twips) / render::cellSize()));
}

int16_t cursorKind(const SheetWindow& w)
{
    const core::SheetView& v = core::sheetView();
    return core::sheet().IndiceBitMapCella_RC(cursorRow(w), v.CurCol);
}

bool cursorHoldsSomething(const SheetWindow& w)
{
    const core::SheetView& v = core::sheetView();
    const int32_t row = cursorRow(w);
    return !vb::trimBlanks(core::sheet().TestoDescrizioneCella_RC(row, v.CurCol)).isEmpty() || cursorKind(w) != core::BLANK;
}

bool waitingForAClick()
{
    const core::SheetView& v = core::sheetView();
    return v.BlockCopyPending || v.InsertFilePending || v.BlockCutPending;
}

// The picture the cursor cell keeps under the dark mark after its dialog, by the kind found
// at the double click and the kind the dialog left.
QString darkPictureAfterDialog(int16_t kindFound, int16_t kindNow)
{
    switch (kindFound) {
    case core::NA: return kindNow == core::NA ? QStringLiteral("NA") : QStringLiteral("NC");
    case core::NC: return kindNow == core::NC ? QStringLiteral("NC") : QStringLiteral("NA");
    case core::IFF: return QStringLiteral("IFF");
    case core::NOTT: return QStringLiteral("NOTT");
    case core::NAP: return QStringLiteral("NAP");
    case core::NAN_: return QStringLiteral("NAN");
    default: return QStringLiteral("BOB");
    }
}

} // namespace

void MouseEditing::visiblePageSnapshot(SheetWindow& w)
{
    w.GetStillPage(static_cast<int16_t>(core::sheetView().VisibleRows - 1), core::LastSheetColumn, w.firstRow());
}

void MouseEditing::Casella_DblClick(SheetWindow& w, int16_t)
{
    MainLink& link = mainLink();
    if (link.debugPressed())
        return;
    core::SheetView& v = core::sheetView();
    v.SelRow = cursorRow(w);
    v.SelCol = v.CurCol;
    core::project().BuildState = core::NotBuilt;
    const int16_t kind = core::sheet().IndiceBitMapCella_RC(v.SelRow, v.SelCol);
    switch (kind) {
    case core::BLANK:
        w.openCommentDialog(false);
        return;
    case core::NA:
    case core::NC:
    case core::IFF:
    case core::NOTT:
    case core::NAP:
    case core::NAN_:
        v.CellDialogOpen = true;
        w.openContactDialog();
        refreshAfterCellDialog(w, kind);
        break;
    case core::BOB:
        v.CellDialogOpen = true;
        w.openCoilDialog();
        refreshAfterCellDialog(w, kind);
        break;
    case core::WIRE:
        visiblePageSnapshot(w);
        w.F2ContattoNA();
        break;
    case core::SEPA:
        if (core::app().DevMode && v.SelCol == 0) {
            w.openCommentDialog(true);
            return;
        }
        break;
    default:
        break;
    }
    link.setStatusText(Variabili_A::LangText(337));
}

void MouseEditing::refreshAfterCellDialog(SheetWindow& w, int16_t kindFound)
{
    MainLink& link = mainLink();
    if (link.variableWindowLoaded())
        link.updateVariables();
    if (!w.lightBackground()) {
        const core::SheetView& v = core::sheetView();
        const int16_t kindNow = core::sheet().IndiceBitMapCella_RC(v.SelRow, v.SelCol);
        w.setMemPicture(darkPictureAfterDialog(kindFound, kindNow));
    }
    w.WritePage();
}

void MouseEditing::Casella_MouseDown(SheetWindow& w, int16_t Index, int16_t Button, int16_t, float X, float Y)
{
    MainLink& link = mainLink();
    if (link.debugPressed())
        return;
    C_File::EnsureProject();
    SelezionaCasella_Click(w, Index);

    core::SheetView& v = core::sheetView();
    const int16_t pressedCol = static_cast<int16_t>(Index % core::SheetColumns);
    const int32_t pressedRow = w.firstRow() + Index / core::SheetColumns;
    // The press is where the mouse is, even when no move over this cell came before it (a
    // click right after a scroll or a window switch): a drag released at once then drops on
    // its own cell, and its first move is measured from here, not from an earlier stroke.
    v.MouseCol = cellsAcross(X) + pressedCol;
    v.MouseRow = static_cast<int16_t>(cellsAcross(Y) + Index / core::SheetColumns);
    PrevMouseCol = v.MouseCol;
    PrevMouseRow = v.MouseRow;
    if (Button == 1 && !v.DragActive && !v.BlockCutPending
        && isElementKind(core::sheet().IndiceBitMapCella_RC(pressedRow, pressedCol))) {
        drag_.DragOpenRight = pressedCol == core::LastSheetColumn
                              || core::sheet().IndiceBitMapCella_RC(pressedRow, pressedCol + 1) == core::BLANK;
        drag_.DragCell(w);
    }

    completeWaitingBlock(w);

    if (Button & 2) {
        if (cursorKind(w) == core::SEPA) {
            EraseSnapshotPending = true;
        } else {
            w.setMouseIcon(kEraser);
            if (!w.lightBackground())
                w.setMemPicture(kNewBlank);
            if (cursorHoldsSomething(w))
                visiblePageSnapshot(w);
            else
                EraseSnapshotPending = true;
            w.CancellaCasella();
            link.setVariablesChanged(true);
        }
    }

    StrokeCol = v.MouseCol;
    StrokeRow = v.MouseRow;
}

void MouseEditing::completeWaitingBlock(SheetWindow& w)
{
    core::SheetView& v = core::sheetView();
    MainLink& link = mainLink();
    if (v.InsertFilePending) {
        insertionSnapshot(w);
        v.InsertFilePending = false;
        if (core::sheet().IndiceBitMapCella_RC(v.SelRow, 0) == core::SEPA) {
            link.setStatusText(Variabili_A::LangText(kTextInvalidRow));
        } else {
            try {
                C_File::InsertBlockLxl(v.InsertFileName, v.SelRow);
            } catch (...) {
                // The press waits for nothing any more, however the insertion ended.
                w.setMousePointer(kPointerDefault);
                throw;
            }
        }
        w.setMousePointer(kPointerDefault);
    }

    if (!v.BlockCopyPending && !v.BlockCutPending)
        return;
    // With both waiting (F9 and F10 on column 0), the one press copies and then cuts the same
    // rows: the cut's own copy is the same, so the rows are taken once.
    const bool cut = v.BlockCutPending;
    v.BlockRows[1] = v.SelRow;
    v.BlockCopyPending = false;
    v.BlockCutPending = false;
    w.setMousePointer(kPointerDefault);
    const int32_t first = v.BlockRows[0];
    const int32_t last = v.BlockRows[1];
    if (last < first) {
        dialogs::current().Beep();
        link.setStatusText(Variabili_A::LangText(kTextInvalidRow));
        return;
    }
    // The scratch file first: a block that cannot be written is not taken at all, and a cut
    // clears nothing.
    try {
        C_File::SaveBlockLxl(C_File::ScratchBlockFile(), first, last);
    } catch (const vb::Error& e) {
        C_File::ReportBlockWriteFailure(e);
        return;
    }
    link.setStatusText(Variabili_A::LangText(kTextBlockTaken));
    w.CopiaBlocco(first, last);
    v.BlockClipValid = true;
    if (cut) {
        // Exactly the block's rows, wherever the page stands.
        w.GetStillPage(static_cast<int16_t>(last - first), core::LastSheetColumn, first);
        w.CancellaBlocco(first, last);
    }
}

void MouseEditing::insertionSnapshot(SheetWindow& w)
{
    // From the first visible row to the last row the file can reach, so that one undo takes
    // back rows written below the page too. An unreadable file reaches none: the insertion
    // then reports it.
    const core::SheetView& v = core::sheetView();
    const QFileInfo file(shell::resolvePath(v.InsertFileName));
    const qint64 records = file.isFile() ? file.size() / C_File::LegacyRecordLength : 0;
    const qint64 fileRows = (records + core::SheetColumns - 1) / core::SheetColumns;
    const int32_t first = w.firstRow();
    const qint64 last = std::max<qint64>(first + v.VisibleRows - 1, v.SelRow + fileRows - 1);
    const qint64 span = std::min<qint64>(last - first, core::MaxSheetRows);
    w.GetStillPage(static_cast<int16_t>(span), core::LastSheetColumn, first);
}

void MouseEditing::Casella_MouseMove(SheetWindow& w, int16_t Index, int16_t Button, int16_t, float X, float Y)
{
    if (mainLink().debugPressed())
        return;
    core::SheetView& v = core::sheetView();
    v.MouseCol = cellsAcross(X) + Index % core::SheetColumns;
    v.MouseRow = static_cast<int16_t>(cellsAcross(Y) + Index / core::SheetColumns);

    if (waitingForAClick())
        w.setMousePointer(kPointerQuery);
    else if (v.MouseRow != PrevMouseRow || v.MouseCol != PrevMouseCol)
        w.setMouseIcon(v.MouseCol % 2 == 0 ? QStringLiteral("ImgDr_wire") : QStringLiteral("ImgDr_cont"));

    if (Button & 1) {
        if (v.DragActive) {
            drag_.OverCell(w, PrevMouseRow, static_cast<int16_t>(PrevMouseCol));
        } else {
            w.setMousePointer(kPointerDefault);
            if (v.MouseRow > StrokeRow) {
                StrokeRow = v.MouseRow;
                if (DrawSnapshotPending) {
                    visiblePageSnapshot(w);
                    StrokeHorizontal = false;
                    DrawSnapshotPending = false;
                }
                if (!StrokeHorizontal)
                    w.F5Verticale();
            }
        }
        if (v.MouseCol > StrokeCol) {
            StrokeCol = v.MouseCol;
            if (DrawSnapshotPending) {
                if (!v.DragActive)
                    visiblePageSnapshot(w);
                DrawSnapshotPending = false;
            }
            StrokeHorizontal = true;
            if (v.DragActive && !drag_.DragSnapshotTaken) {
                // The drag gave its snapshot back (or the pointer came from left of the sheet):
                // a wire this step lays is covered by a new one, so that the drag's undo never
                // leaves a change of its own behind nor reaches past the drag.
                StillPage before = StillPage::copy(static_cast<int16_t>(v.VisibleRows - 1), core::LastSheetColumn, w.firstRow());
                w.F4Orizzontale();
                if (!before.matchesSheet()) {
                    w.keepStillPage(std::move(before));
                    drag_.DragSnapshotTaken = true;
                }
            } else {
                w.F4Orizzontale();
            }
        }
        if (v.MouseCol < StrokeCol) {
            CursoreSinistra(w);
            StrokeCol = v.MouseCol;
        }
    } else {
        w.hideDragImage();
    }

    if (Button & 2) {
        w.setMouseIcon(kEraser);
        if (!w.lightBackground())
            w.setMemPicture(kNewBlank);
        if (v.MouseCol > StrokeCol) {
            StrokeCol = v.MouseCol;
            v.LastStepRight = true;
            eraseStep(w);
            if (v.MouseCol > 0)
                CursoreDestra(w);
        }
        if (v.MouseCol < StrokeCol) {
            StrokeCol = v.MouseCol;
            v.LastStepRight = false;
            eraseStep(w);
            if (v.MouseCol < core::LastSheetColumn)
                CursoreSinistra(w);
        }
        if (v.MouseRow > StrokeRow) {
            StrokeRow = v.MouseRow;
            eraseStep(w);
            if (v.MouseRow > 0)
                CursoreGiu(w);
        }
        if (v.MouseRow < StrokeRow) {
            StrokeRow = v.MouseRow;
            eraseStep(w);
            if (v.MouseRow < v.VisibleRows - 1)
                CursoreSu(w);
        }
    }

    PrevMouseCol = v.MouseCol;
    PrevMouseRow = v.MouseRow;
}

void MouseEditing::eraseStep(SheetWindow& w)
{
    if (cursorKind(w) == core::SEPA)
        return;
    StartErase(w);
    w.CancellaCasella();
}

void MouseEditing::StartErase(SheetWindow& w)
{
    if (EraseSnapshotPending && cursorHoldsSomething(w)) {
        visiblePageSnapshot(w);
        EraseSnapshotPending = false;
    }
}

void MouseEditing::Casella_MouseUp(SheetWindow& w, int16_t, int16_t, int16_t, float, float)
{
    MainLink& link = mainLink();
    if (link.debugPressed())
        return;
    w.setMousePointer(kPointerDefault);
    DrawSnapshotPending = true;
    if (core::sheetView().DragActive) {
        drag_.DropCell(w);
        link.setVariablesChanged(true);
        if (link.variableWindowLoaded())
            link.updateVariables();
    }
}

} // namespace editor
