/*
 * Builds the variable table, one entry per address the sheet uses with its name, description,
 * number and positions, and prepares its rows for display. Parameter slots are decoded through a
 * definitions grid read for the current controller type; a load reads into a copy that replaces
 * the grid only on success. RebuildVarTable collects uses through AddVarUse and IndexedVarTable,
 * keeps old names by address, then writes slot texts and names back into the sheet. Index 0 of
 * every table is a placeholder, so loops start at 1 and 0 means not found. RowsForKey and
 * SortDisplayRows filter and order rows; ApplyRowNames takes edits back.
 */
#include "core/vartable.h"

#include "core/c_file.h"
#include "core/model_selection.h"
#include "core/sheet.h"
#include "core/state.h"
#include "platform/dao/dao.h"
#include "platform/grid/gridorder.h"
#include "platform/vb/err.h"
#include "platform/vb/fixedstring.h"
#include "platform/vb/programstate.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>

namespace Modulo_SchedaVar {
namespace {
using ParamDefGrid = std::array<ParamDef, size_t(ParamIdCount) * SubRangeCount>;
// The parameter definitions and the model they were read for.
struct ParamDefs {
    // Allocated on first use by paramDefs; a definition sits at id + ParamIdCount × sub-range, so
    // each sub-range holds one contiguous run of identifiers.
    std::unique_ptr<ParamDefGrid> grid;
    // The controller type the grid was last read for; RebuildVarTable reads again when it differs
    // from PlcType.
    QString model;
};
ParamDefGrid& paramDefs()
{
    ParamDefs& defs = vb::programWide<ParamDefs>();
    if (!defs.grid)
        defs.grid = std::make_unique<ParamDefGrid>();
    return *defs.grid;
}

bool inParamTable(int id, int subRange)
{
    return id >= 0 && id < ParamIdCount && subRange >= 0 && subRange < SubRangeCount;
}

const ParamDef& defOf(const ParamDefGrid& grid, int id, int subRange)
{
    return grid[size_t(id) + size_t(ParamIdCount) * size_t(subRange)];
}

const QString kLoadSource = QStringLiteral("LoadParamDefTable");

// A whole number read from a field; nullopt for an empty or non-numeric one.
std::optional<int> wholeNumber(const QVariant& field)
{
    // Null, non-numeric and non-finite fields and magnitudes above 1e9 are rejected, which keeps
    // the rounded value inside int; the rest round to nearest with halves away from zero, so 3.6
    // gives 4 and -2.5 gives -3.
    bool ok = false;
    const double value = field.toDouble(&ok);
    if (field.isNull() || !ok || !std::isfinite(value) || std::abs(value) > 1e9)
        return std::nullopt;
    return int(std::lround(value));
}

// The definitions of a controller type read over those in grid; on an error grid may be half
// written, so callers read into a copy.
void readParamDefs(const QString& plcType, ParamDefGrid& grid)
{
    // The catalogue is scanned row by row for the controller's folder name; the first match names
    // the parameter table to open.
    std::unique_ptr<dao::Database> db = dao::Database::Open(C_File::VarDatabasePath(), true);
    std::unique_ptr<dao::Recordset> models = db->OpenTable(QStringLiteral("PLC_Supportati"));
    while (!models->EOF() && models->Field(QStringLiteral("NomeDIRPLC")).toString() != plcType)
        models->MoveNext();
    if (models->EOF())
        vb::raise(vb::ErrNoCurrentRecord, kLoadSource,
                  QStringLiteral("The controller type \"%1\" is not in the model catalogue PLC_Supportati.").arg(plcType));
    const QString tableName = models->Field(QStringLiteral("Nome Tabella Parametri")).toString();
    std::unique_ptr<dao::Recordset> rows = db->OpenTable(tableName);
    if (rows->EOF())
        vb::raise(vb::ErrNoCurrentRecord, kLoadSource,
                  QStringLiteral("The parameter table %1 of the controller type %2 has no rows.").arg(tableName, plcType));
    // n is the 1-based row number quoted in the log line.
    for (int n = 1; !rows->EOF(); rows->MoveNext(), ++n) {
        const QVariant idField = rows->Field(QStringLiteral("ID"));
        const QVariant subField = rows->Field(QStringLiteral("ID sottorange"));
        const std::optional<int> id = wholeNumber(idField);
        const std::optional<int> subRange = wholeNumber(subField);
        // A row whose identifier or sub-range is blank, not a number or out of range is logged and
        // skipped, so one bad row does not stop the load.
        if (!id || !subRange || !inParamTable(*id, *subRange)) {
            C_File::LogLine(QStringLiteral("LoadParamDefTable: row %1 of %2 skipped, identifier %3 and sub-range %4 lie "
                                           "outside 0 to %5 and 0 to %6")
                                .arg(n)
                                .arg(tableName, idField.toString(), subField.toString())
                                .arg(ParamIdCount - 1)
                                .arg(SubRangeCount - 1));
            continue;
        }
        // Slots with no row in the table keep what the grid held before; a later row with the same
        // identifier and sub-range overwrites an earlier one.
        ParamDef& d = grid[size_t(*id) + size_t(ParamIdCount) * size_t(*subRange)];
        d.SepSinistro = vb::rtrimBlanks(rows->Field(QStringLiteral("SepSinistro")).toString());
        d.SiglaAreaMemoria = vb::rtrimBlanks(rows->Field(QStringLiteral("SiglaAreaMemoria")).toString());
        d.SepDestro = vb::rtrimBlanks(rows->Field(QStringLiteral("SepDestro")).toString());
        d.Sigla = vb::rtrimBlanks(rows->Field(QStringLiteral("Sigla")).toString());
        const QVariant minMax = rows->Field(QStringLiteral("MinMaxOn"));
        // Any nonzero number turns MinMaxOn on; a null field leaves it off.
        d.MinMaxOn = !minMax.isNull() && minMax.toDouble() != 0;
    }
}

// What the rebuild makes of one parameter slot.
enum class SlotKind { Empty, PassedOver, Address, NoAddress };
struct SlotOutcome {
    SlotKind kind;
    QString text; // the address text, or the display text of a slot without address
};

// A slot whose identifier or sub-range the table does not hold is passed over like one the
// model marks above 200.
SlotOutcome slotOutcome(const core::Sheet& s, const ParamDefGrid& defs, int k, int row, int col)
{
    // A negative aux value marks an empty slot, where walkSheet ends the cell's slots.
    const int16_t aux = s.AuxALParametro_NRC0(k, row, col);
    if (aux < 0)
        return {SlotKind::Empty, QString()};
    const int16_t subRange = s.TipoParametro_NRC0(k, row, col);
    // Aux values above 100 map down by 100, so 105 and 5 read the same definition.
    const int id = LookupParamId(aux);
    if (aux > 200 || subRange > 200 || !inParamTable(id, subRange))
        return {SlotKind::PassedOver, QString()};
    const ParamDef& d = defOf(defs, id, subRange);
    // The slot's number in decimal, appended to the memory area or to Sigla below.
    const QString value = QString::number(s.ValoreParametro_NRC0(k, row, col));
    const QString area = vb::trimBlanks(d.SiglaAreaMemoria);
    // Only a definition with a memory area and a right separator other than "[" yields an address:
    // area "M" and value 12 give "M12". The others show Sigla, with the number only when MinMaxOn
    // is set.
    if (vb::trimBlanks(d.SepDestro) != QLatin1String("[") && !area.isEmpty())
        return {SlotKind::Address, vb::trimBlanks(d.SiglaAreaMemoria + value)};
    return {SlotKind::NoAddress, d.MinMaxOn ? d.Sigla + value : d.Sigla};
}

bool hasOperand(const core::Sheet& s, int row, int col)
{
    // A cell has an operand when its function number is 0 or more, its function type is not -1 and
    // its bitmap index lies from 2 to 23.
    const int16_t kind = s.IndiceBitMapCella_RC(row, col);
    return s.NumeroFunzioneLogicaCella_RC(row, col) >= 0 && s.IndiceTipoFunzioneLogicaCella_RC(row, col) != -1
        && kind > 1 && kind < 24;
}

// Every use of an address in sheet order, each given to onUse(address, number, position); with
// writeTexts the slots' display texts and the names of cells without operand are written.
template <class OnUse>
void walkSheet(core::Sheet& s, const ParamDefGrid& defs, bool writeTexts, OnUse onUse)
{
    for (int row = 0; row < s.SheetRows; ++row) {
        for (int col = 0; col < core::SheetColumns; ++col) {
            // Positions count cells row by row, one row back: with C columns, row 2 column 3 gives
            // C + 3, and writeNamesBack's (p + C) / C and (p + C) % C give back 2 and 3. Row 0
            // gives negative positions.
            const int32_t position = (row - 1) * core::SheetColumns + col;
            for (int k = 0; k < core::ParamSlots; ++k) {
                const SlotOutcome slot = slotOutcome(s, defs, k, row, col);
                // A passed-over slot ends the cell's slots and leaves its own text and those after
                // it as they are.
                if (slot.kind == SlotKind::PassedOver)
                    break;
                // The first empty slot ends the cell's list; with writeTexts its text and every
                // later one are cleared.
                if (slot.kind == SlotKind::Empty) {
                    if (writeTexts)
                        for (int later = k; later < core::ParamSlots; ++later)
                            s.TestoNomeParametro_NRC(later, row, col) = QString();
                    break;
                }
                // Only address slots count as uses; a slot without address just gets its display
                // text.
                if (slot.kind == SlotKind::Address)
                    onUse(slot.text, s.ValoreParametro_NRC0(k, row, col), position);
                if (writeTexts)
                    s.TestoNomeParametro_NRC(k, row, col) = slot.text;
            }
            // A cell without operand gets its function name cleared; a cell with one keeps its
            // text here, for writeNamesBack to set.
            if (!hasOperand(s, row, col)) {
                if (writeTexts)
                    s.TestoNomeFunzione_RC(row, col) = QString();
                continue;
            }
            // The cell's own operand is one more use, reported after its slots, with the cell's
            // function number as its number.
            const QString code = vb::trimBlanks(s.TestoFunzioneLogicaEnumero_RC(row, col));
            if (!code.isEmpty())
                onUse(code, s.NumeroFunzioneLogicaCella_RC(row, col), position);
        }
    }
}

// The names back into the display texts of every use of every entry.
void writeNamesBack(core::Sheet& s, const ParamDefGrid& defs, const std::vector<VarTableEntry>& table)
{
    // Runs after the text-writing walk, which left each address slot's text equal to its trimmed
    // address; that equality is how slots are matched here.
    for (size_t i = 1; i < table.size(); ++i) {
        const VarTableEntry& e = table[i];
        const QString address = vb::trimBlanks(e.Indirizzo);
        const QString name = vb::trimBlanks(e.Nome);
        // A nameless entry shows its address.
        const QString shown = name.isEmpty() ? address : name;
        for (const int32_t p : e.Posizioni) {
            const int row = (p + core::SheetColumns) / core::SheetColumns;
            const int col = (p + core::SheetColumns) % core::SheetColumns;
            // When the cell's function code is this address, the function name is set and the
            // cell's slots are not searched for this entry.
            if (address == vb::trimBlanks(s.TestoFunzioneLogicaEnumero_RC(row, col))) {
                s.TestoNomeFunzione_RC(row, col) = shown;
                continue;
            }
            for (int k = 0; k < core::ParamSlots; ++k) {
                if (vb::trimBlanks(s.TestoNomeParametro_NRC(k, row, col)) != address)
                    continue;
                const int id = LookupParamId(s.AuxALParametro_NRC0(k, row, col));
                const int subRange = s.TipoParametro_NRC0(k, row, col);
                if (!inParamTable(id, subRange))
                    continue; // a text left from before that no definition frames
                const ParamDef& d = defOf(defs, id, subRange);
                // The slot text becomes the shown name between the definition's left and right
                // separators.
                s.TestoNomeParametro_NRC(k, row, col) = d.SepSinistro + shown + d.SepDestro;
            }
        }
    }
}

} // namespace

struct VarTableHolder {
    // Starts with the index-0 placeholder, so the first address lands at index 1.
    std::vector<VarTableEntry> table = std::vector<VarTableEntry>(1);
};

std::vector<VarTableEntry>& VarTable()
{
    return vb::programWide<VarTableHolder>().table;
}

void ResetVarTable()
{
    // Back to the lone placeholder, not to an empty vector.
    VarTable().assign(1, VarTableEntry{});
}

int LookupParamId(int16_t auxParam)
{
    // Only values above 100 shift: 150 gives 50, 100 stays 100.
    return auxParam > 100 ? auxParam - 100 : auxParam;
}

bool IsKnownParamSlot(int16_t auxParam)
{
    // Empty slots (below 0) and passed-over ones (above 200) need no definition, so they count as
    // known.
    if (auxParam < 0 || auxParam > 200)
        return true;
    const int id = LookupParamId(auxParam);
    return id >= 0 && id < ParamIdCount;
}

ParamDef& ParamDefAt(int id, int subRange)
{
    // An out-of-range pair raises a subscript error instead of indexing past the grid; the
    // reference returned is writable, and the call allocates the grid if none exists yet.
    if (!inParamTable(id, subRange))
        vb::raise(vb::ErrSubscript, QStringLiteral("ParamDefTable"),
                  QStringLiteral("No parameter definition for identifier %1, sub-range %2.").arg(id).arg(subRange));
    return paramDefs()[size_t(id) + size_t(ParamIdCount) * size_t(subRange)];
}

QString& ParamDefModel()
{
    return vb::programWide<ParamDefs>().model;
}

void LoadParamDefTable()
{
    const QString plcType = core::settings().PlcType;
    // The read goes into a copy of the current grid that replaces it only if readParamDefs
    // returns; on a raise the grid and ParamDefModel stay as they were. Slots the new table does
    // not define keep the copied values.
    auto loaded = std::make_unique<ParamDefGrid>(paramDefs());
    readParamDefs(plcType, *loaded);
    vb::programWide<ParamDefs>().grid = std::move(loaded);
    ParamDefModel() = plcType;
}

IndexedVarTable::IndexedVarTable(std::vector<VarTableEntry>& table)
    : table_(table)
{
    // rising_ runs parallel to the table; the placeholder's flag stays false.
    rising_.resize(table_.size(), false);
    for (size_t i = 1; i < table_.size(); ++i) {
        // Addresses are matched exactly as stored, and the first entry with an address is the one
        // find returns.
        if (!first_.contains(table_[i].Indirizzo))
            first_.insert(table_[i].Indirizzo, int(i));
        const std::vector<int32_t>& p = table_[i].Posizioni;
        // True when Posizioni strictly increases: adjacent_find with greater_equal finds the first
        // pair that does not, and an empty or one-item list counts as rising.
        rising_[i] = std::adjacent_find(p.begin(), p.end(), std::greater_equal<int32_t>()) == p.end();
    }
}

int IndexedVarTable::find(const QString& address) const
{
    // 0, the placeholder's index, when the address is absent.
    return first_.value(address, 0);
}

// Works on a copy and leaves the entry passed in unchanged; a position already listed is not added
// twice.
VarTableEntry AddVarPosition(const VarTableEntry& entry, int32_t position)
{
    VarTableEntry out = entry;
    if (std::find(out.Posizioni.begin(), out.Posizioni.end(), position) == out.Posizioni.end())
        out.Posizioni.push_back(position);
    return out;
}

VarTableEntry NewVarEntry(const QString& name, const QString& address, const QString& description, int32_t number,
                          int32_t position)
{
    VarTableEntry e;
    e.Nome = name;
    e.Indirizzo = address;
    e.Descrizione = description;
    e.Numero = number;
    e.Posizioni.push_back(position);
    return e;
}

int AddVarUse(IndexedVarTable& indexed, const QString& address, int32_t number, int32_t position)
{
    std::vector<VarTableEntry>& table = indexed.table_;
    // An existing address adds only its position and returns 0, meaning no new entry.
    if (const int i = indexed.find(address)) {
        std::vector<int32_t>& positions = table[size_t(i)].Posizioni;
        // A sheet walk meets positions in rising order: the list stays rising and a repeated
        // position can only be its last.
        if (indexed.rising_[size_t(i)] && (positions.empty() || positions.back() < position)) {
            positions.push_back(position);
        } else if (std::find(positions.begin(), positions.end(), position) == positions.end()) {
            positions.push_back(position);
            // The list may now be out of order, so later calls on this entry search before they
            // append.
            indexed.rising_[size_t(i)] = false;
        }
        return 0;
    }
    // A table emptied by its owner gets its placeholder back, so new entries still start at index
    // 1.
    if (table.empty()) {
        table.emplace_back();
        indexed.rising_.assign(1, false);
    }
    // The size counts the placeholder, so with MaxVarEntries entries present the next new address
    // raises before anything is added.
    if (int(table.size()) > MaxVarEntries)
        vb::raise(vb::ErrOverflow, QStringLiteral("AddVarUse"),
                  QStringLiteral("The variable table is full: it holds at most %1 addresses.").arg(MaxVarEntries));
    table.push_back(NewVarEntry(QString(), address, QString(), number, position));
    indexed.rising_.push_back(true);
    // The new entry's index, never 0, is what RebuildVarTable uses to copy an old name in.
    const int index = int(table.size()) - 1;
    indexed.first_.insert(address, index);
    return index;
}

void RebuildVarTable()
{
    core::Sheet& s = core::sheet();
    const QString plcType = core::settings().PlcType;

    // Everything that may fail comes first and changes nothing outside this function.
    std::unique_ptr<ParamDefGrid> loaded;
    // The definitions are read again only when the controller type changed since the last read.
    if (ParamDefModel() != plcType) {
        loaded = std::make_unique<ParamDefGrid>(paramDefs());
        readParamDefs(plcType, *loaded);
    }
    const ParamDefGrid& defs = loaded ? *loaded : paramDefs();

    const std::vector<VarTableEntry>& old = VarTable();
    // Keys are trimmed like the addresses walkSheet reports; of duplicate old addresses, the last
    // one's name is kept.
    QHash<QString, int> oldByAddress; // the last old entry of each address, as the merge finds it
    for (size_t i = 1; i < old.size(); ++i)
        oldByAddress.insert(vb::trimBlanks(old[i].Indirizzo), int(i));

    // The new table is built apart from VarTable, so a raise during the walk, such as a full
    // table, leaves the old table in place.
    std::vector<VarTableEntry> table(1);
    IndexedVarTable indexed(table);
    walkSheet(s, defs, false, [&](const QString& address, int32_t number, int32_t position) {
        // Only a new entry, with an index above 0, takes the old name and description; later uses
        // of the same address only add positions.
        const int added = AddVarUse(indexed, address, number, position);
        if (added == 0)
            return;
        const auto kept = oldByAddress.constFind(address);
        if (kept != oldByAddress.constEnd()) {
            table[size_t(added)].Nome = old[size_t(*kept)].Nome;
            table[size_t(added)].Descrizione = old[size_t(*kept)].Descrizione;
        }
    });

    // Nothing fails from here on.
    if (loaded) {
        // The grid read above is committed only now, after every step that can raise.
        vb::programWide<ParamDefs>().grid = std::move(loaded);
        ParamDefModel() = plcType;
    }
    // This walk reports nothing and only writes the slot texts, now with the committed
    // definitions.
    walkSheet(s, paramDefs(), true, [](const QString&, int32_t, int32_t) {});
    // Names are written over the address texts the walk just left, so this step must follow it.
    writeNamesBack(s, paramDefs(), table);
    VarTable() = std::move(table);
}

VarRow TrimmedRowOf(const VarTableEntry& e)
{
    return {vb::trimBlanks(e.Nome), vb::trimBlanks(e.Indirizzo), vb::trimBlanks(e.Descrizione), QString::number(e.Numero)};
}

void ApplyRowNames(std::vector<VarTableEntry>& table, const std::vector<VarRow>& rows)
{
    // Every entry index per stored address, so a row updates each entry that shares its address.
    QHash<QString, QList<int>> byAddress;
    for (size_t i = 1; i < table.size(); ++i)
        byAddress[table[i].Indirizzo].append(int(i));
    for (const VarRow& row : rows) {
        // The row's address is trimmed but the table's keys are not; a row with no matching entry
        // is ignored, and a later row with the same address overrides an earlier one.
        const auto entries = byAddress.constFind(vb::trimBlanks(row.Indirizzo));
        if (entries == byAddress.constEnd())
            continue;
        const QString name = vb::trimBlanks(row.Nome);
        const QString description = vb::trimBlanks(row.Descrizione);
        for (const int i : *entries) {
            table[size_t(i)].Nome = name;
            table[size_t(i)].Descrizione = description;
        }
    }
}

const QStringList& FilterKeys()
{
    // ALL comes first; RowsForKey and ShownUnderKey show every row under it.
    static const QStringList keys = {
        QStringLiteral("ALL"), QStringLiteral("I"),   QStringLiteral("Q"),   QStringLiteral("M"),      QStringLiteral("B"),
        QStringLiteral("T"),   QStringLiteral("C"),   QStringLiteral("V"),   QStringLiteral("SM"),     QStringLiteral("COM"),
        QStringLiteral("PID"), QStringLiteral("EEPROM"), QStringLiteral("SPEC"),
    };
    return keys;
}

bool ShownUnderKey(const QString& address, const QString& key)
{
    if (key == QLatin1String("ALL"))
        return true;
    // An address that starts with the key is shown under it unless it starts with BLINK, TR or
    // COM, which show there only under COM: "TR5" is not shown under T.
    if (address.startsWith(key)) {
        const bool reserved = address.startsWith(QLatin1String("BLINK")) || address.startsWith(QLatin1String("TR"))
            || address.startsWith(QLatin1String("COM"));
        return !reserved || key == QLatin1String("COM");
    }
    // The class of an address that does not begin with the key: the first that holds.
    static const struct {
        const char* part;
        const char* orPart;
        const char* keyOfClass;
    } classes[] = {
        {"AQ", nullptr, "Q"},     {"AI", "IQ", "I"},         {"PVW", nullptr, "C"},       {"PTW", nullptr, "T"},
        {"PID", nullptr, "PID"}, {"EEPROM", nullptr, "EEPROM"}, {"DISP", "TR", "SPEC"},
    };
    // "AQ3" shows under Q through the AQ class, and "TR5", kept from T above, lands in SPEC
    // through its TR part.
    for (const auto& c : classes) {
        if (address.contains(QLatin1String(c.part)) || (c.orPart && address.contains(QLatin1String(c.orPart))))
            return key == QLatin1String(c.keyOfClass);
    }
    // An address that matches no class shows only under ALL.
    return false;
}

std::vector<VarRow> RowsForKey(const std::vector<VarTableEntry>& table, const QString& key)
{
    std::vector<VarRow> rows;
    const bool all = key == QLatin1String("ALL");
    for (size_t i = 1; i < table.size(); ++i) {
        const VarTableEntry& e = table[i];
        // Under ALL the texts are trimmed; under any other key they are kept as stored.
        if (all)
            rows.push_back(TrimmedRowOf(e));
        else if (ShownUnderKey(e.Indirizzo, key))
            rows.push_back({e.Nome, e.Indirizzo, e.Descrizione, QString::number(e.Numero)});
    }
    SortDisplayRows(rows);
    return rows;
}

namespace {
// The letters of an address before its number: up to the first digit after the first character.
QStringView areaPart(const QString& text)
{
    // The scan starts at index 1, so a leading digit belongs to the area: "MW12" gives "MW", "T5"
    // gives "T", and a text with no later digit is its own area.
    for (qsizetype i = 1; i < text.size(); ++i)
        if (text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9'))
            return QStringView(text).left(i);
    return QStringView(text);
}
} // namespace

bool SameArea(const QString& a, const QString& b)
{
    // "M12" and "M3" share the area M; "M12" and "MW3" do not.
    return a.left(1) == b.left(1) && areaPart(a) == areaPart(b);
}

std::vector<std::pair<int, int>> AreaRuns(const QStringList& addresses)
{
    std::vector<std::pair<int, int>> runs;
    const int n = int(addresses.size());
    // A run grows while neighbours share an area; runs are inclusive and only those of two or more
    // rows are kept. For I1, I2, M5, Q1, Q2, Q3 the runs are (0, 1) and (3, 5).
    for (int first = 0; first < n;) {
        int last = first;
        while (last + 1 < n && SameArea(addresses[last], addresses[last + 1]))
            ++last;
        if (last > first)
            runs.emplace_back(first, last);
        first = last + 1;
    }
    return runs;
}

void SortDisplayRows(std::vector<VarRow>& rows)
{
    // Only the first row is checked: a list that starts with a row without address keeps its
    // order.
    if (rows.empty() || rows.front().Indirizzo.isEmpty())
        return;
    // Each text made a key once, then the rows ordered by their keys.
    const auto sortBy = [&rows](grid::SortOrder order, auto field, int first, int last) {
        std::vector<std::pair<grid::OrderKey, VarRow>> keyed;
        keyed.reserve(size_t(last - first + 1));
        // Each row is moved in beside its key and moved back after sorting, so every text is made
        // a key once rather than at each comparison.
        for (int i = first; i <= last; ++i)
            keyed.emplace_back(grid::OrderKey(order, rows[size_t(i)].*field), std::move(rows[size_t(i)]));
        // The stable sort keeps the current order among equal keys, so rows that tie on Numero
        // keep their address order.
        std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (int i = first; i <= last; ++i)
            rows[size_t(i)] = std::move(keyed[size_t(i - first)].second);
    };
    // First the whole list by address, then each run of neighbouring rows of one area by its
    // Numero text.
    sortBy(grid::flexSortGenericAscending, &VarRow::Indirizzo, 0, int(rows.size()) - 1);
    QStringList addresses;
    addresses.reserve(qsizetype(rows.size()));
    for (const VarRow& r : rows)
        addresses.append(r.Indirizzo);
    for (const auto& [first, last] : AreaRuns(addresses))
        sortBy(grid::flexSortNumericAscending, &VarRow::Numero, first, last);
}

} // namespace Modulo_SchedaVar
