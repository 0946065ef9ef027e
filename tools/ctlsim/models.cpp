/*
 * Holds the table of known controller models, each with its catalogue identifier, name, command
 * register and clock base (-1 for none), built once on first use, and looks models up in it by
 * identifier or by case-insensitive name; an identifier missing from the table becomes a model
 * carrying only that number and its decimal name.
 */
#include "tools/ctlsim/models.h"

#include "core/plc_ids.h"

namespace ctlsim {

const std::vector<ModelInfo>& knownModels()
{
    static const std::vector<ModelInfo> models = {
        {plc_ids::KR470A, QStringLiteral("KR470A"), 2000, 2075},
        {plc_ids::KR470Ax1, QStringLiteral("KR470Ax1"), 2000, 2075},
        {plc_ids::KR480x1, QStringLiteral("KR480x1"), 1000, 1009},
        {plc_ids::KR480x2, QStringLiteral("KR480x2"), 1000, 1009},
        {plc_ids::KR310, QStringLiteral("KR310"), 1000, 1009},
        {plc_ids::JB700, QStringLiteral("JB700"), 2000, -1},
        {plc_ids::QKR303, QStringLiteral("QKR303"), 2000, 2075},
        {plc_ids::RCQ900, QStringLiteral("RCQ900"), 2000, 2075},
        {plc_ids::MT640, QStringLiteral("MT640"), 1000, 1030},
        {plc_ids::MT560, QStringLiteral("MT560"), 1000, 1030},
        {plc_ids::KR470AUC, QStringLiteral("KR470AUC"), 2000, 2075},
        {plc_ids::ZELTON, QStringLiteral("ZELTON"), -1, -1},
    };
    return models;
}

// Identifiers of 0 or less never match, so such an entry is found only by name.
const ModelInfo* findModel(int id)
{
    if (id <= 0)
        return nullptr;
    for (const ModelInfo& m : knownModels())
        if (m.id == id)
            return &m;
    return nullptr;
}

const ModelInfo* findModel(const QString& name)
{
    for (const ModelInfo& m : knownModels())
        if (m.name.compare(name, Qt::CaseInsensitive) == 0)
            return &m;
    return nullptr;
}

ModelInfo genericModel(int id)
{
    ModelInfo m;
    m.id = id;
    m.name = QString::number(id);
    return m;
}

} // namespace ctlsim
