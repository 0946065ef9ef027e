#pragma once
// Controller model identifiers (field IDPLC of the model catalogue, register 0 of a running
// controller, the identifier byte of an exported program file). The catalogue rows, the
// downloader's device table and the controller simulator all take them from here; a new model
// needs an identifier that none of these uses, below 0x8000 (bit 15 marks the boot software) and
// below 256 (the exported file keeps it in one byte).
#include <array>
#include <cstdint>
#include <string_view>

namespace plc_ids {

constexpr int16_t KR470A = 2;
constexpr int16_t KR470Ax1 = 3;
constexpr int16_t KR470AUC = 4;
constexpr int16_t KR480x1 = 5;
constexpr int16_t KR480x2 = 6;
constexpr int16_t KR310 = 7;
constexpr int16_t JB700 = 10;
constexpr int16_t QKR303 = 11;
constexpr int16_t RCQ900 = 20;
constexpr int16_t MT640 = 40;
constexpr int16_t MT560 = 41;
constexpr int16_t ZELTON = 50;

struct Model {
    std::string_view folder; // NomeDIRPlc, the model folder name
    int16_t id;
};

// Every model of the catalogue, in catalogue order.
constexpr std::array<Model, 12> kModels{{
    {"KR470A", KR470A},
    {"KR470Ax1", KR470Ax1},
    {"KR470AUC", KR470AUC},
    {"RCQ900", RCQ900},
    {"QKR303", QKR303},
    {"JB700", JB700},
    {"KR480x1", KR480x1},
    {"KR480x2", KR480x2},
    {"KR310", KR310},
    {"MT640", MT640},
    {"MT560", MT560},
    {"ZELTON", ZELTON},
}};

// The identifier of a model folder name; 0 when no model has that name (exact comparison).
constexpr int16_t idOf(std::string_view folder)
{
    for (const Model& m : kModels)
        if (m.folder == folder)
            return m.id;
    return 0;
}

// The model folder name of an identifier; empty when no model has it.
constexpr std::string_view folderOf(int16_t id)
{
    for (const Model& m : kModels)
        if (m.id == id)
            return m.folder;
    return {};
}

} // namespace plc_ids
