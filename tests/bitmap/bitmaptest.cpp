/*
 * Builds BMP files byte by byte for the tests, reads their little-endian fields back, and prepares
 * each test's program folder. Bmp::bytes writes a 14-byte file header, an info header of infoSize
 * bytes and the colour table, then the rows bottom-up unless topDown is set. indexedPicture joins
 * sized with the palette read from the installed Palette.bmp. BitmapTest::SetUp opens the language
 * table, points the root variable, the exe folder and the app path into the scratch folder, copies
 * the palette there and loads it before the value texts are built. TearDown resets the program,
 * then drops the recordset, the database and the root variable.
 */
#include "tests/bitmap/bitmaptest.h"

#include "core/state.h"
#include "core/texts.h"
#include "platform/shell/paths.h"

#include <QDir>
#include <QFile>

namespace bitmaptest {
namespace {

// The caller must have made b long enough: bytes() puts the header fields into the offBits bytes
// it allocates first, and writes the size at offset 2 only after the rows are appended.
void put32(QByteArray& b, qsizetype at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = char(uint8_t(v >> (8 * i)));
}

} // namespace

QByteArray Bmp::bytes() const
{
    // Colour count of the depth's full table, 16 for 4 bits and 256 for 8; above 8 bits it is 0,
    // so no table counts as short.
    const uint32_t full = bits <= 8 ? 1u << bits : 0;
    // An explicit clrUsed wins; otherwise a short table gives its own size and anything else gives
    // 0, the value for a full table. Four bits with 3 colours gives 3; 8 bits with 256 entries
    // gives 0.
    const uint32_t used = clrUsed ? *clrUsed : (colours.size() < full ? uint32_t(colours.size()) : 0);
    // Pixel bits rounded up to whole bytes, then to a multiple of 4 for the stride: 5 pixels at 4
    // bits take 3 bytes and a stride of 4, and 3 pixels at 24 bits take 9 bytes and a stride of
    // 12.
    const qsizetype rowBytes = (qsizetype(width) * bits + 7) / 8;
    const qsizetype stride = (rowBytes + 3) / 4 * 4;
    // Pixels start right after the table; a full 8-bit table gives 14 + 40 + 1024 = 1078.
    const qsizetype offBits = 14 + infoSize + 4 * qsizetype(colours.size());

    QByteArray b(offBits, '\0');
    b[0] = 'B';
    b[1] = 'M';
    put32(b, 10, uint32_t(offBits));
    put32(b, 14, uint32_t(infoSize));
    put32(b, 18, uint32_t(width));
    // A negative height marks top-down rows; the cast keeps the two's complement bits.
    put32(b, 22, uint32_t(topDown ? -height : height));
    b[26] = char(planes & 0xFF);
    b[27] = char(planes >> 8);
    b[28] = char(bits);
    put32(b, 30, compression);
    put32(b, 34, uint32_t(stride * height));
    // 2835 pixels per metre on both axes, about 72 dpi.
    put32(b, 38, 2835);
    put32(b, 42, 2835);
    put32(b, 46, used);
    for (size_t i = 0; i < colours.size(); ++i)
        put32(b, 14 + infoSize + 4 * qsizetype(i), colours[i]);

    // Rows or columns missing from rows read as 0, so short rows are filled with index 0.
    auto pixel = [&](int row, int x) -> uint32_t {
        return size_t(row) < rows.size() && size_t(x) < rows[size_t(row)].size() ? rows[size_t(row)][size_t(x)] : 0;
    };
    for (int n = 0; n < height; ++n) {
        const int row = topDown ? n : height - 1 - n; // the file's n-th row
        // The line starts as pad bytes, then its pixel bytes are zeroed so that only the trailing
        // padding keeps pad and the 1- and 4-bit ORs start from 0. At width 5 and 8 bits, 5 bytes
        // are cleared and 3 keep pad.
        QByteArray line(stride, char(pad));
        std::fill_n(line.begin(), rowBytes, '\0');
        for (int x = 0; x < width; ++x) {
            const uint32_t v = pixel(row, x);
            switch (bits) {
            // The leftmost pixel goes into the high bit.
            case 1: line[x / 8] = char(line[x / 8] | (v & 1) << (7 - x % 8)); break;
            // Even columns take the high nibble.
            case 4: line[x / 2] = char(line[x / 2] | (x % 2 == 0 ? (v & 0xF) << 4 : v & 0xF)); break;
            case 8: line[x] = char(v); break;
            case 16: line[2 * x] = char(v); line[2 * x + 1] = char(v >> 8); break;
            // Three bytes per pixel, low byte first, so 0xRRGGBB is stored as blue, green, red.
            default:
                line[3 * x] = char(v);
                line[3 * x + 1] = char(v >> 8);
                line[3 * x + 2] = char(v >> 16);
            }
        }
        b += line;
    }
    // The file size can only be known once every row is appended.
    put32(b, 2, uint32_t(b.size()));
    return b;
}

Bmp sized(int bits, int width, int height)
{
    Bmp b;
    b.bits = bits;
    b.width = width;
    b.height = height;
    return b;
}

// The reserved byte is masked off; at() throws if the installed palette has fewer entries than
// asked for.
uint32_t paletteColour(int entry) { return installedPaletteEntries().at(size_t(entry)) & 0xFFFFFF; }

QByteArray installedPaletteFile()
{
    QFile f(QDir(testsupport::installedFileInc()).filePath(QStringLiteral("Palette.bmp")));
    // An unreadable file gives an empty array, which installedPaletteEntries turns into an empty
    // table.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

std::vector<uint32_t> installedPaletteEntries()
{
    const QByteArray file = installedPaletteFile();
    std::vector<uint32_t> entries;
    // The table is read from offset 54, right after a 40-byte info header; the loop stops at 256
    // entries or at the file's end, so a short file gives fewer entries.
    for (int i = 0; i < 256 && 54 + 4 * i + 4 <= file.size(); ++i)
        entries.push_back(u32At(file, 54 + 4 * i));
    return entries;
}

QByteArray indexedPicture(const std::vector<std::vector<uint32_t>>& rows, uint8_t pad)
{
    // The width comes from the first row; no rows gives a 0 × 0 picture.
    Bmp bmp = sized(8, rows.empty() ? 0 : int(rows.front().size()), int(rows.size()));
    bmp.colours = installedPaletteEntries();
    bmp.rows = rows;
    bmp.pad = pad;
    return bmp.bytes();
}

uint32_t u32At(const QByteArray& file, qsizetype at)
{
    // Each byte is widened as unsigned so values above 127 do not sign-extend into the higher
    // bytes.
    return uint32_t(uint8_t(file[at])) | uint32_t(uint8_t(file[at + 1])) << 8 | uint32_t(uint8_t(file[at + 2])) << 16
           | uint32_t(uint8_t(file[at + 3])) << 24;
}

uint16_t u16At(const QByteArray& file, qsizetype at) { return uint16_t(uint8_t(file[at]) | uint8_t(file[at + 1]) << 8); }

std::vector<std::vector<uint32_t>> coloursOf(const QImage& image)
{
    std::vector<std::vector<uint32_t>> rows;
    for (int y = 0; y < image.height(); ++y) {
        rows.emplace_back();
        for (int x = 0; x < image.width(); ++x)
            rows.back().push_back(image.pixel(x, y) & 0xFFFFFF);
    }
    return rows;
}

void BitmapTest::SetUp()
{
    db = dao::Database::Open(QDir(testsupport::installedFileInc()).filePath(QStringLiteral("var.mdb")), true);
    Variabili_A::SetLingueRecordset(db->OpenTable(QStringLiteral("Lingue")));
    core::settings().LanguageIndex = 1;
    // The root variable points at the scratch root until TearDown resets it.
    root.emplace("LADRIX40_ROOT", dir.file(QStringLiteral("root")));
    QDir().mkpath(dir.file(QStringLiteral("root/Bitmap")));
    QDir().mkpath(dir.file(QStringLiteral("exe")));
    shell::setExeDirForTests(dir.file(QStringLiteral("exe")));
    core::app().AppPath = dir.file(QStringLiteral("app"));
    // The palette is copied into the scratch app folder, so tests that delete or rewrite it leave
    // the installed file alone.
    dir.write(QStringLiteral("app/FileInc/Palette.bmp"), installedPaletteFile());
    // A fatal failure here keeps the test body from running.
    ASSERT_TRUE(Mod_Bitmap::LoadControllerPalette());
    Modulo_BmpToAsm::BuildValueTexts();
}

void BitmapTest::TearDown()
{
    testsupport::resetProgram();
    Variabili_A::SetLingueRecordset(nullptr);
    db.reset();
    root.reset();
}

QString BitmapTest::writeFile(const QString& relative, const QByteArray& bytes) const
{
    dir.write(relative, bytes);
    return dir.file(relative);
}

// The work copy lives in the exe folder set up above; the table writers read it from there.
QString BitmapTest::workCopy() const { return dir.file(QStringLiteral("exe/Bitmap.bmp")); }

} // namespace bitmaptest
