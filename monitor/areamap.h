#pragma once
// The two maps that turn an operand of the sheet into a controller register: the memory areas of
// the model's user-data database (table TabContattiBit), for operands given as a sub-range and a
// number, and the base registers of the bit areas and node words of each model, for flags named
// by their letters (I17, M5) and for rung nodes.
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace dao {
class Database;
}

namespace monitor {

// Registers a Modbus request can name.
constexpr int32_t LastRegister = 65535;
// Sub-ranges the sheet can store for a parameter slot.
constexpr int32_t LastParamArea = 100;

// Indexed by ParamArea from 0; an index no row names holds 0 everywhere and HasRow false.
struct AreaMapping {
    std::vector<int32_t> MBstart{0};
    std::vector<int32_t> IndPrimaWord{0};
    std::vector<int32_t> NumWordRead{0};
    std::vector<bool> HasRow{false};

    int32_t size() const { return static_cast<int32_t>(MBstart.size()); }
    // The register of operand `number` of area `area` (not 0); none for an area outside the map
    // or without a row, or a register outside 0..65535.
    std::optional<int32_t> registerOf(int32_t area, int32_t number) const;
    // One value takes two registers: NumWordRead is not 1 (an index without a row reads as two,
    // as its 0 says).
    bool twoWords(int32_t area) const;
};

// The rows of TabContattiBit in any order; the map only grows. A missing or empty table, or a
// ParamArea outside 0..100, raises an error that says so and gives no map.
AreaMapping readAreaMap(dao::Database& db);

// Holding register of word 0 of each area; none where the model sets no base.
struct AreaBases {
    std::optional<int32_t> IBase, QBase, BBase, TBase, CBase, MBase, ALBase, POSBase, TunePOSBase, NodeBase;
};

// The bases of a model by its exact folder name; a model outside the table has none.
AreaBases basesOf(const QString& plcType);

} // namespace monitor
