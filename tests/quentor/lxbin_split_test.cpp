// The exported file as the downloader reads it: the trailer that makes it valid, and the split
// routines on lengths the layout does not give (past the file, beyond 32 bits, past the memory
// areas the images go to).
#include "platform/comm/lxbinformat.h"
#include "quentor/lxbin_split.h"

#include <gtest/gtest.h>

namespace {

QByteArray trailer(uint8_t id, uint8_t speed)
{
    return QByteArray("LADRIX") + char(id) + char(speed);
}

QByteArray bigEndian(uint32_t v)
{
    const char bytes[] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    return QByteArray(bytes, 4);
}

// An exported file of imageSize image bytes whose region header at `at` holds length l.
QByteArray exported(qsizetype imageSize, qsizetype at, uint32_t l, uint8_t id = 41)
{
    QByteArray image(imageSize, '\0');
    for (qsizetype i = 0; i < imageSize; ++i)
        image[i] = char(i % 249);
    if (at + 4 <= imageSize)
        image.replace(at, 4, bigEndian(l));
    return image + trailer(id, 8);
}

} // namespace

TEST(LxbinTrailer, ValidOnlyWithTheExactMark)
{
    struct Case {
        const char* what;
        QByteArray file;
        bool valid;
    } const cases[] = {
        {"trailer alone", trailer(2, 8), true},
        {"image and trailer", QByteArray(100, 'x') + trailer(255, 11), true},
        {"empty", QByteArray(), false},
        {"seven bytes", trailer(2, 8).left(7), false},
        {"mark in lower case", QByteArray("ladrix") + char(2) + char(8), false},
        {"mark not at the end", trailer(2, 8) + QByteArray(1, '\0'), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<lxbin::Trailer> t = lxbin::readTrailer(c.file);
        ASSERT_EQ(t.has_value(), c.valid);
        if (t) {
            EXPECT_EQ(t->deviceId, uint8_t(c.file[c.file.size() - 2]));
            EXPECT_EQ(t->speedIndex, uint8_t(c.file[c.file.size() - 1]));
        }
    }
}

// What the areas still hold: an MT560 program region longer than its program area stops at the
// area's end (PrgExtFF.bin is the whole area, and what follows it is the logic image); an MT640
// region and an MT560 logic image that fill their areas exactly are split whole.
TEST(LxbinSplit, ImagesThatFitTheirAreas)
{
    using Routine = quentor::PrgFiles (*)(const QByteArray&);
    struct Case {
        const char* what;
        Routine split;
        QByteArray file;
        qsizetype prgExt, fpga; // bytes of PrgExt.bin and Fpga.bin
    } const cases[] = {
        {"MT560 region longer than its area", quentor::CreaFilePrgMT560, exported(0x7F000 + 0x40, 0x1F000, 0x70000),
         0x60000, 0x40},
        {"MT560 logic image of 72 K", quentor::CreaFilePrgMT560, exported(0x7F000 + 72 * 1024, 0x1F000, 0x100),
         0x108, 72 * 1024},
        {"MT640 region filling its area", quentor::CreaFilePrgMT640, exported(0x1F000 + 0xC0000, 0x1F000, 0xC0000 - 8, 40),
         0xC0000, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const quentor::PrgFiles files = c.split(c.file);
        EXPECT_TRUE(files.complete);
        ASSERT_TRUE(files.Prg && files.PrgExt);
        EXPECT_TRUE(*files.Prg == c.file.left(0x1F000));
        EXPECT_TRUE(*files.PrgExt == c.file.mid(0x1F000, c.prgExt));
        if (c.split == quentor::CreaFilePrgMT560) {
            ASSERT_TRUE(files.PrgExtFF && files.Fpga);
            EXPECT_TRUE(*files.PrgExtFF == c.file.mid(0x1F000, 0x60000));
            EXPECT_TRUE(*files.Fpga == c.file.mid(0x7F000, c.fpga));
        }
    }
}

// Lengths the file cannot give, and images larger than the memory area they go to: every file
// the routine writes is there, empty when the length could not be taken, else holding only image
// bytes (never the trailer), and the split says it is not complete.
TEST(LxbinSplit, LengthsTheFileOrTheAreaCannotHold)
{
    using Routine = quentor::PrgFiles (*)(const QByteArray&);
    struct Case {
        const char* what;
        Routine split;
        QByteArray file;
        qsizetype prg; // bytes of Prg.bin
    } const cases[] = {
        {"controller, length beyond 32 bits signed", quentor::CreaFilePrg, exported(0x10000, 0xF000, 0x7FFF1000), 0},
        {"controller, region past the end", quentor::CreaFilePrg, exported(0x10000, 0xF000, 0x2000), 0x10000},
        {"controller, no header", quentor::CreaFilePrg, exported(0xF002, 0xF000, 0), 0},
        {"controller, program past the loader's 0x1F000 bytes", quentor::CreaFilePrg,
         exported(0x30000, 0xF000, 0x10000), 0xF000 + 8 + 0x10000},
        {"MT640, length beyond 32 bits signed", quentor::CreaFilePrgMT640, exported(0x20000, 0x1F000, 0xFFFFFFF8), 0},
        {"MT640, region past the end", quentor::CreaFilePrgMT640, exported(0x20000, 0x1F000, 0x1000), 0x1F000},
        {"MT640, image too short", quentor::CreaFilePrgMT640, exported(0x100, 0x1F000, 0), 0},
        {"MT640, region past its program area", quentor::CreaFilePrgMT640,
         exported(0x1F000 + 0xC0000 + 8, 0x1F000, 0xC0000, 40), 0x1F000},
        {"MT560, logic image over 72 K", quentor::CreaFilePrgMT560, exported(0x7F000 + 72 * 1024 + 1, 0x1F000, 0x100),
         0x1F000},
        {"MT560, program area cut short", quentor::CreaFilePrgMT560, exported(0x30000, 0x1F000, 0x100), 0x1F000},
        {"MT560, trailer alone", quentor::CreaFilePrgMT560, trailer(41, 8), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const quentor::PrgFiles files = c.split(c.file);
        EXPECT_FALSE(files.complete);
        const QByteArray image = c.file.left(c.file.size() - 8);
        ASSERT_TRUE(files.Prg);
        EXPECT_TRUE(*files.Prg == image.left(c.prg));
        for (const std::optional<QByteArray>* other : {&files.PrgExt, &files.PrgExtFF, &files.Fpga}) {
            if (*other) {
                EXPECT_FALSE((*other)->contains("LADRIX"));
                EXPECT_TRUE(image.contains(**other));
            }
        }
    }
}
