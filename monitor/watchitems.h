#pragma once
// The watch items of the drawn page (each stands for one thing to read and lists every cell that
// shows it) and the register groups of the poll plan. Cells are numbered sheet row × 18 + column;
// lists run from index 0 in order of first appearance.
#include <QString>
#include <cstdint>
#include <vector>

namespace monitor {

using CellList = std::vector<int32_t>;

struct NodeItem {
    CellList Cells;
    int16_t Node = 0;
};

// A contact that tests one bit of a word.
struct BitContactItem {
    CellList Cells;
    int32_t Area = 0; // 0: Number is a constant
    int32_t Number = 0;
    int32_t Bit = 0;
    int32_t ConstantValue = 0;
};

// A comparison contact. A register of -1 stands for a constant operand, whose CurrentValue the
// plan presets.
struct IfItem {
    int32_t Area1 = 0;
    int32_t Value1 = 0;
    int32_t Register1 = -1;
    int32_t Area2 = 0;
    int32_t Value2 = 0;
    int32_t Register2 = -1;
    int32_t CompareType = 0;
    CellList Cells;
    int32_t CurrentValue1 = 0;
    int32_t CurrentValue2 = 0;
    // Both operands have a register or are constants; an item the maps cannot place is neither
    // read nor shown.
    bool InPlan = false;
};

// A "FM" or "MOV" coil.
struct BlockItem {
    int32_t Area = 0;
    int32_t Number = 0;
    int32_t Register = -1;
    CellList Cells;
    int32_t CurrentValue = 0;
    bool InPlan = false;
};

// One read of the plan and the items (indexes into their list) it serves. Negative registers
// are constants: never read.
struct RegisterGroup {
    int32_t Register = 0;
    bool TwoWords = false;
    std::vector<int32_t> Items;
};

} // namespace monitor
