#pragma once
// The variable table: one entry per memory address the ladder program uses, with the name and
// description the user gave it and the cells where it is used; the parameter definitions of
// the controller type, which say how a parameter slot is written as an address; the rebuild of
// the table from the sheet; and the filter and display order of the variable window, which the
// print job shares.
#include <QHash>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

struct VarTableEntry {
    QString Nome;        // symbolic name, "" when none
    QString Indirizzo;   // address text, the key of the entry (exact comparison)
    int32_t Numero = 0;  // orders the entries of one area; not kept in project files
    QString Descrizione;
    // Use positions ((row - 1) * 18 + column), each once, in the order first met.
    std::vector<int32_t> Posizioni;

    bool operator==(const VarTableEntry&) const = default;
};

struct ParamDef {
    QString SepSinistro;
    QString SiglaAreaMemoria;
    QString SepDestro;
    QString Sigla;
    bool MinMaxOn = false;
};

namespace Modulo_SchedaVar {

// Entry indexes are signed 16-bit numbers; index 0 always exists and holds nothing.
constexpr int MaxVarEntries = 32767;

// Parameter identifiers 0..60 by sub-ranges 0..100.
constexpr int ParamIdCount = 61;
constexpr int SubRangeCount = 101;

std::vector<VarTableEntry>& VarTable();

// Back to entry 0 alone.
void ResetVarTable();

// The identifier a slot is looked up by: the stored identifier, less 100 when it is above 100
// (a sub-range that carries no value).
int LookupParamId(int16_t auxParam);

// Whether a slot's stored identifier can be looked up: an empty slot (negative), a slot the
// rebuild passes over (above 200), or one whose lookup identifier lies in the table.
bool IsKnownParamSlot(int16_t auxParam);

// The table of parameter definitions, position (identifier, sub-range); all empty at start.
ParamDef& ParamDefAt(int id, int subRange);
// The controller type the definitions were last loaded for ("" at start).
QString& ParamDefModel();

// Reads the parameter definitions of PlcType from the model database (table PLC_Supportati,
// then the parameter table its row names) and sets ParamDefModel. Positions the table does not
// define keep what they held; rows outside the table are skipped and logged. A type missing
// from the catalogue, a parameter table that cannot be read or has no rows raise an error and
// change nothing.
void LoadParamDefTable();

// A table with its entries found by address text, so that recording the uses of a large sheet
// costs no search through the table.
class IndexedVarTable {
public:
    explicit IndexedVarTable(std::vector<VarTableEntry>& table);
    std::vector<VarTableEntry>& entries() { return table_; }
    // The first entry from 1 on with exactly this address text; 0 when none.
    int find(const QString& address) const;

private:
    friend int AddVarUse(IndexedVarTable&, const QString&, int32_t, int32_t);
    std::vector<VarTableEntry>& table_;
    QHash<QString, int> first_;
    // Per entry: its positions rise, so a new position is either the last one or new.
    std::vector<bool> rising_;
};

// Records one use of an address: a new entry (its index returned) or one more position of the
// existing entry with that address text (0 returned). A full table raises error 6.
int AddVarUse(IndexedVarTable& table, const QString& address, int32_t number, int32_t position);
VarTableEntry AddVarPosition(const VarTableEntry& entry, int32_t position);
VarTableEntry NewVarEntry(const QString& name, const QString& address, const QString& description, int32_t number,
                          int32_t position);

// The rebuild of the variable table from the sheet: the addresses of every cell operand and
// parameter slot, the names and descriptions the old table gave them, the parameter slots'
// display texts and the symbolic names written back into the sheet's display arrays. The new
// table, texts and parameter definitions are built aside and replace the old ones only when
// all of it succeeded: an error (the definitions cannot be read, the table is full) reaches
// the caller with everything as it was.
void RebuildVarTable();

// One row of the variable window's grid: name, address, description and number as shown.
struct VarRow {
    QString Nome;
    QString Indirizzo;
    QString Descrizione;
    QString Numero;

    bool operator==(const VarRow&) const = default;
};

// The row of an entry, its texts without surrounding blanks (the rebuild's rows).
VarRow TrimmedRowOf(const VarTableEntry& entry);

// Names and descriptions of the rows into the table: every entry whose address text equals a
// row's address (without its blanks) takes the row's name and description without theirs.
void ApplyRowNames(std::vector<VarTableEntry>& table, const std::vector<VarRow>& rows);

// The variable window's filter keys in toolbar order ("ALL" first); the print job's table keys.
const QStringList& FilterKeys();

// Whether the filter of a key shows an address. "ALL" shows every address.
bool ShownUnderKey(const QString& address, const QString& key);

// The rows a key shows, in display order: every entry for "ALL", else the entries the key
// shows, texts as stored.
std::vector<VarRow> RowsForKey(const std::vector<VarTableEntry>& table, const QString& key);

// Two addresses of one memory area: the same first character and the same letters before the
// first digit after it (the whole text when no digit follows the first character).
bool SameArea(const QString& a, const QString& b);

// Runs of two or more consecutive addresses of one area, as (first, last) indexes.
std::vector<std::pair<int, int>> AreaRuns(const QStringList& addresses);

// The display order: by address in the grid's generic order, then each run of one area by
// number. Rows whose first address is empty stay as they are.
void SortDisplayRows(std::vector<VarRow>& rows);

} // namespace Modulo_SchedaVar
