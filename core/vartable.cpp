#include "core/vartable.h"

#include "platform/vb/err.h"
#include "platform/vb/programstate.h"

#include <algorithm>
#include <memory>

namespace Modulo_SchedaVar {
namespace {
using ParamDefGrid = std::array<ParamDef, size_t(ParamIdCount) * SubRangeCount>;
// The parameter definitions and the model they were read for.
struct ParamDefs {
    std::unique_ptr<ParamDefGrid> grid;
    QString model;
};
ParamDefGrid& paramDefs()
{
    ParamDefs& defs = vb::programWide<ParamDefs>();
    if (!defs.grid)
        defs.grid = std::make_unique<ParamDefGrid>();
    return *defs.grid;
}
} // namespace

struct VarTableHolder {
    std::vector<VarTableEntry> table = std::vector<VarTableEntry>(1);
};

std::vector<VarTableEntry>& VarTable()
{
    return vb::programWide<VarTableHolder>().table;
}

void ResetVarTable()
{
    VarTable().assign(1, VarTableEntry{});
}

int LookupParamId(int16_t auxParam)
{
    return auxParam > 100 ? auxParam - 100 : auxParam;
}

bool IsKnownParamSlot(int16_t auxParam)
{
    if (auxParam < 0 || auxParam > 200)
        return true;
    const int id = LookupParamId(auxParam);
    return id >= 0 && id < ParamIdCount;
}

ParamDef& ParamDefAt(int id, int subRange)
{
    if (id < 0 || id >= ParamIdCount || subRange < 0 || subRange >= SubRangeCount)
        vb::raise(vb::ErrSubscript, QStringLiteral("ParamDefTable"),
                  QStringLiteral("No parameter definition for identifier %1, sub-range %2.").arg(id).arg(subRange));
    return paramDefs()[size_t(id) + size_t(ParamIdCount) * size_t(subRange)];
}

QString& ParamDefModel()
{
    return vb::programWide<ParamDefs>().model;
}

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

int AddVarUse(std::vector<VarTableEntry>& table, const QString& address, int32_t number, int32_t position)
{
    for (size_t i = 1; i < table.size(); ++i) {
        if (table[i].Indirizzo == address) {
            table[i] = AddVarPosition(table[i], position);
            return 0;
        }
    }
    if (table.empty())
        table.emplace_back();
    if (int(table.size()) > MaxVarEntries)
        vb::raise(vb::ErrOverflow, QStringLiteral("AddVarUse"), QStringLiteral("The variable table is full."));
    table.push_back(NewVarEntry(QString(), address, QString(), number, position));
    return int(table.size()) - 1;
}

} // namespace Modulo_SchedaVar
