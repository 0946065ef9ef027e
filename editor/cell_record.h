#pragma once
// One sheet cell across the twelve cell arrays, the four parameter slots and the node number
// included: what the undo ring, the clipboards and the row moves copy.
#include "core/sheet.h"
#include "platform/vb/fixedstring.h"

#include <QString>
#include <array>
#include <cstdint>

namespace editor {

struct CellRecord {
    int16_t kind = 0;
    vb::FixedString<16> code;
    int16_t type = 0;
    int16_t number = 0;
    vb::FixedString<64> comment;
    vb::FixedString<64> parameters;
    QString name;
    std::array<int32_t, core::ParamSlots> value{};
    std::array<int16_t, core::ParamSlots> valueType{};
    std::array<int16_t, core::ParamSlots> aux{};
    std::array<QString, core::ParamSlots> paramName;
    int16_t node = 0;

    static CellRecord read(int32_t row, int col);
    // Every array, the node number too.
    void write(int32_t row, int col) const;
    // Every array but the node number, which stays the target's.
    void writeKeepingNode(int32_t row, int col) const;
    bool operator==(const CellRecord&) const = default;
};

} // namespace editor
