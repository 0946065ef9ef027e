/*
 * Loads three older ladder file formats and reads and writes the fixed-length cell record shared
 * with block files. Each format is a Generation that fixes its row count, its first sheet row, how
 * many trailer texts it uses and its blank rule. Loading first checks the whole file into a Plan,
 * and only then changes the project. It stores the cells, growing the sheet if needed, copies the
 * trailer's model and port protocols and reselects the model. LegacyCellFault is the same check
 * block insertion uses, and FitsLegacyLayout runs the newest format's check without loading
 * anything.
 */
#include "core/legacy_files.h"

#include "core/c_file.h"
#include "core/model_selection.h"
#include "core/model_state.h"
#include "core/modulo_fs.h"
#include "core/project_ui.h"
#include "core/sheet.h"
#include "core/state.h"
#include "core/vartable.h"
#include "platform/shell/paths.h"
#include "platform/vb/cp1252.h"
#include "platform/vb/err.h"
#include "platform/vb/fixedstring.h"
#include "platform/vb/record.h"

#include <QFileInfo>

#include <algorithm>
#include <vector>

namespace C_File {
namespace {

// Takes the place of a fourth trailer text longer than 30 characters, which the port field does
// not keep.
const QString kModbusSlave = QStringLiteral("MODBUS-SLAVE");

// rows 0 makes the count come from the file length. blankRule makes kind BLANK read as blank too,
// and turns on the variable table reset and the caption update. needsAllCells refuses a file
// shorter than its cell records.
struct Generation {
    QString source;
    int rows;          // 0: from the file's length
    int rowOffset;     // sheet row of file row 0
    int trailerFields; // model, SER1, SER2, SER3: how many are taken
    bool blankRule;
    bool needsAllCells;
};

const Generation& lx2()
{
    // 110 rows placed from sheet row 12, with only the model taken from the trailer.
    static const Generation g{QStringLiteral("C_File.LoadFileLx2"), 110, 12, 1, false, true};
    return g;
}
const Generation& lx3()
{
    static const Generation g{QStringLiteral("C_File.LoadFileLx3"), 200, 12, 3, false, true};
    return g;
}
const Generation& lx4()
{
    // Rows from the length, placed from row 0, all four trailer texts taken, and a short file
    // accepted with fewer cells.
    static const Generation g{QStringLiteral("C_File.LoadFileLx4"), 0, 0, 4, true, false};
    return g;
}

// NUL padding becomes spaces before decoding, so the caller's trim removes it along with blanks.
QString textField(vb::RecordReader& r, qsizetype length)
{
    QByteArray raw = r.bytes(length);
    raw.replace('\0', ' ');
    return vb::fromCp1252(raw);
}

// The cell records of all rows plus the gap records that end with the trailer.
int64_t wholeFileLength(int64_t rows)
{
    return (rows * core::SheetColumns + LegacyTrailerGap) * LegacyRecordLength;
}

// What the checks found: the cells to store and the trailer's texts, if it was read.
struct Plan {
    std::vector<LegacyCell> cells;
    bool trailer = false;
    std::array<QString, 4> trailerTexts;
};

// Checks bytes as a file of the generation with the given row count; reason gets why not.
bool examine(const QByteArray& bytes, int rows, const Generation& g, Plan& plan, QString& reason)
{
    const qsizetype records = bytes.size() / LegacyRecordLength;
    if (records == 0) {
        reason = bytes.isEmpty() ? QStringLiteral("the file is empty")
                                 : QStringLiteral("the file holds no whole record of %1 bytes").arg(LegacyRecordLength);
        return false;
    }
    const qsizetype cellRecords = qsizetype(rows) * core::SheetColumns;
    // For the newest format a short file is accepted, and only the cells it holds are loaded.
    if (g.needsAllCells && records < cellRecords) {
        reason = QStringLiteral("the file holds %1 whole records, fewer than the %2 cell records of its %3 rows")
                     .arg(records).arg(cellRecords).arg(rows);
        return false;
    }
    const qsizetype cellsRead = std::min(records, cellRecords);
    vb::RecordReader reader(bytes, g.source);
    plan.cells.reserve(size_t(cellsRead));
    for (qsizetype i = 0; i < cellsRead; ++i) {
        plan.cells.push_back(ReadLegacyCell(reader));
        // Overwritten for each record; it is empty again after a clean record, so it is empty when
        // the loop ends.
        reason = LegacyCellFault(plan.cells.back(), i + 1, g.blankRule);
        if (!reason.isEmpty())
            return false;
    }
    // The trailer is the last record of the gap. Four 32-byte texts are read from its start:
    // model, then ports 1 to 3.
    plan.trailer = records >= cellRecords + LegacyTrailerGap;
    if (plan.trailer) {
        reader.seek((cellRecords + LegacyTrailerGap - 1) * LegacyRecordLength);
        for (QString& text : plan.trailerTexts)
            text = vb::trimBlanks(textField(reader, 32));
    }
    return true;
}

[[noreturn]] void refuse(const Generation& g, const QString& why)
{
    const QString name = QFileInfo(core::project().ProjectFile).fileName();
    vb::raise(ModuloFS::ErrInvalidFileFormat, g.source,
              QStringLiteral("%1 cannot be read as a ladder file of an older format: %2.").arg(name, why));
}

void load(const Generation& g)
{
    const QString path = shell::resolvePath(core::project().ProjectFile);
    const int sheetRows = core::sheet().SheetRows;
    const int64_t length = QFileInfo(path).size();
    // The file is read before a zero row count is refused, so a missing file raises its own error
    // rather than this one.
    const int rows = g.rows > 0 ? g.rows : Lx4RowCount(length, sheetRows);
    // Only what the reader can use is read, so a huge file costs nothing; a missing one raises.
    const QByteArray bytes = vb::readFileHead(path, rows > 0 ? wholeFileLength(rows) : 0);
    if (rows == 0)
        refuse(g, QStringLiteral("its length of %1 bytes gives no row count").arg(length));
    Plan plan;
    QString why;
    if (!examine(bytes, rows, g, plan, why))
        refuse(g, why);

    // Checked: from here on the project changes.
    core::ProjectUi& ui = core::projectUi();
    // Only the newest format clears the variable table before its cells go in.
    if (g.blankRule) {
        ui.unloadVariableWindow();
        Modulo_SchedaVar::ResetVarTable();
    }
    // examine always yields at least one cell, so this cannot go below rowOffset. With 18 columns,
    // 20 cells from offset 0 end on row 1.
    const int lastRow = g.rowOffset + int((qsizetype(plan.cells.size()) - 1) / core::SheetColumns);
    if (lastRow >= core::sheet().SheetRows)
        Variabili_A::GrowSheet(int16_t(lastRow + 1 - core::sheet().SheetRows));
    for (size_t i = 0; i < plan.cells.size(); ++i)
        StoreLegacyCell(plan.cells[i], g.rowOffset + int(i / core::SheetColumns), int(i % core::SheetColumns), g.blankRule);

    if (plan.trailer) {
        core::settings().PlcType = plan.trailerTexts[0];
        std::array<QString, 3>& protocols = core::model().ProtocolSer;
        // The second format fills ports 1 and 2; the newest fills all three.
        for (int p = 1; p < g.trailerFields; ++p)
            protocols[size_t(p - 1)] = plan.trailerTexts[size_t(p)];
        if (g.trailerFields == 4 && protocols[2].size() > 30)
            protocols[2] = kModbusSlave;
    }

    CloseVarDatabase();
    // Runs after PlcType is set from the trailer, so it picks up the file's model.
    SelectPlcModel();
    ui.redrawPage();
    core::project().BuildState = core::NotBuilt;
    if (g.blankRule)
        ui.setCaption(core::model().PlcDescription + QStringLiteral(" - ") + core::ShownProjectFile(core::project().ProjectFile));
}

} // namespace

LegacyCell ReadLegacyCell(vb::RecordReader& r)
{
    LegacyCell c;
    c.kind = r.i16();
    c.code = textField(r, 16);
    c.type = r.i16();
    c.params = textField(r, 64);
    c.comment = textField(r, 64);
    c.number = r.i16();
    // Field order must match WriteLegacyCell: values, then identifiers (AuxAL), then sub-ranges
    // (Tipo).
    for (float& v : c.values)
        v = r.f32();
    for (int16_t& id : c.ids)
        id = r.i16();
    for (int16_t& s : c.subRanges)
        s = r.i16();
    return c;
}

void WriteLegacyCell(vb::RecordWriter& w, int row, int col)
{
    const core::Sheet& s = core::sheet();
    w.i16(s.IndiceBitMapCella_RC(row, col));
    w.fixedText(s.TestoFunzioneLogicaEnumero_RC(row, col), 16);
    w.i16(s.IndiceTipoFunzioneLogicaCella_RC(row, col));
    w.fixedText(s.TestoParametriFunzioneLogica_RC(row, col), 64);
    w.fixedText(s.TestoDescrizioneCella_RC(row, col), 64);
    w.i16(s.NumeroFunzioneLogicaCella_RC(row, col));
    // The nearest float, a tie to the even one (the conversion's default rounding).
    for (int k = 0; k < core::ParamSlots; ++k)
        w.f32(static_cast<float>(s.ValoreParametro_NRC0(k, row, col)));
    for (int k = 0; k < core::ParamSlots; ++k)
        w.i16(s.AuxALParametro_NRC0(k, row, col));
    for (int k = 0; k < core::ParamSlots; ++k)
        w.i16(s.TipoParametro_NRC0(k, row, col));
}

namespace {
bool readsAsBlank(const LegacyCell& cell, bool blankRule)
{
    // Kind 0 is always blank; kind BLANK is blank only under the blank rule.
    return cell.kind == 0 || (blankRule && cell.kind == core::BLANK);
}
} // namespace

void StoreLegacyCell(const LegacyCell& cell, int row, int col, bool blankRule)
{
    core::Sheet& s = core::sheet();
    const bool blank = readsAsBlank(cell, blankRule);
    // A blank cell keeps its code and trimmed comment, while its other fields take fixed defaults.
    s.IndiceBitMapCella_RC(row, col) = blank ? int16_t(core::BLANK) : cell.kind;
    s.TestoFunzioneLogicaEnumero_RC(row, col) = cell.code;
    s.TestoDescrizioneCella_RC(row, col) = vb::trimBlanks(cell.comment);
    s.IndiceTipoFunzioneLogicaCella_RC(row, col) = blank ? int16_t(-1) : cell.type;
    s.NumeroFunzioneLogicaCella_RC(row, col) = blank ? int16_t(0) : cell.number;
    s.TestoParametriFunzioneLogica_RC(row, col) = blank ? QString() : cell.params;
    for (int k = 0; k < core::ParamSlots; ++k) {
        const size_t slot = size_t(k);
        // Stored floats go back to whole values through SingleToLong.
        s.ValoreParametro_NRC0(k, row, col) = blank ? -1 : ModuloFS::SingleToLong(cell.values[slot]);
        s.AuxALParametro_NRC0(k, row, col) = blank ? int16_t(-1) : cell.ids[slot];
        s.TipoParametro_NRC0(k, row, col) = blank ? int16_t(0) : cell.subRanges[slot];
    }
}

// An empty result means the record is acceptable. The kind range is checked before the blank test,
// and a blank cell's identifiers are not checked.
QString LegacyCellFault(const LegacyCell& cell, qsizetype recordNumber, bool blankRule)
{
    if (cell.kind < 0 || cell.kind > LegacyHighestKind)
        return QStringLiteral("record %1 holds the cell kind %2, which no ladder sheet has").arg(recordNumber).arg(cell.kind);
    if (readsAsBlank(cell, blankRule))
        return QString();
    for (int k = 0; k < core::ParamSlots; ++k) {
        const int16_t id = cell.ids[size_t(k)];
        if (!Modulo_SchedaVar::IsKnownParamSlot(id))
            return QStringLiteral("record %1 has the parameter identifier %2 in slot %3, which the parameter definitions do not have")
                .arg(recordNumber).arg(id).arg(k);
    }
    return QString();
}

// The listed lengths map to fixed row counts; 900000 bytes, for instance, gives 266. A longer file
// must be an exact whole layout of at most MaxSheetRows rows. Otherwise the current sheet size is
// used up to LegacyMaxFileLength, and 0 beyond it refuses the file.
int Lx4RowCount(int64_t length, int sheetRows)
{
    if (length <= 855000)
        return 200;
    if (length <= 950000)
        return 266;
    if (length <= 1600000)
        return 436;
    if (length <= 2000000)
        return 606;
    if (length % LegacyRecordLength == 0) {
        const int64_t records = length / LegacyRecordLength - LegacyTrailerGap;
        if (records % core::SheetColumns == 0 && records / core::SheetColumns <= core::MaxSheetRows)
            return int(records / core::SheetColumns);
    }
    return length <= LegacyMaxFileLength ? sheetRows : 0;
}

bool FitsLegacyLayout(const QByteArray& bytes)
{
    const int rows = Lx4RowCount(bytes.size(), core::sheet().SheetRows);
    if (rows == 0)
        return false;
    Plan plan;
    QString why;
    // Checks only the bytes a load would read, and leaves the project and the sheet unchanged.
    return examine(bytes.left(wholeFileLength(rows)), rows, lx4(), plan, why);
}

void LoadFileLx2() { load(lx2()); }
void LoadFileLx3() { load(lx3()); }
void LoadFileLx4() { load(lx4()); }

} // namespace C_File
