// The image header the controllers' loader checks, written on files as the build and the loaders
// write it, and the full memory image laid out area by area.
#include "compiler/image_files.h"

#include "tests/support/programtest.h"
#include "tests/support/tempdir.h"
#include "tests/support/vberror.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

using testsupport::errorOf;

QByteArray hex(const char* text)
{
    return QByteArray::fromHex(text);
}

// n bytes of value v.
QByteArray fill(qsizetype n, int v)
{
    return QByteArray(n, char(v));
}

struct HeaderCase {
    const char* name;
    QByteArray file;
    int16_t kind;
    qsizetype at;      // where the header lands
    QByteArray header; // the 8 bytes expected there; empty: the file stays as it was
};

std::vector<HeaderCase> headerCases()
{
    return {
        // L = 1; the position past the end repeats the byte at offset 8.
        {"NineBytes", fill(8, 0x55) + hex("10"), 0, 0, hex("00000001A5C3F02F")},
        // A file ending in 0xFF counts one more 0xFF.
        {"EndsInFF", fill(8, 0) + hex("01FF"), 0, 0, hex("00000002A5C3F1F0")},
        // Nothing summed before the position past the end: it counts 0.
        {"HeaderOnly", fill(8, 0x77), 0, 0, hex("00000000A5C3F00F")},
        {"TooShort", fill(7, 0x77), 0, 0, QByteArray()},
        // Kind 1: L is 0x16FFF - 8 whatever the length; the missing bytes repeat the last one.
        {"FirmwareRegion32OnShortFile", fill(8, 0) + fill(8, 1), 1, 0, hex("00016FF7A5C29FF7")},
        // Kind 2 sums two positions past the end.
        {"ProgramRegion32", fill(0x17008, 0) + fill(8, 3), 2, 0x17000, hex("00000009A5C3F011")},
        // Kind 4 on 0xF000 + 0x1000 bytes: L = 0xFF8, one position past the end.
        {"ProgramRegion64", fill(0xF008, 0) + fill(0xFF8, 2), 4, 0xF000, hex("00000FF8A5C3EFFD")},
        // Kind 3 reaches the first byte of the program region.
        {"FirmwareRegion64", fill(0xF000, 0) + hex("05") + fill(0xFFF, 0), 3, 0, hex("0000EFF8A5C3F00A")},
        // A kind the loaders do not know acts as the whole file.
        {"UnknownKind", fill(8, 0x55) + hex("10"), 7, 0, hex("00000001A5C3F02F")},
    };
}

class ImageHeaderTest : public testsupport::ProgramTest {
protected:
    testsupport::TempDir dir;
};

TEST_F(ImageHeaderTest, EdgeCasesByteForByte)
{
    for (const HeaderCase& c : headerCases()) {
        SCOPED_TRACE(c.name);
        const QString path = dir.file(QLatin1String(c.name) + QStringLiteral(".bin"));
        dir.write(QLatin1String(c.name) + QStringLiteral(".bin"), c.file);
        ImageFiles::CalcolaCheckFileBin(path, c.kind);
        const QByteArray after = dir.read(QLatin1String(c.name) + QStringLiteral(".bin"));
        QByteArray expected = c.file;
        if (!c.header.isEmpty())
            expected.replace(c.at, 8, c.header);
        ASSERT_EQ(after.size(), expected.size());
        EXPECT_EQ(after.mid(c.at, 8).toHex(), expected.mid(c.at, 8).toHex());
        EXPECT_TRUE(after == expected) << "only the header's 8 bytes change";

        // Writing it again gives the same file.
        ImageFiles::CalcolaCheckFileBin(path, c.kind);
        EXPECT_TRUE(dir.read(QLatin1String(c.name) + QStringLiteral(".bin")) == expected);
    }
}

TEST_F(ImageHeaderTest, FirmwareThenProgramRegionOfTheDownloadCopy)
{
    // The 64 KB download copy gets kinds 3 then 4: the firmware sum saw the program region's
    // first byte before its header replaced it.
    const QString path = dir.file(QStringLiteral("Prg2.bin"));
    dir.write(QStringLiteral("Prg2.bin"), fill(0xF000, 0) + hex("05") + fill(0xFFF, 0));
    ImageFiles::CalcolaCheckFileBin(path, ImageFiles::Firmware64);
    ImageFiles::CalcolaCheckFileBin(path, ImageFiles::Program64);
    const QByteArray after = dir.read(QStringLiteral("Prg2.bin"));
    EXPECT_EQ(after.left(8).toHex(), hex("0000EFF8A5C3F00A").toHex());
    EXPECT_EQ(after.mid(0xF000, 8).toHex(), hex("00000FF8A5C3F00F").toHex());
}

TEST_F(ImageHeaderTest, PanelFillKeepsTheHeaderOfTheUnfilledContents)
{
    const QString shortFile = dir.file(QStringLiteral("Ladder_FF.bin"));
    dir.write(QStringLiteral("Ladder_FF.bin"), fill(8, 0) + fill(8, 1));
    ImageFiles::CalcolaCheckFileBinExt(shortFile, true);
    const QByteArray filled = dir.read(QStringLiteral("Ladder_FF.bin"));
    ASSERT_EQ(filled.size(), ImageFiles::kPanelFillSize);
    EXPECT_EQ(filled.left(8).toHex(), hex("00000008A5C3F006").toHex());
    EXPECT_TRUE(filled.mid(16) == fill(ImageFiles::kPanelFillSize - 16, 0xFF));

    // Long enough already: nothing is appended.
    const QString full = dir.file(QStringLiteral("full.bin"));
    dir.write(QStringLiteral("full.bin"), fill(ImageFiles::kPanelFillSize + 3, 0));
    ImageFiles::CalcolaCheckFileBinExt(full, true);
    EXPECT_EQ(dir.read(QStringLiteral("full.bin")).size(), ImageFiles::kPanelFillSize + 3);

    // Without the fill it is the whole-file header.
    const QString plain = dir.file(QStringLiteral("plain.bin"));
    dir.write(QStringLiteral("plain.bin"), fill(8, 0x55) + hex("10"));
    ImageFiles::CalcolaCheckFileBinExt(plain, false);
    EXPECT_EQ(dir.read(QStringLiteral("plain.bin")).toHex(), (hex("00000001A5C3F02F") + hex("10")).toHex());
}

TEST_F(ImageHeaderTest, MissingImageIsLeftEmptyForTheSizeCheck)
{
    const QString path = dir.file(QStringLiteral("Ladder.bin"));
    ImageFiles::CalcolaCheckFileBinPanel(path);
    ASSERT_TRUE(QFile::exists(path));
    EXPECT_TRUE(dir.read(QStringLiteral("Ladder.bin")).isEmpty());
}

// ---- memory image ----

struct LayoutParts {
    QByteArray kernel, firmware, ladder;
};

LayoutParts parts(qsizetype kernel, qsizetype firmware, qsizetype ladder)
{
    // Distinct values, so that a shifted area shows.
    return {fill(8, 0) + fill(kernel - 8, 0x4B), fill(firmware - 1, 0x46) + hex("E7"), fill(ladder - 1, 0x50) + hex("C3")};
}

TEST_F(ImageHeaderTest, MemoryImageAreaByArea)
{
    const ImageFiles::FlashLayout layout = ImageFiles::kLayout64;
    const LayoutParts p = parts(0x200, 0xEFFF, 0x300);
    const QByteArray image = ImageFiles::FlashImageLayout(p.kernel, p.firmware, p.ladder, layout);
    ASSERT_EQ(image.size(), 0x1000 + 0xF000 + 0x10000);
    QByteArray kernel = p.kernel;
    ImageFiles::WriteImageHeader(kernel, ImageFiles::WholeFile);
    EXPECT_TRUE(image.left(0x200) == kernel) << "the kernel with its header";
    EXPECT_TRUE(image.mid(0x200, 0xE00) == fill(0xE00, 0xFF));
    EXPECT_TRUE(image.mid(0x1000, 0xEFFF) == p.firmware);
    EXPECT_EQ(uint8_t(image[0xFFFF]), 0xE7) << "the firmware's last byte completes its area";
    EXPECT_TRUE(image.mid(0x10000, 0x300) == p.ladder) << "the program area starts at 0x10000";
    EXPECT_EQ(uint8_t(image[0x10300]), 0xC3);
    EXPECT_TRUE(image.mid(0x10301) == fill(0x10000 - 0x301, 0xFF));
}

TEST_F(ImageHeaderTest, MemoryImageEdges)
{
    // A kernel of 4096 bytes takes the whole kernel area; a program of exactly the area's size
    // fills it with no repeated byte, a longer one gives only its first bytes.
    const LayoutParts exact = parts(0x1000, 0x16FFF, 0x10000);
    const QByteArray image32 = ImageFiles::FlashImageLayout(exact.kernel, exact.firmware, exact.ladder, ImageFiles::kLayout32);
    ASSERT_EQ(image32.size(), 0x1000 + 0x17000 + 0x10000);
    EXPECT_EQ(image32.mid(0x1000, 4).toHex(), exact.firmware.left(4).toHex());
    EXPECT_TRUE(image32.mid(0x18000) == exact.ladder);

    const LayoutParts longer = parts(0x100, 0xEFFF, 0x10010);
    const QByteArray cut = ImageFiles::FlashImageLayout(longer.kernel, longer.firmware, longer.ladder, ImageFiles::kLayout64);
    EXPECT_TRUE(cut.mid(0x10000) == longer.ladder.left(0x10000));

    // The logic image follows the program area with its last byte again.
    const LayoutParts panel = parts(0x100, 0x1EFFF, 0x1000);
    const QByteArray logic = fill(0x20, 0x11) + hex("99");
    const QByteArray mt560 = ImageFiles::FlashImageLayout(panel.kernel, panel.firmware, panel.ladder, ImageFiles::kLayoutMT560, &logic);
    ASSERT_EQ(mt560.size(), 0x20000 + 0x60000 + logic.size() + 1);
    EXPECT_TRUE(mt560.mid(0x80000) == logic + hex("99"));
}

TEST_F(ImageHeaderTest, MemoryImageRefusesWhatDoesNotFit)
{
    const LayoutParts good = parts(0x100, 0xEFFF, 0x100);
    struct Bad {
        const char* name;
        QByteArray kernel, firmware;
    } const bad[] = {
        {"EmptyKernel", QByteArray(), good.firmware},
        {"KernelOver4096", fill(0x1001, 0), good.firmware},
        {"FirmwareOfAnotherLength", good.kernel, good.firmware + hex("00")},
        {"FirmwareOfTheOtherLayout", good.kernel, fill(0x16FFF, 0)},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.name);
        EXPECT_EQ(errorOf([&] { ImageFiles::FlashImageLayout(b.kernel, b.firmware, good.ladder, ImageFiles::kLayout64); }), 2009);
    }
}

} // namespace
