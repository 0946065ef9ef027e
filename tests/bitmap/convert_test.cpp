// Pictures reduced to the panel palette: what comes out is an 8-bit BMP in the controller palette
// that shows the same picture (as Qt reads both); what is refused stays as it was.
#include "tests/bitmap/bitmaptest.h"
#include "tests/support/qstringprint.h"

#include <QFile>
#include <gtest/gtest.h>

namespace bitmaptest {
namespace {

using Rows = std::vector<std::vector<uint32_t>>;

// A picture of w × h pixels whose values differ along both axes, so any flip or shift shows.
Rows pattern(int w, int h, uint32_t (*value)(int x, int y))
{
    // Rows of w values from value(x, y), top row first.
    Rows rows;
    for (int y = 0; y < h; ++y) {
        rows.emplace_back();
        for (int x = 0; x < w; ++x)
            rows.back().push_back(value(x, y));
    }
    return rows;
}

Bmp trueColour(int w, int h)
{
    Bmp b = sized(24, w, h);
    // Entry (7x + 13y) mod 256 of the panel palette, so neighbours differ both ways; pixel (1, 1)
    // takes entry 20.
    b.rows = pattern(w, h, [](int x, int y) { return paletteColour((x * 7 + y * 13) % 256); });
    return b;
}

Bmp fourBits(int w, int h)
{
    Bmp b = sized(4, w, h);
    // Sixteen panel colours, entries 16, 25, up to 151, so every index the pattern uses has an
    // exact panel match.
    for (int i = 0; i < 16; ++i)
        b.colours.push_back(paletteColour(16 + 9 * i));
    b.rows = pattern(w, h, [](int x, int y) { return uint32_t(x + 3 * y) % 16; });
    return b;
}

Bmp eightBits(int w, int h)
{
    Bmp b = sized(8, w, h);
    b.colours = installedPaletteEntries();
    // 0 and 1 are both black; 7 and 164 repeat 247 and 248.
    b.rows = pattern(w, h, [](int x, int y) {
        // The value is picked by (x + 5y) mod 8, so each row starts five values further on.
        const uint32_t values[] = {0, 1, 7, 164, 200, 255, 33, 96};
        return values[(x + 5 * y) % 8];
    });
    return b;
}

// One picture and what converting it should give.
struct ConvertCase {
    const char* name;
    // Builds the picture's description; bytes() is called on the result in the test.
    Bmp (*make)();
    // Whether ConvertBitmap returns true for the file.
    bool accepted;
    // The colours the result shows; by default those Qt reads from the source.
    std::optional<Rows> colours = std::nullopt;
    bool unchanged = false; // the file keeps its bytes
};

class ConvertBitmap : public BitmapTest, public ::testing::WithParamInterface<ConvertCase> {};

TEST_P(ConvertBitmap, GivesAnIndexedPictureInThePanelPaletteOrLeavesTheFileAlone)
{
    const ConvertCase& c = GetParam();
    const Bmp bmp = c.make();
    const QByteArray source = bmp.bytes();
    const QString path = writeFile(QStringLiteral("picture.bmp"), source);
    const Rows seen = coloursOf(QImage::fromData(source, "BMP"));

    // Conversion rewrites the file in place and reports whether it accepted it.
    ASSERT_EQ(Mod_Bitmap::ConvertBitmap(path), c.accepted);
    const QByteArray result = dir.read(QStringLiteral("picture.bmp"));
    // A refused file and one already in the controller palette must both keep every byte.
    if (!c.accepted || c.unchanged) {
        EXPECT_EQ(result, source);
        return;
    }
    // One byte per pixel rounded up to 4: width 5 gives 8, width 320 gives 320.
    const int stride = (bmp.width + 3) / 4 * 4;
    // The 1078 bytes are the file header, a 40-byte info header and a full 1024-byte table.
    ASSERT_EQ(result.size(), 1078 + stride * bmp.height);
    EXPECT_EQ(result.left(2), QByteArray("BM"));
    EXPECT_EQ(u32At(result, 2), uint32_t(result.size()));
    EXPECT_EQ(u32At(result, 10), 1078u);
    EXPECT_EQ(u32At(result, 14), 40u);
    EXPECT_EQ(int32_t(u32At(result, 18)), bmp.width);
    // The height is positive, so the result is bottom-up even from a top-down source.
    EXPECT_EQ(int32_t(u32At(result, 22)), bmp.height);
    EXPECT_EQ(u16At(result, 28), 8);
    EXPECT_EQ(u32At(result, 30), 0u);
    EXPECT_EQ(u32At(result, 34), uint32_t(stride * bmp.height));
    // A zero used-colour count, since the table written is always the full one.
    EXPECT_EQ(u32At(result, 46), 0u);
    // The table is the installed palette's, reserved bytes included.
    EXPECT_EQ(result.mid(54, 1024), installedPaletteFile().mid(54, 1024));
    const QImage image = QImage::fromData(result, "BMP");
    ASSERT_FALSE(image.isNull());
    // Both sides are compared as Qt decodes them, so a different byte layout that shows the same
    // colours still passes.
    EXPECT_EQ(coloursOf(image), c.colours ? *c.colours : seen);
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, ConvertBitmap,
    ::testing::Values(
        ConvertCase{"FourBitsFiveWide", [] { return fourBits(5, 3); }, true},
        ConvertCase{"FourBitsWithThreeColours",
                    [] {
                        Bmp b = fourBits(4, 2);
                        // Shrinking the table to 3 entries makes bytes() write a used-colour count
                        // of 3.
                        b.colours.resize(3);
                        b.rows = {{0, 1, 2, 1}, {2, 2, 0, 1}};
                        return b;
                    },
                    true},
        ConvertCase{"EightBitsInTheControllerPalette", [] { return eightBits(6, 2); }, true, std::nullopt, true},
        ConvertCase{"EightBitsWithOneReservedByteChanged",
                    [] {
                        Bmp b = eightBits(6, 2);
                        // Only entry 200's reserved byte differs, which makes the table not match
                        // byte for byte, so the file is rewritten though its colours are the same.
                        b.colours[200] |= 0x01000000;
                        return b;
                    },
                    true},
        ConvertCase{"EightBitsWithAShortPaletteOfItsOwn",
                    [] {
                        Bmp b = sized(8, 3, 2);
                        // A four-entry table of panel colours in a different order, so the indices
                        // must be remapped.
                        b.colours = {paletteColour(250), paletteColour(40), paletteColour(128), paletteColour(3)};
                        b.rows = {{0, 1, 2}, {3, 2, 1}};
                        return b;
                    },
                    true},
        ConvertCase{"TrueColourThreeWide", [] { return trueColour(3, 2); }, true},
        ConvertCase{"TrueColourBetweenLevels",
                    [] {
                        Bmp b = sized(24, 2, 1);
                        // Each channel falls to the quantiser's level. Red 0xC8 = 200 gives 192
                        // (0xC0), green 0x3C = 60 and blue 0x46 = 70 give 64 (0x40), so the result
                        // is 0xC04040; red 130 and green 120 give 128 and blue 250 gives 255, so
                        // 0x8080FF.
                        b.rows = {{0xC83C46, 0x8278FA}};
                        return b;
                    },
                    true, Rows{{0xC04040, 0x8080FF}}},
        ConvertCase{"TheWholePanelScreen", [] { return trueColour(320, 240); }, true},
        ConvertCase{"OneColumnTooWide", [] { return trueColour(321, 2); }, false},
        ConvertCase{"OneRowTooHigh", [] { return trueColour(2, 241); }, false},
        ConvertCase{"NegativeWidth",
                    [] {
                        Bmp b = trueColour(4, 2);
                        // Only the header field is negative; the rows are still laid out for width
                        // 4.
                        b.width = -4;
                        return b;
                    },
                    false},
        ConvertCase{"OneBit",
                    [] {
                        // No rows are set, so every pixel is 0; the depth alone is what gets the
                        // file refused.
                        Bmp b = sized(1, 8, 2);
                        b.colours = {0x000000, 0xFFFFFF};
                        return b;
                    },
                    false},
        ConvertCase{"SixteenBits",
                    [] {
                        Bmp b = trueColour(4, 2);
                        // Only the depth changes: bytes() then writes the low 16 bits of each
                        // 24-bit value, 2 bytes per pixel.
                        b.bits = 16;
                        return b;
                    },
                    false},
        ConvertCase{"RunLengthEncoded",
                    [] {
                        Bmp b = eightBits(4, 2);
                        // Compression 1 is the BMP standard's 8-bit run-length code; the pixel
                        // bytes are still plain, and only the field says otherwise.
                        b.compression = 1;
                        return b;
                    },
                    false},
        ConvertCase{"TwoPlanes",
                    [] {
                        Bmp b = trueColour(4, 2);
                        // A plane count other than 1 is refused, whether 2 or 0.
                        b.planes = 2;
                        return b;
                    },
                    false},
        ConvertCase{"NoPlanes",
                    [] {
                        Bmp b = eightBits(4, 2);
                        b.planes = 0;
                        return b;
                    },
                    false},
        ConvertCase{"UnknownHeaderSize",
                    [] {
                        Bmp b = trueColour(4, 2);
                        // bytes() still places the table after the 64-byte header, so only the
                        // header size is unknown to the reader.
                        b.infoSize = 64;
                        return b;
                    },
                    false}),
    [](const auto& info) { return std::string(info.param.name); });

// Cut short and not a BMP are the plain picture with its bytes spoiled after it is made.
class SpoiltFile : public BitmapTest {};

TEST_F(SpoiltFile, IsRefusedAndLeftAsItWas)
{
    // The good picture is spoiled four ways: 5 bytes cut from the pixels, the signature replaced,
    // a header cut at 40 bytes, and an empty file.
    const QByteArray good = trueColour(4, 2).bytes();
    QByteArray noSignature = good;
    noSignature[0] = 'P';
    noSignature[1] = 'K';
    const QByteArray cases[] = {good.left(good.size() - 5), noSignature, good.left(40), QByteArray()};
    for (const QByteArray& bytes : cases) {
        // Each case is written over the same path, so every check reads back what that case wrote.
        const QString path = writeFile(QStringLiteral("spoilt.bmp"), bytes);
        EXPECT_FALSE(Mod_Bitmap::ConvertBitmap(path)) << bytes.size() << " bytes";
        EXPECT_EQ(dir.read(QStringLiteral("spoilt.bmp")), bytes);
    }
}

// Longer headers and top-down rows give the work copy of the plain picture.
class Twins : public BitmapTest, public ::testing::WithParamInterface<int> {};

TEST_P(Twins, LongerHeadersAndTopDownRowsGiveThePlainTwinsResult)
{
    // The parameter picks 4, 8 or 24 bits.
    Bmp plain = GetParam() == 4 ? fourBits(5, 3) : GetParam() == 8 ? eightBits(5, 3) : trueColour(5, 3);
    if (GetParam() == 8)
        plain.colours[9] |= 0x01000000; // remapped, not kept
    const auto converted = [&](const Bmp& b, const char* name) {
        // Writes the variant, converts it and returns what conversion left in the file.
        const QString path = writeFile(QLatin1String(name), b.bytes());
        EXPECT_TRUE(Mod_Bitmap::ConvertBitmap(path)) << name;
        return dir.read(QLatin1String(name));
    };
    const QByteArray expected = converted(plain, "plain.bmp");
    Bmp v5 = plain;
    // The 124- and 108-byte header sizes of the BMP standard's V5 and V4 formats; bytes() leaves
    // their extra fields zero.
    v5.infoSize = 124;
    Bmp v4 = plain;
    v4.infoSize = 108;
    Bmp topDown = plain;
    // Negative height and rows stored top first; the result must still equal the bottom-up twin's.
    topDown.topDown = true;
    EXPECT_EQ(converted(v5, "v5.bmp"), expected);
    EXPECT_EQ(converted(v4, "v4.bmp"), expected);
    EXPECT_EQ(converted(topDown, "topdown.bmp"), expected);
}

INSTANTIATE_TEST_SUITE_P(Depths, Twins, ::testing::Values(4, 8, 24),
                         [](const auto& info) { return "Bits" + std::to_string(info.param); });

} // namespace
} // namespace bitmaptest
