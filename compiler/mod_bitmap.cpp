/*
 * Rewrites a BMP file's bytes so that its colour table is the controller palette.
 * LoadControllerPalette must run first: it fills the level quantisers and ControllerCube in the
 * shared BitmapState, which CellOf, MapPalette and the converters read, and ConvertBitmap raises
 * while PaletteLoaded is false. ConvertBitmap checks the header with layoutOf and rebuilds the
 * file in a plain bottom-up form with a full table. It then widens 4-bit pixels to bytes and
 * remaps them, looks each 24-bit pixel up through the cube, or remaps an 8-bit file only when its
 * table differs. The file is written back only when the result differs from what was read.
 */
#include "compiler/mod_bitmap.h"

#include "core/state.h"
#include "platform/shell/paths.h"
#include "platform/vb/err.h"
#include "platform/vb/programstate.h"
#include "platform/vb/record.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

namespace Mod_Bitmap {
namespace {

constexpr qsizetype kFileHeader = 14;
constexpr qsizetype kInfoHeader = 40;
constexpr qsizetype kTableAt = kFileHeader + kInfoHeader; // 54
// The 8-bit pixels start after the 1024-byte table of 256 four-byte entries.
constexpr qsizetype kIndexedPixelsAt = kTableAt + 1024;   // 1078
constexpr int kMaxWidth = 320;
constexpr int kMaxHeight = 240;

// BMP headers store numbers little-endian, so the byte at `at` is the lowest.
uint32_t u32(const QByteArray& b, qsizetype at)
{
    return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16
           | uint32_t(uint8_t(b[at + 3])) << 24;
}
uint16_t u16(const QByteArray& b, qsizetype at) { return uint16_t(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8); }

void put32(QByteArray& b, qsizetype at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = char(uint8_t(v >> (8 * i)));
}
void put16(QByteArray& b, qsizetype at, uint16_t v)
{
    b[at] = char(uint8_t(v));
    b[at + 1] = char(uint8_t(v >> 8));
}

// Row strides of the source depths and of the 8-bit result.
qsizetype strideOf(int bits, int width)
{
    // Rows are padded to whole 4-byte words. For example, 4 bits at width 5 gives (5 + 1) / 2 = 3
    // bytes, padded to 4; 24 bits at width 3 gives 9 bytes, padded to 12.
    const qsizetype bytes = bits == 4 ? (qsizetype(width) + 1) / 2 : qsizetype(width) * (bits / 8);
    return (bytes + 3) / 4 * 4;
}

template <size_t N>
int levelIndex(const std::array<uint8_t, N>& levels, uint8_t level)
{
    // Gives N when `level` is not among `levels`. Quantiser outputs are always taken from
    // `levels`, or are 0 in a table that was never built, and 0 is each channel's first level.
    return int(std::find(levels.begin(), levels.end(), level) - levels.begin());
}

template <size_t N>
void buildQuantizer(const std::array<uint8_t, N>& levels, std::array<uint8_t, 256>& table)
{
    // A value exactly at a midpoint belongs to the lower level.
    for (int v = 0; v < 256; ++v) {
        size_t k = 0;
        // Moves up while v lies above the midpoint to the next level. For blue between 164 and 192
        // the midpoint is 164 + 14 = 178, so 178 maps to 164 and 179 maps to 192.
        while (k + 1 < N && v > levels[k] + (levels[k + 1] - levels[k]) / 2)
            ++k;
        table[size_t(v)] = levels[k];
    }
}

bool cubeComplete(const ColourCube& cube)
{
    // Cell 0, the corner where all three levels are 0, is left out. A cube therefore counts as
    // complete even while that cell holds 0.
    return std::all_of(cube.begin() + 1, cube.end(), [](uint8_t v) { return v != 0; });
}

// One round of the fill passes; the number of cells it filled.
int fillRound(ColourCube& c)
{
    int filled = 0;
    auto take = [&](int to, int from) {
        if (c[size_t(to)] == 0 && c[size_t(from)] != 0) {
            c[size_t(to)] = c[size_t(from)];
            ++filled;
        }
    };
    // The interior is walked from the high corner downwards, and each neighbour read lies at a
    // lower coordinate that this round has not yet visited. A cell filled in this round therefore
    // feeds others only in the next round.
    for (int b = BlueCount - 1; b >= 1; --b)
        for (int g = GreenCount - 1; g >= 1; --g)
            for (int r = RedCount - 1; r >= 1; --r) {
                uint8_t& cell = c[size_t(cubeIndex(b, g, r))];
                if (cell != 0)
                    continue;
                for (int from : {cubeIndex(b, g - 1, r), cubeIndex(b, g, r - 1), cubeIndex(b - 1, g, r),
                                 cubeIndex(b, g - 1, r - 1), cubeIndex(b - 1, g - 1, r), cubeIndex(b - 1, g, r - 1),
                                 cubeIndex(b - 1, g - 1, r - 1)}) {
                    if (c[size_t(from)] != 0) {
                        cell = c[size_t(from)];
                        ++filled;
                        break;
                    }
                }
            }
    // The three faces at level 0 copy from the layer at level 1, red face first, then green, then
    // blue. A later face can take cells that an earlier face filled in this same round.
    for (int b = 0; b < BlueCount; ++b)
        for (int g = 0; g < GreenCount; ++g)
            take(cubeIndex(b, g, 0), cubeIndex(b, g, 1));
    for (int b = 0; b < BlueCount; ++b)
        for (int r = 0; r < RedCount; ++r)
            take(cubeIndex(b, 0, r), cubeIndex(b, 1, r));
    for (int g = 0; g < GreenCount; ++g)
        for (int r = 0; r < RedCount; ++r)
            take(cubeIndex(0, g, r), cubeIndex(1, g, r));
    return filled;
}

// Example: blue 200, green 0, red 255 quantise to level indices 4, 0 and 9, giving (4 * 12 + 0) *
// 10 + 9 = 489 out of the cube's 840 cells.
int cubeIndexOf(uint8_t blue, uint8_t green, uint8_t red)
{
    const Cell c = CellOf(blue, green, red);
    return cubeIndex(c.blue, c.green, c.red);
}

// Header values read by layoutOf; plainForm and the converters use them to find rows and the
// table.
struct Layout {
    int bits = 0;
    int width = 0;
    int height = 0; // rows, whatever the file's order
    bool topDown = false;
    qsizetype infoSize = 0;
    qsizetype entries = 0; // colour-table entries the file holds
    qsizetype offBits = 0;
};

// The layout of an acceptable file, or nothing.
std::optional<Layout> layoutOf(const QByteArray& f)
{
    if (f.size() < kTableAt || f[0] != 'B' || f[1] != 'M')
        return std::nullopt;
    Layout l;
    l.infoSize = u32(f, 14);
    // Only 40-, 108- and 124-byte information headers are read. Their first 40 bytes share one
    // layout, which is all that is used here.
    if (l.infoSize != 40 && l.infoSize != 108 && l.infoSize != 124)
        return std::nullopt;
    if (f.size() < kFileHeader + l.infoSize)
        return std::nullopt;
    const int32_t width = int32_t(u32(f, 18));
    const int32_t height = int32_t(u32(f, 22));
    // A negative height marks rows stored top row first, so the range check takes the magnitude on
    // both sides.
    if (width < 1 || width > kMaxWidth || height < -kMaxHeight || height == 0 || height > kMaxHeight)
        return std::nullopt;
    l.width = width;
    l.height = std::abs(height);
    l.topDown = height < 0;
    l.bits = u16(f, 28);
    // One colour plane is all a BMP may have; a reader refuses any other count.
    if (u16(f, 26) != 1 || (l.bits != 4 && l.bits != 8 && l.bits != 24) || u32(f, 30) != 0)
        return std::nullopt;
    // A colours-used count of 0 means a full table. For example, a 4-bit file holding 0 gets 16
    // entries, and one holding 10 gets 10.
    const uint32_t used = u32(f, 46);
    if (l.bits != 24) {
        const uint32_t full = 1u << l.bits;
        if (used > full)
            return std::nullopt;
        l.entries = used == 0 ? full : used;
    }
    l.offBits = u32(f, 10);
    // The end of the rows is computed in 64 bits so that a huge offset cannot wrap before it is
    // compared with the size.
    const qint64 rowsEnd = qint64(l.offBits) + qint64(strideOf(l.bits, l.width)) * l.height;
    // The pixels must start after the headers and the table the file declares, and every row must
    // lie inside the file.
    if (l.offBits < kFileHeader + l.infoSize + 4 * l.entries || rowsEnd > f.size())
        return std::nullopt;
    return l;
}

// The file in the form the conversion reads: a 40-byte information header, bottom-up rows and a
// full colour table for the indexed depths. A file already in that form comes back as it is.
QByteArray plainForm(const QByteArray& f, const Layout& l)
{
    // full is 16 or 256 entries for the indexed depths and 0 for 24 bits, so a 24-bit file gets no
    // table.
    const qsizetype full = l.bits == 24 ? 0 : qsizetype(1) << l.bits;
    if (l.infoSize == kInfoHeader && !l.topDown && l.entries == full)
        return f;
    const qsizetype stride = strideOf(l.bits, l.width);
    // Keeps the file header and the first 40 bytes of a longer information header. The positive
    // height written next marks the rows as bottom-up.
    QByteArray out = f.left(kTableAt);
    put32(out, 14, uint32_t(kInfoHeader));
    put32(out, 22, uint32_t(l.height));
    put32(out, 34, uint32_t(stride * l.height));
    put32(out, 46, 0);
    out += f.mid(kFileHeader + l.infoSize, 4 * l.entries);
    // Example: a 4-bit file declaring 10 entries gets its 40 table bytes copied and then 24 zero
    // bytes.
    out += QByteArray(4 * (full - l.entries), '\0'); // missing entries are black
    // The pixels follow the header and table at once, so their offset is the size built so far.
    put32(out, 10, uint32_t(out.size()));
    for (int row = 0; row < l.height; ++row) {
        // With height 3 stored top-down, output row 0, the bottom row, is taken from file row 2.
        const int from = l.topDown ? l.height - 1 - row : row;
        out += f.mid(l.offBits + from * stride, stride);
    }
    put32(out, 2, uint32_t(out.size()));
    return out;
}

// The 8-bit header of a converted file, from the plain form's header.
QByteArray indexedHeader(const QByteArray& plain, int width, int height)
{
    // Sets a pixel offset of 1078, 8 bits per pixel, the 8-bit image size, and zero for both
    // colour counts, so the 256-entry table counts as full.
    QByteArray out = plain.left(kTableAt);
    put32(out, 10, uint32_t(kIndexedPixelsAt));
    put16(out, 28, 8);
    put32(out, 34, uint32_t(strideOf(8, width) * height));
    put32(out, 46, 0);
    put32(out, 50, 0);
    return out;
}

QByteArray fromFourBits(const QByteArray& plain, const Layout& l)
{
    const qsizetype source = strideOf(4, l.width), target = strideOf(8, l.width);
    QByteArray out = indexedHeader(plain, l.width, l.height);
    // Only the 16 real entries are copied and the rest are zero. Pixels use only indices 0 to 15,
    // so the zero entries are never mapped from.
    out += plain.mid(kTableAt, 64);
    out += QByteArray(1024 - 64, '\0');
    for (int row = 0; row < l.height; ++row) {
        const qsizetype at = l.offBits + row * source;
        QByteArray pixels(target, '\0');
        for (int x = 0; x < l.width; ++x) {
            // Two pixels share a byte, high nibble first. For example, x = 5 reads byte 2 and
            // takes its low nibble.
            const uint8_t pair = uint8_t(plain[at + x / 2]);
            pixels[x] = char(x % 2 == 0 ? pair >> 4 : pair & 0x0F);
        }
        out += pixels;
    }
    put32(out, 2, uint32_t(out.size()));
    // The pixel indices still point into the picture's own 16 colours until this remap replaces
    // the table and the pixels.
    RemapIndexedFile(out);
    return out;
}

QByteArray fromTrueColour(const QByteArray& plain, const Layout& l)
{
    // The table written here is already the controller palette, so these pixels need no remap
    // afterwards.
    const BitmapState& s = state();
    const qsizetype source = strideOf(24, l.width), target = strideOf(8, l.width);
    QByteArray out = indexedHeader(plain, l.width, l.height);
    out += QByteArray(reinterpret_cast<const char*>(s.ControllerPalette.data()), qsizetype(s.ControllerPalette.size()));
    for (int row = 0; row < l.height; ++row) {
        const char* p = plain.constData() + l.offBits + row * source;
        QByteArray pixels(target, '\0');
        for (int x = 0; x < l.width; ++x)
            pixels[x] = char(s.ControllerCube[size_t(cubeIndexOf(uint8_t(p[3 * x]), uint8_t(p[3 * x + 1]), uint8_t(p[3 * x + 2])))]);
        out += pixels;
    }
    put32(out, 2, uint32_t(out.size()));
    return out;
}

} // namespace

BitmapState& state() { return vb::programWide<BitmapState>(); }

QString PalettePath() { return shell::joinPath(core::app().AppPath, QStringLiteral("FileInc\\Palette.bmp")); }

bool LoadControllerPalette()
{
    BitmapState& s = state();
    // The quantisers are built even when the file read below fails, and PaletteLoaded stays false
    // in that case.
    buildQuantizer(BlueLevels, s.LevelQuantizer[Blue]);
    buildQuantizer(GreenLevels, s.LevelQuantizer[Green]);
    buildQuantizer(RedLevels, s.LevelQuantizer[Red]);
    s.PaletteLoaded = false;
    QByteArray file;
    try {
        // Only the headers and the table are read, 1078 bytes in all.
        file = vb::readFileHead(PalettePath(), kIndexedPixelsAt);
    } catch (const vb::Error&) {
        return false; // the window names the file
    }
    if (file.size() < kIndexedPixelsAt || file[0] != 'B' || file[1] != 'M' || u32(file, 14) != kInfoHeader
        || u16(file, 28) != 8 || (u32(file, 46) != 0 && u32(file, 46) != 256))
        return false;
    s.ControllerPalette = ReadPalette(file);
    s.ControllerCube = BuildColourCube(s.ControllerPalette);
    s.PaletteLoaded = true;
    return true;
}

Cell CellOf(uint8_t blue, uint8_t green, uint8_t red)
{
    const auto& q = state().LevelQuantizer;
    return Cell{levelIndex(BlueLevels, q[Blue][blue]), levelIndex(GreenLevels, q[Green][green]),
                levelIndex(RedLevels, q[Red][red])};
}

Palette ReadPalette(const QByteArray& file, qsizetype at)
{
    Palette p{};
    // A file that ends early leaves the rest of the palette at 0. An offset past the end copies
    // nothing.
    const qsizetype n = std::min<qsizetype>(qsizetype(p.size()), std::max<qsizetype>(0, file.size() - at));
    std::copy_n(reinterpret_cast<const uint8_t*>(file.constData() + at), n, p.begin());
    return p;
}

ColourCube BuildColourCube(const Palette& palette)
{
    ColourCube cube{};
    // Entries that fall into the same cell overwrite one another, so the highest index wins. Entry
    // 0 leaves its cell looking empty, because 0 marks an empty cell.
    for (int p = 0; p < 256; ++p)
        cube[size_t(cubeIndexOf(palette[size_t(4 * p)], palette[size_t(4 * p + 1)], palette[size_t(4 * p + 2)]))] = uint8_t(p);
    // A palette without colours near the dark corner never completes the cube: the passes end
    // once a round fills nothing, and the cells still empty keep 0.
    while (!cubeComplete(cube) && fillRound(cube) > 0) {
    }
    return cube;
}

PaletteMap MapPalette(const Palette& bitmapPalette)
{
    // Each entry goes by its own colour, as a true-colour pixel does. The first cell an entry
    // holds in a cube of its own palette may lie on a face the fill reached from it, a level off
    // its colour, so a colour the panel has would come out as another.
    const ColourCube& controller = state().ControllerCube;
    PaletteMap map{};
    // A colour whose cell stayed empty maps to controller index 0.
    for (int u = 0; u < 256; ++u)
        map[size_t(u)] = controller[size_t(cubeIndexOf(bitmapPalette[size_t(4 * u)], bitmapPalette[size_t(4 * u + 1)],
                                                        bitmapPalette[size_t(4 * u + 2)]))];
    return map;
}

void RemapIndexedFile(QByteArray& file)
{
    const qsizetype offBits = u32(file, 10);
    // The map is taken from the file's own table before the controller table is copied over it.
    const PaletteMap map = MapPalette(ReadPalette(file));
    const Palette& controller = state().ControllerPalette;
    std::copy(controller.begin(), controller.end(), reinterpret_cast<uint8_t*>(file.data() + kTableAt));
    // Every byte from the pixel offset to the end is mapped, row pad bytes included.
    for (qsizetype i = offBits; i < file.size(); ++i)
        file[i] = char(map[uint8_t(file[i])]);
}

bool ConvertBitmap(const QString& path)
{
    if (!state().PaletteLoaded)
        vb::raise(vb::ErrFileNotFound, PalettePath());
    const QByteArray file = vb::readWholeFile(path);
    const std::optional<Layout> layout = layoutOf(file);
    if (!layout)
        return false;
    const QByteArray plain = plainForm(file, *layout);
    // The offsets below are those of the plain form.
    Layout l = *layout;
    // plainForm may have moved the pixels, so the offset is read again from the plain form.
    l.offBits = u32(plain, 10);
    QByteArray out;
    if (l.bits == 4) {
        out = fromFourBits(plain, l);
    } else if (l.bits == 24) {
        out = fromTrueColour(plain, l);
    } else {
        out = plain;
        // An 8-bit file whose table already is the controller palette keeps its pixels as they
        // are.
        if (ReadPalette(out) != state().ControllerPalette)
            RemapIndexedFile(out);
    }
    // An unchanged file is not rewritten, so running the conversion a second time writes nothing.
    if (out != file)
        vb::writeFileAtomically(path, out);
    return true;
}

} // namespace Mod_Bitmap
