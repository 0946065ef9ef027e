// The memory image checks the loaders' window tests do not reach: what lies past the flash of
// the 32 KB layout, a program header that claims more than its area, and the MT560's logic image.
#include "platform/comm/memorymap.h"

#include <gtest/gtest.h>

namespace {

using memorymap::Area;
using memorymap::Verdict;

// A memory image of a layout: 0xFF throughout, the firmware's header naming its length, the
// program's header naming programBytes, then logicBytes of logic and its repeated last byte.
QByteArray memoryImage(const memorymap::MemoryMap& map, qsizetype programBytes, qsizetype logicBytes = 0)
{
    const qsizetype programAt = memorymap::kKernelArea + map.firmwareArea;
    QByteArray b(programAt + map.imageProgramArea + (logicBytes > 0 ? logicBytes + 1 : 0), char(0xFF));
    auto header = [&b](qsizetype at, qsizetype declared) {
        const quint32 l = quint32(declared - 8);
        for (int i = 0; i < 4; ++i)
            b[at + i] = char(l >> (24 - 8 * i));
    };
    header(memorymap::kKernelArea, map.firmwareArea - 1);
    header(programAt, programBytes);
    return b;
}

TEST(MemoryMap, MemoryImagesAtTheirEdges)
{
    struct Case {
        const char* what;
        QByteArray image;
        std::vector<memorymap::MemoryMap> layouts;
        qsizetype logicBytes;
        Verdict::Problem problem;
        Area area;
        qsizetype sendLength; // when it fits
    };
    QByteArray dirtyTail = memoryImage(memorymap::kController32, 0x100);
    dirtyTail[dirtyTail.size() - 1] = 0;
    const std::vector<memorymap::MemoryMap> controller{memorymap::kController64, memorymap::kController32};
    const std::vector<memorymap::MemoryMap> mt560{memorymap::kMT560};
    const Case cases[] = {
        {"32 KB layout, erased past the flash", memoryImage(memorymap::kController32, 0x100), controller, 0, Verdict::Fits, Area::MemoryImage, 0x20000},
        {"32 KB layout, a written byte past the flash", dirtyTail, controller, 0, Verdict::TooLong, Area::MemoryImage, 0},
        {"32 KB layout, a program header past its area", memoryImage(memorymap::kController32, 0x8001), controller, 0, Verdict::TooLong, Area::Program, 0},
        {"64 KB layout, a program filling its area", memoryImage(memorymap::kController64, 0x10000), controller, 0, Verdict::Fits, Area::MemoryImage, 0x20000},
        {"MT560 with its logic image", memoryImage(memorymap::kMT560, 0x100, 0x1000), mt560, 0x1000, Verdict::Fits, Area::MemoryImage, 0x81001},
        {"MT560 without the logic image the build puts in", memoryImage(memorymap::kMT560, 0x100), mt560, 0x1000, Verdict::Incomplete, Area::MemoryImage, 0},
        {"MT560 with a logic image past its area", memoryImage(memorymap::kMT560, 0x100, 72 * 1024 + 1), mt560, 72 * 1024 + 1, Verdict::TooLong, Area::Logic, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Verdict v = memorymap::check(memorymap::Role::MemoryImage, c.image, c.layouts, c.logicBytes);
        EXPECT_EQ(v.problem, c.problem);
        if (v.fits())
            EXPECT_EQ(v.sendLength, c.sendLength);
        else
            EXPECT_EQ(v.area, c.area);
    }
}

TEST(MemoryMap, AnEmptyBootLoaderIsIncompleteAndTheLimitIsTheProgramArea)
{
    EXPECT_EQ(memorymap::check(memorymap::Role::BootLoader, {}, {memorymap::kController64}).problem, Verdict::Incomplete);
    for (const memorymap::MemoryMap& map : {memorymap::kController64, memorymap::kMT640, memorymap::kMT560}) {
        EXPECT_TRUE(memorymap::check(memorymap::Role::BootLoader, QByteArray(map.programArea, 'b'), {map}).fits());
        EXPECT_EQ(memorymap::check(memorymap::Role::BootLoader, QByteArray(map.programArea + 1, 'b'), {map}).problem,
                  Verdict::TooLong);
    }
}

} // namespace
