#pragma once
// Palette reduction of the operator panels' pictures: a BMP of up to 320 × 240 pixels with 4, 8
// or 24 bits per pixel becomes an uncompressed 8-bit BMP whose colour table is the controller
// palette (FileInc/Palette.bmp) and whose pixels index it. Colours meet through a cube of the
// panel's channel levels; everything works on the file's bytes, without windows.
#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>

namespace Mod_Bitmap {

// The panel's channel levels, ascending.
inline constexpr std::array<uint8_t, 7> BlueLevels{0, 64, 128, 164, 192, 240, 255};
inline constexpr std::array<uint8_t, 12> GreenLevels{0, 32, 64, 96, 128, 160, 192, 202, 220, 224, 251, 255};
inline constexpr std::array<uint8_t, 10> RedLevels{0, 32, 64, 96, 128, 160, 166, 192, 224, 255};
inline constexpr int BlueCount = 7, GreenCount = 12, RedCount = 10;

enum Channel { Blue = 0, Green = 1, Red = 2 };

// 256 entries of blue, green, red, reserved: a BMP colour table.
using Palette = std::array<uint8_t, 1024>;
// Palette index per cell (blue level, green level, red level); 0 is an empty cell.
using ColourCube = std::array<uint8_t, BlueCount * GreenCount * RedCount>;
// Bitmap palette index to controller palette index.
using PaletteMap = std::array<uint8_t, 256>;

constexpr int cubeIndex(int blue, int green, int red) { return (blue * GreenCount + green) * RedCount + red; }

struct Cell {
    int blue = 0, green = 0, red = 0;
    bool operator==(const Cell&) const = default;
};

// Module state: rebuilt each time the converter window loads, kept until the program ends.
struct BitmapState {
    // Component value to level value, per channel (Blue, Green, Red).
    std::array<std::array<uint8_t, 256>, 3> LevelQuantizer{};
    Palette ControllerPalette{};
    ColourCube ControllerCube{};
    bool PaletteLoaded = false;
};
BitmapState& state();

// FileInc/Palette.bmp of the program folder.
QString PalettePath();

// Builds the quantiser, reads the controller palette and builds its cube. False when Palette.bmp
// is missing or is no 8-bit BMP with a full colour table; no picture can be converted then.
bool LoadControllerPalette();

// Converts the file in place. True for a 4-, 8- or 24-bit uncompressed BMP within 320 × 240
// (converted, or already in the controller palette); false for anything else, which is left as it
// was. A file that cannot be read or written raises a vb::Error (so does a call while no palette
// is loaded).
bool ConvertBitmap(const QString& path);

// The cell of a colour, through the quantiser.
Cell CellOf(uint8_t blue, uint8_t green, uint8_t red);

// The 256 × 4 bytes of a colour table at a byte offset of a file.
Palette ReadPalette(const QByteArray& file, qsizetype at = 54);
ColourCube BuildColourCube(const Palette& palette);
PaletteMap MapPalette(const Palette& bitmapPalette);
// An 8-bit BMP with a 256-entry table at byte 54: the controller palette goes in, and every byte
// from the pixel offset to the end is mapped.
void RemapIndexedFile(QByteArray& file);

} // namespace Mod_Bitmap
