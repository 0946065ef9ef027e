#pragma once
// The variable table: one entry per memory address the ladder program uses, with the name and
// description the user gave it and the cells where it is used; and the parameter definitions of
// the controller type, which say how a parameter slot is written as an address.
#include <QString>
#include <array>
#include <cstdint>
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

// Records one use of an address: a new entry (its index returned) or one more position of the
// existing entry with that address text (0 returned).
int AddVarUse(std::vector<VarTableEntry>& table, const QString& address, int32_t number, int32_t position);
VarTableEntry AddVarPosition(const VarTableEntry& entry, int32_t position);
VarTableEntry NewVarEntry(const QString& name, const QString& address, const QString& description, int32_t number,
                          int32_t position);

} // namespace Modulo_SchedaVar
