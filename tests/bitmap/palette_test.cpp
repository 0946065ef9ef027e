// The quantiser of the panel's channel levels and the colour cubes built from palettes.
#include "tests/bitmap/bitmaptest.h"
#include "platform/vb/err.h"

#include <QFile>

#include <gtest/gtest.h>

namespace bitmaptest {
namespace {

using namespace Mod_Bitmap;

class Quantizer : public BitmapTest {};

TEST_F(Quantizer, EveryRangeOfEveryChannelEndsWhereThePanelLevelsMeet)
{
    struct Range {
        Channel channel;
        int from, to, level;
    };
    const Range ranges[] = {
        {Blue, 0, 32, 0},      {Blue, 33, 96, 64},    {Blue, 97, 146, 128},  {Blue, 147, 178, 164},
        {Blue, 179, 216, 192}, {Blue, 217, 247, 240}, {Blue, 248, 255, 255},
        {Green, 0, 16, 0},     {Green, 17, 48, 32},   {Green, 49, 80, 64},   {Green, 81, 112, 96},
        {Green, 113, 144, 128}, {Green, 145, 176, 160}, {Green, 177, 197, 192}, {Green, 198, 211, 202},
        {Green, 212, 222, 220}, {Green, 223, 237, 224}, {Green, 238, 253, 251}, {Green, 254, 255, 255},
        {Red, 0, 16, 0},       {Red, 17, 48, 32},     {Red, 49, 80, 64},     {Red, 81, 112, 96},
        {Red, 113, 144, 128},  {Red, 145, 163, 160},  {Red, 164, 179, 166},  {Red, 180, 208, 192},
        {Red, 209, 239, 224},  {Red, 240, 255, 255},
    };
    const auto& q = state().LevelQuantizer;
    for (const Range& r : ranges)
        for (int v = r.from; v <= r.to; ++v)
            ASSERT_EQ(q[r.channel][size_t(v)], r.level) << "channel " << r.channel << ", value " << v;
}

// A palette of one colour everywhere, with some entries set apart.
Palette paletteOf(uint32_t everywhere, const std::vector<std::pair<int, uint32_t>>& entries = {})
{
    Palette p{};
    auto set = [&](int i, uint32_t rgb) {
        p[size_t(4 * i)] = uint8_t(rgb);
        p[size_t(4 * i + 1)] = uint8_t(rgb >> 8);
        p[size_t(4 * i + 2)] = uint8_t(rgb >> 16);
    };
    for (int i = 0; i < 256; ++i)
        set(i, everywhere);
    for (const auto& [i, rgb] : entries)
        set(i, rgb);
    return p;
}

class Cubes : public BitmapTest {};

TEST_F(Cubes, OfTwoEntriesInOneCellTheHigherIndexHoldsIt)
{
    // Reds 185 and 200 both fall to level 192.
    const ColourCube cube = BuildColourCube(paletteOf(0x000000, {{20, 0xB90000}, {10, 0xC80000}, {30, 0x00FF00}}));
    EXPECT_EQ(cube[size_t(cubeIndex(0, 0, 7))], 20);
    // The lone green stays in its own cell, and black (every other entry) in the dark corner.
    EXPECT_EQ(cube[size_t(cubeIndex(0, 11, 0))], 30);
    EXPECT_EQ(cube[size_t(cubeIndex(0, 0, 0))], 255);
}

TEST_F(Cubes, APaletteWithoutDarkColoursEndsWithTheDarkCellsEmpty)
{
    // Only light colours: nothing reaches the low corner, so the passes can never complete.
    const ColourCube cube = BuildColourCube(paletteOf(0xFFFFFF, {{1, 0xE0E0F0}, {2, 0xC0C0C0}, {3, 0xFFE0C0}}));
    EXPECT_EQ(cube[size_t(cubeIndex(1, 1, 1))], 0);
    EXPECT_EQ(cube[size_t(cubeIndex(0, 5, 5))], 0);
    EXPECT_NE(cube[size_t(cubeIndex(6, 11, 9))], 0);
    // What is reachable from the light colours is filled.
    EXPECT_NE(cube[size_t(cubeIndex(6, 11, 8))], 0);
}

TEST_F(Cubes, TheInstalledPaletteFillsTheControllerCubeAndEachOfItsColoursFindsItself)
{
    const ColourCube& cube = state().ControllerCube;
    for (size_t cell = 0; cell < cube.size(); ++cell)
        EXPECT_NE(cube[cell], 0) << "cell " << cell << " is empty";
    // Every panel colour (black included) meets an entry of exactly that colour.
    const Palette& p = state().ControllerPalette;
    for (int i = 0; i < 256; ++i) {
        const Cell c = CellOf(p[size_t(4 * i)], p[size_t(4 * i + 1)], p[size_t(4 * i + 2)]);
        const int held = cube[size_t(cubeIndex(c.blue, c.green, c.red))];
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(p[size_t(4 * held + k)], p[size_t(4 * i + k)]) << "entry " << i << " meets entry " << held;
    }
}

TEST_F(Cubes, WithoutItsPaletteFileNothingIsConverted)
{
    QFile::remove(Mod_Bitmap::PalettePath());
    EXPECT_FALSE(LoadControllerPalette());
    const QString picture = writeFile(QStringLiteral("p.bmp"), Bmp{}.bytes());
    EXPECT_THROW(ConvertBitmap(picture), vb::Error);

    // A file that is no 8-bit picture with a full colour table is no palette either.
    writeFile(QStringLiteral("app/FileInc/Palette.bmp"), installedPaletteFile().left(600));
    EXPECT_FALSE(LoadControllerPalette());
    Bmp trueColour;
    trueColour.width = 16;
    trueColour.height = 16;
    writeFile(QStringLiteral("app/FileInc/Palette.bmp"), trueColour.bytes());
    EXPECT_FALSE(LoadControllerPalette());
}

} // namespace
} // namespace bitmaptest
