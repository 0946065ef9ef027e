#pragma once
// BMP files made in the tests, and a program folder with the installed panel palette and texts,
// a work-copy folder for Bitmap.bmp and an installation root.
#include "compiler/mod_bitmap.h"
#include "compiler/modulo_bmptoasm.h"
#include "platform/dao/dao.h"
#include "tests/support/programtest.h"
#include "tests/support/scopedenv.h"
#include "tests/support/tempdir.h"

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <memory>
#include <optional>
#include <vector>

namespace bitmaptest {

// A BMP file as a writer other than ours may lay it out.
struct Bmp {
    int bits = 24;
    int width = 1;
    int height = 1; // rows; written top-down (negative height) when topDown is set
    bool topDown = false;
    int infoSize = 40;
    uint32_t compression = 0;
    // Colour table entries as 0xAARRGGBB, AA the reserved byte.
    std::vector<uint32_t> colours;
    // biClrUsed; by default the table's size when it is shorter than the depth's full table.
    std::optional<uint32_t> clrUsed;
    // Pixels, top row first: palette indices, or 0xRRGGBB for 24 bits. Missing pixels are 0.
    std::vector<std::vector<uint32_t>> rows;
    // Bytes for each row's padding (a plain writer leaves 0).
    uint8_t pad = 0;
    uint16_t planes = 1;

    QByteArray bytes() const;
};

// A picture of that depth and size, its pixels still to set.
Bmp sized(int bits, int width, int height);

// The colour of an entry of the installed panel palette (0xRRGGBB).
uint32_t paletteColour(int entry);
// The colour table of the installed panel palette as 0xAARRGGBB entries.
std::vector<uint32_t> installedPaletteEntries();
// The installed Palette.bmp's bytes.
QByteArray installedPaletteFile();

// An 8-bit picture of the given pixel values in the installed palette.
QByteArray indexedPicture(const std::vector<std::vector<uint32_t>>& rows, uint8_t pad = 0);

// Little-endian fields of a file.
uint32_t u32At(const QByteArray& file, qsizetype at);
uint16_t u16At(const QByteArray& file, qsizetype at);

// The colours of a picture as Qt reads it, top row first (0xRRGGBB).
std::vector<std::vector<uint32_t>> coloursOf(const QImage& image);

class BitmapTest : public testsupport::ProgramTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes a file into the scratch folder and returns its path.
    QString writeFile(const QString& relative, const QByteArray& bytes) const;
    QString workCopy() const;

    testsupport::TempDir dir;
    std::optional<testsupport::ScopedEnv> root;
    std::unique_ptr<dao::Database> db;
};

} // namespace bitmaptest
