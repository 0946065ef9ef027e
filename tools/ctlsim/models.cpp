#include "tools/ctlsim/models.h"

#include "core/plc_ids.h"

namespace ctlsim {
namespace {

std::vector<int> range(int first, int last)
{
    std::vector<int> v;
    for (int r = first; r <= last; ++r)
        v.push_back(r);
    return v;
}

std::vector<int> join(std::vector<int> a, const std::vector<int>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

} // namespace

const std::vector<ModelInfo>& knownModels()
{
    static const std::vector<ModelInfo> models = {
        {plc_ids::KR470A, QStringLiteral("KR470A"), 2000, 2075, join(range(245, 248), {258})},
        {plc_ids::KR470Ax1, QStringLiteral("KR470Ax1"), 2000, 2075, join(range(245, 248), {258})},
        {plc_ids::KR480x1, QStringLiteral("KR480x1"), 1000, 1009, join(join(range(1985, 1990), range(10085, 10090)), {10058})},
        {plc_ids::KR480x2, QStringLiteral("KR480x2"), 1000, 1009, join(join(range(1985, 1990), range(10085, 10090)), {10058})},
        {plc_ids::KR310, QStringLiteral("KR310"), 1000, 1009, range(10020, 10021)},
        {plc_ids::JB700, QStringLiteral("JB700"), 2000, -1, {}},
        {plc_ids::QKR303, QStringLiteral("QKR303"), 2000, 2075, join(range(265, 270), {10058})},
        {plc_ids::RCQ900, QStringLiteral("RCQ900"), 2000, 2075, range(353, 356)},
        {plc_ids::MT640, QStringLiteral("MT640"), 1000, 1030, range(1985, 1990)},
        {plc_ids::MT560, QStringLiteral("MT560"), 1000, 1030, range(1985, 1990)},
        {plc_ids::KR470AUC, QStringLiteral("KR470AUC"), 2000, 2075, join(range(245, 248), {258})},
        {plc_ids::ZELTON, QStringLiteral("ZELTON"), -1, -1, {}},
    };
    return models;
}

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
