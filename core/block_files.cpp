/*
 * Saves, copies and inserts block files of fixed-length cell records, and runs the menu commands
 * that import and export them. Saving walks the sheet with WriteLegacyCell and replaces the file
 * only once it is complete. Insertion reads just the records that fit below the start row and
 * checks every one with LegacyCellFault before storing any. Storing then proceeds cell by cell
 * until a target cell is not empty. Import only arms the sheet view, and export copies the scratch
 * file and clears BlockClipValid.
 */
#include "core/block_files.h"

#include "core/legacy_files.h"
#include "core/model_selection.h"
#include "core/model_state.h"
#include "core/modulo_fs.h"
#include "core/project_ui.h"
#include "core/sheet.h"
#include "core/state.h"
#include "core/texts.h"
#include "platform/dialogs/dialogs.h"
#include "platform/shell/paths.h"
#include "platform/vb/err.h"
#include "platform/vb/fixedstring.h"
#include "platform/vb/record.h"

#include <optional>
#include <vector>

namespace C_File {
namespace {

// Source name carried by the out-of-range error and by any error the record reader raises during
// an insert.
const QString kInsertSource = QStringLiteral("C_File.InsertBlockLxl");

// Texts of our own (9xx).
constexpr int16_t TextBlockNotWritten = 973;
constexpr int16_t TextNotABlockFile = 974;

// A blank cell that still carries a comment counts as occupied, so an insert stops there rather
// than overwriting the comment.
bool isEmptyTarget(int row, int col)
{
    const core::Sheet& s = core::sheet();
    return s.IndiceBitMapCella_RC(row, col) == core::BLANK
        && vb::trimBlanks(s.TestoDescrizioneCella_RC(row, col)).isEmpty();
}

// The cells of rows first to last up to the first separator cell.
QByteArray blockRecords(int32_t first, int32_t last)
{
    // A separator ends the whole block, even in the middle of a row. With first 3, last 5 and a
    // separator at row 4, column 2, all of row 3 and columns 0 and 1 of row 4 are written, and
    // nothing after them.
    const core::Sheet& s = core::sheet();
    vb::RecordWriter w;
    for (int32_t row = first; row <= last; ++row)
        for (int col = 0; col < core::SheetColumns; ++col) {
            if (s.IndiceBitMapCella_RC(row, col) == core::SEPA)
                return w.data();
            WriteLegacyCell(w, row, col);
        }
    return w.data();
}

} // namespace

QString ScratchBlockFile()
{
    return QStringLiteral("c:\\Ladrix40") + QStringLiteral("\\copy.lxl");
}

void SaveBlockLxl(const QString& path, int32_t first, int32_t last)
{
    // Only the .lxl name is replaced: a path of another kind never loses its own file.
    if (path.size() < 3)
        vb::raise(vb::ErrBadFileName, QStringLiteral("C_File.SaveBlockLxl"), QStringLiteral("No block file name to write to."));
    // Replaces the last three characters whatever they are, so "lib.LXL" becomes "lib.lxl" and
    // "lib.txt" becomes "lib.lxl".
    const QString target = path.left(path.size() - 3) + QStringLiteral("lxl");
    vb::writeFileAtomically(shell::resolvePath(target), blockRecords(first, last));
}

void CopyBlockFile(const QString& target)
{
    // The whole scratch file is held in memory and written out unchanged; a missing scratch file
    // raises here, before the target is touched.
    const QByteArray block = vb::readWholeFile(shell::resolvePath(ScratchBlockFile()));
    vb::writeFileAtomically(shell::resolvePath(target), block);
}

void InsertBlockLxl(const QString& path, int32_t startRow)
{
    core::Sheet& s = core::sheet();
    // Checked first, because room below is computed from it and a negative room would make no
    // sense as a read length.
    if (startRow < 0 || startRow >= s.SheetRows)
        vb::raise(vb::ErrSubscript, kInsertSource,
                  QStringLiteral("Row %1 is outside the sheet's %2 rows.").arg(startRow).arg(s.SheetRows));
    // Records beyond the sheet's last row are dropped, so they are not even read.
    const qsizetype room = qsizetype(s.SheetRows - startRow) * core::SheetColumns;
    const QByteArray bytes = vb::readFileHead(shell::resolvePath(path), room * LegacyRecordLength);
    // Integer division drops a trailing partial record. With 18 cells a row and startRow two rows
    // above the end, room is 36 records and a longer file yields at most 36.
    const qsizetype records = bytes.size() / LegacyRecordLength;

    core::ProjectUi& ui = core::projectUi();
    vb::RecordReader reader(bytes, kInsertSource);
    std::vector<LegacyCell> cells;
    cells.reserve(size_t(records));
    // Validation runs over every record before anything is stored, so one faulty record leaves the
    // sheet untouched. Records are numbered from 1 in the status text.
    for (qsizetype i = 0; i < records; ++i) {
        cells.push_back(ReadLegacyCell(reader));
        if (!LegacyCellFault(cells.back(), i + 1, false).isEmpty()) {
            ui.setStatusText(Variabili_A::LangText(TextNotABlockFile) + QStringLiteral(" (record %1)").arg(i + 1));
            dialogs::current().Beep();
            return;
        }
    }

    bool stopped = false;
    size_t stored = 0;
    // Record index stored maps to a row and column. With 18 columns, stored 20 lands at row
    // startRow + 1, column 2.
    for (; stored < cells.size(); ++stored) {
        const int row = startRow + int(stored / core::SheetColumns);
        const int col = int(stored % core::SheetColumns);
        // Cells already stored stay; there is no undo of the partial insert.
        if (!isEmptyTarget(row, col)) {
            stopped = true;
            break;
        }
        // Insertion stores with the blank rule off, matching the check above, so only kind 0
        // becomes a blank cell.
        StoreLegacyCell(cells[stored], row, col, false);
    }
    // Inserted rows are unsaved work, and new operands for the variable table.
    if (stored > 0) {
        core::markProjectEdited();
        core::variableWindow().VariabileModificata = true;
    }
    ui.redrawPage();
    ui.rebuildProjectTree();
    ui.setStatusText(Variabili_A::LangText(stopped ? 789 : 788));
    // Reset even when nothing was stored.
    core::project().BuildState = core::NotBuilt;
    if (stopped)
        dialogs::current().Beep();
}

void ReportBlockWriteFailure(const vb::Error& error)
{
    QString text;
    // Looking up the text may itself raise a vb::Error, which is why it is guarded.
    try {
        text = Variabili_A::LangText(TextBlockNotWritten) + QStringLiteral("\r\n") + error.description();
    } catch (const vb::Error&) {
        text = error.description(); // without the texts the reason alone still tells the user
    }
    dialogs::current().Beep();
    dialogs::current().MsgBox(text, dialogs::vbExclamation);
}

} // namespace C_File

namespace BlockCommands {
namespace {

// Both commands need a controller model; without one they start a new project first.
bool modelChosen()
{
    if (core::project().PlcChosen)
        return true;
    // Starting a project may end without a model chosen, so the model is checked again afterwards.
    C_File::EnsureProject();
    return !core::model().ChosenPlcType.isEmpty();
}

// The file chosen in the open or save dialog; a cancelled dialog beeps and gives none.
std::optional<QString> chooseBlockFile(bool save, const QString& filter)
{
    dialogs::FileRequest request;
    request.filter = filter;
    // Open and save share the same flags and start with no file name.
    request.flags = dialogs::cdlOFNFileMustExist | dialogs::cdlOFNHideReadOnly;
    request.fileName = QString();
    std::optional<QString> chosen = save ? dialogs::current().ShowSave(request) : dialogs::current().ShowOpen(request);
    if (!chosen)
        dialogs::current().Beep();
    return chosen;
}

} // namespace

void menuimporta_Click()
{
    if (!modelChosen())
        return;
    const std::optional<QString> chosen = chooseBlockFile(false, QStringLiteral("File Ladder PLC (*.Lxl)|*.lxl"));
    if (!chosen)
        return;
    core::SheetView& view = core::sheetView();
    // Nothing is read yet; the file is inserted later, at the row the user presses, through
    // InsertFileName and InsertFilePending.
    view.InsertFileName = *chosen;
    view.InsertFilePending = true;
    core::projectUi().setSheetQueryPointer(true);
    core::projectUi().setStatusText(QStringLiteral("Blocco disponibile, Posiziona cursore su riga di inizio"));
}

void MenuSalvaLib_Click()
{
    if (!modelChosen())
        return;
    core::SheetView& view = core::sheetView();
    if (!view.BlockClipValid) {
        dialogs::current().MsgBox(QStringLiteral("Impossibile Esportare, blocco codice non disponibile"), dialogs::vbOKOnly);
        return;
    }
    const std::optional<QString> chosen = chooseBlockFile(true, QStringLiteral("File Libreria PLC (*.Lxl)|*.lxl"));
    if (!chosen)
        return;
    try {
        C_File::CopyBlockFile(*chosen);
    } catch (const vb::Error& e) {
        // Nothing was exported: the block stays available for another try.
        C_File::ReportBlockWriteFailure(e);
        return;
    }
    // Cleared only after a successful copy, so each block copy or cut allows one export.
    view.BlockClipValid = false;
    core::projectUi().setStatusText(QStringLiteral("Fine Esportazione"));
}

} // namespace BlockCommands
