#pragma once
// Exported files as the programming environment writes them, over memory images its build
// assembles: for the downloader's round trips from the export to the controller's memory.
#include "compiler/image_files.h"
#include "core/lxbin_export.h"

#include <QByteArray>
#include <gtest/gtest.h>

namespace quentortest {

inline QByteArray pattern(qsizetype n, int seed)
{
    QByteArray out(n, '\0');
    for (qsizetype i = 0; i < n; ++i)
        out[i] = char((i * 13 + seed + i / 509) % 251);
    return out;
}

// A program region as the build makes it: its header, then the program.
inline QByteArray programRegion(qsizetype programBytes)
{
    QByteArray region = QByteArray(8, '\0') + pattern(programBytes, 5);
    EXPECT_TRUE(ImageFiles::WriteImageHeader(region, ImageFiles::WholeFile));
    return region;
}

struct Exported {
    QByteArray file;
    QByteArray region;
    QByteArray logic;
};

inline Exported exportFor(const char* model, int id, const ImageFiles::FlashLayout& layout, qsizetype programBytes,
                          qsizetype logicBytes = 0)
{
    Exported out;
    out.region = programRegion(programBytes);
    out.logic = pattern(logicBytes, 9);
    // The firmware carries its header as the build's does: the controller checks every region.
    QByteArray firmware = QByteArray(8, '\0') + pattern(layout.firmwareArea - 1 - 8, 3);
    EXPECT_TRUE(ImageFiles::WriteImageHeader(firmware, ImageFiles::WholeFile));
    const QByteArray image = ImageFiles::FlashImageLayout(pattern(0x800, 1), firmware, out.region, layout,
                                                          logicBytes ? &out.logic : nullptr);
    const core::LxbinFile exported = core::MakeLxbinFile(image, QLatin1String(model), id);
    EXPECT_EQ(exported.refusedText, 0);
    out.file = exported.bytes;
    return out;
}

} // namespace quentortest
