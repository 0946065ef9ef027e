/*
 * Builds the two register maps from their sources. readAreaMap walks the rows of TabContattiBit
 * into four parallel vectors indexed by ParamArea, and basesOf picks a fixed set of bases by model
 * name. AreaMapping then answers registerOf and twoWords for any area number, checking it against
 * the vectors' length and the row flag itself, so callers need no bounds checks of their own.
 */
#include "monitor/areamap.h"

#include "platform/dao/dao.h"
#include "platform/vb/err.h"

#include <QStringList>
#include <initializer_list>
#include <memory>

namespace monitor {

namespace {
// Named as the source of each error raised here.
const char* const kSource = "FormDebug.SetPLC";

bool inArea(int32_t area, int32_t size)
{
    return area >= 0 && area < size;
}
} // namespace

std::optional<int32_t> AreaMapping::registerOf(int32_t area, int32_t number) const
{
    if (!inArea(area, size()) || !HasRow[static_cast<size_t>(area)])
        return std::nullopt;
    // Worked in 64 bits so that large stored values cannot overflow before the range check.
    // Example: MBstart 1000, IndPrimaWord 1 and number 5 give register 1000 + 5 - 1 = 1004.
    const int64_t reg = int64_t{MBstart[static_cast<size_t>(area)]} + number - IndPrimaWord[static_cast<size_t>(area)];
    if (reg < 0 || reg > LastRegister)
        return std::nullopt;
    return static_cast<int32_t>(reg);
}

bool AreaMapping::twoWords(int32_t area) const
{
    // An area outside the map reads as two words, the same as an index without a row.
    if (!inArea(area, size()))
        return true;
    return NumWordRead[static_cast<size_t>(area)] != 1;
}

AreaMapping readAreaMap(dao::Database& db)
{
    const QString table = QStringLiteral("TabContattiBit");
    if (!db.TableExists(table))
        vb::raise(dao::ErrTableNotFound, kSource, QStringLiteral("%1 has no table %2.").arg(db.Name(), table));
    std::unique_ptr<dao::Recordset> rs = db.OpenTable(table);
    AreaMapping map;
    int rows = 0;
    for (; !rs->EOF(); rs->MoveNext()) {
        bool ok = false;
        const int32_t area = rs->Field(QStringLiteral("ParamArea")).toInt(&ok);
        // The read stops at the first bad area; the message quotes the field as stored, so a value
        // that is not a number shows as written.
        if (!ok || area < 0 || area > LastParamArea)
            vb::raise(vb::ErrInvalidCall, kSource,
                      QStringLiteral("Table %1 of %2 has the area number %3; areas run from 0 to %4.")
                          .arg(table, db.Name(), rs->Field(QStringLiteral("ParamArea")).toString())
                          .arg(LastParamArea));
        // Rows may come in any order: an area below the highest so far keeps the map's length.
        const size_t need = static_cast<size_t>(area) + 1;
        // All four vectors grow together and keep one length. Example: rows for areas 5 and then 2
        // leave a size of 6, and row 2 fills a slot the first row already made.
        if (map.MBstart.size() < need) {
            map.MBstart.resize(need, 0);
            map.IndPrimaWord.resize(need, 0);
            map.NumWordRead.resize(need, 0);
            map.HasRow.resize(need, false);
        }
        const size_t a = static_cast<size_t>(area);
        map.MBstart[a] = rs->Field(QStringLiteral("MBstart")).toInt();
        map.IndPrimaWord[a] = rs->Field(QStringLiteral("IndPrimaWord")).toInt();
        map.NumWordRead[a] = rs->Field(QStringLiteral("NumWordRead")).toInt();
        // A later row for the same area overwrites the values of the earlier one.
        map.HasRow[a] = true;
        ++rows;
    }
    // Rows are counted rather than judged by the map's size, because the map starts one entry long
    // and its size cannot show an empty table.
    if (rows == 0)
        vb::raise(vb::ErrNoCurrentRecord, kSource, QStringLiteral("Table %1 of %2 has no rows.").arg(table, db.Name()));
    return map;
}

AreaBases basesOf(const QString& plcType)
{
    // True when the model name equals one of the listed names exactly, with case.
    const auto in = [&plcType](std::initializer_list<const char*> models) {
        for (const char* m : models)
            if (plcType == QLatin1String(m))
                return true;
        return false;
    };
    AreaBases b;
    if (in({"KR470A", "KR470Ax1", "KR470AUC", "RCQ900", "JB700", "QKR303"})) {
        // The values follow the order of AreaBases, from IBase to NodeBase, with ALBase left
        // empty.
        b = {100, 110, 120, 130, 140, 170, std::nullopt, 150, 160, 500};
        // Within each family, listed models then adjust the defaults: some drop both position
        // bases, and one sets an ALBase.
        if (in({"JB700", "QKR303"}))
            b.POSBase = b.TunePOSBase = std::nullopt;
        if (plcType == QLatin1String("RCQ900"))
            b.ALBase = 165;
    } else if (in({"KR480x1", "KR480x2", "KR310", "MT640", "MT560"})) {
        b = {100, 150, 200, 300, 350, 250, std::nullopt, 90, 95, 500};
        if (in({"MT640", "MT560"}))
            b.POSBase = b.TunePOSBase = std::nullopt;
    }
    // A model in neither family comes back with every base empty.
    return b;
}

} // namespace monitor
