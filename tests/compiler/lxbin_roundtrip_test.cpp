// The memory image the build assembles, exported and cut again by the downloader's split: each
// model's images come back as the build laid them out, and the trailer names the model.
#include "compiler/image_files.h"
#include "core/lxbin_export.h"
#include "platform/comm/lxbinformat.h"
#include "quentor/lxbin_split.h"

#include <gtest/gtest.h>

namespace {

// Byte i is (i*seed + i/253 + seed) mod 256. The i/253 term shifts the sequence so it does not
// repeat every 256 bytes; for seed 3 it begins 3, 6, 9.
QByteArray pattern(qsizetype size, int seed)
{
    QByteArray bytes(size, '\0');
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char((i * seed + i / 253 + seed) % 256);
    return bytes;
}

// The bytes are taken by value, so the header goes over the first 8 bytes of a copy only.
QByteArray withHeader(QByteArray bytes)
{
    ImageFiles::WriteImageHeader(bytes, ImageFiles::WholeFile);
    return bytes;
}

// An area's bytes as the layout writes them: the image, its last byte again, then 0xFF.
QByteArray area(const QByteArray& bytes, qsizetype size)
{
    // A 0x1235-byte ladder gives 0x1236 bytes before the 0xFF fill, so size must be at least
    // bytes.size() + 1.
    QByteArray out = bytes + bytes.right(1);
    return out + QByteArray(size - out.size(), char(0xFF));
}

} // namespace

TEST(LxbinRoundTrip, SplitGivesTheBuiltRegionsBack)
{
    // Selects which of the downloader's split functions cuts the case.
    enum Split { Controller, MT640, MT560 };
    struct Case {
        const char* type;
        int32_t id;
        ImageFiles::FlashLayout layout;
        Split split;
        bool logic;
        // The speed index the trailer must carry for this model.
        uint8_t speed;
    } const cases[] = {
        {"KR480x1", 5, ImageFiles::kLayout64, Controller, false, 11},
        {"KR470A", 2, ImageFiles::kLayout64, Controller, false, 11},
        {"MT640", 40, ImageFiles::kLayoutMT640, MT640, false, 8},
        {"MT560", 41, ImageFiles::kLayoutMT560, MT560, true, 8},
        {"MT560", 41, ImageFiles::kLayoutMT560, MT560, false, 8},
    };
    // The sizes are not round and the seeds differ, so a shifted or swapped area shows.
    const QByteArray kernel = pattern(0x300, 3);
    const QByteArray ladder = withHeader(pattern(0x1235, 7));
    const QByteArray logic = pattern(0x2345, 11);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + (c.logic ? " with logic image" : ""));
        // The firmware is one byte short of its area, because the layout repeats the last byte to
        // fill it, as firmwareRegion expects.
        const QByteArray firmware = withHeader(pattern(c.layout.firmwareArea - 1, 5));
        const QByteArray memo = ImageFiles::FlashImageLayout(kernel, firmware, ladder, c.layout, c.logic ? &logic : nullptr);
        const core::LxbinFile file = core::MakeLxbinFile(memo, QLatin1String(c.type), c.id);
        ASSERT_EQ(file.refusedText, 0);

        const std::optional<lxbin::Trailer> trailer = lxbin::readTrailer(file.bytes);
        ASSERT_TRUE(trailer);
        EXPECT_EQ(trailer->deviceId, c.id);
        EXPECT_EQ(trailer->speedIndex, c.speed);

        const QByteArray firmwareRegion = firmware + firmware.right(1);
        quentor::PrgFiles files;
        switch (c.split) {
        case Controller:
            files = quentor::CreaFilePrg(file.bytes);
            ASSERT_TRUE(files.Prg);
            // A controller split gives one file: the full firmware area followed by the ladder
            // image as built, without its fill.
            EXPECT_TRUE(*files.Prg == firmwareRegion + ladder);
            EXPECT_FALSE(files.PrgExt || files.PrgExtFF || files.Fpga);
            break;
        case MT640:
            files = quentor::CreaFilePrgMT640(file.bytes);
            ASSERT_TRUE(files.Prg && files.PrgExt);
            EXPECT_TRUE(*files.Prg == firmwareRegion);
            EXPECT_TRUE(*files.PrgExt == ladder);
            EXPECT_FALSE(files.PrgExtFF || files.Fpga);
            break;
        case MT560:
            files = quentor::CreaFilePrgMT560(file.bytes);
            ASSERT_TRUE(files.Prg && files.PrgExt && files.PrgExtFF && files.Fpga);
            EXPECT_TRUE(*files.Prg == firmwareRegion);
            EXPECT_TRUE(*files.PrgExt == ladder);
            // PrgExtFF is the whole program area: the ladder, its last byte again, then 0xFF.
            EXPECT_TRUE(*files.PrgExtFF == area(ladder, c.layout.programArea));
            // The logic image as the layout holds it, its last byte repeated.
            EXPECT_TRUE(*files.Fpga == (c.logic ? logic + logic.right(1) : QByteArray()));
            break;
        }
        // Every split must report its file set complete.
        EXPECT_TRUE(files.complete);
    }
}
