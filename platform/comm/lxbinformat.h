#pragma once
// The exported program file (.lxbin): the memory image less its kernel area, then an 8-byte
// trailer "LADRIX", the controller identifier and a speed index. Ladrix40 writes it and the
// stand-alone downloader reads it, so both take the offsets and the trailer from here.
#include <QByteArray>
#include <cstdint>
#include <optional>

namespace lxbin {

inline constexpr char kMark[] = "LADRIX";
inline constexpr qsizetype kMarkLength = 6;
inline constexpr qsizetype kTrailerLength = 8;

// The memory image's kernel area, which the export leaves out.
inline constexpr qsizetype kKernelArea = 0x1000;

// Offsets in the exported file: the program region's 8-byte header (its length less 8,
// big-endian, then the masked sum) of the controllers and of the panels, the end of the MT560's
// program area and so the start of its logic image.
inline constexpr qsizetype kRegionHeaderLength = 8;
inline constexpr qsizetype kProgramAtController = 0xF000;
inline constexpr qsizetype kProgramAtPanel = 0x1F000;
inline constexpr qsizetype kProgramAreaMT560 = 0x60000;
inline constexpr qsizetype kLogicAtMT560 = kProgramAtPanel + kProgramAreaMT560;
// The memory areas the panels' images go to: nothing may be sent past them.
inline constexpr qsizetype kProgramAreaMT640 = 0xC0000;
inline constexpr qsizetype kLogicAreaMT560 = 72 * 1024;

struct Trailer {
    uint8_t deviceId = 0;
    uint8_t speedIndex = 0;
};

inline QByteArray trailerBytes(const Trailer& t)
{
    QByteArray out(kMark, kMarkLength);
    out.append(char(t.deviceId));
    out.append(char(t.speedIndex));
    return out;
}

// The trailer of a file's bytes; none when the file is shorter than a trailer or its mark is
// not "LADRIX" exactly (case counts).
inline std::optional<Trailer> readTrailer(const QByteArray& file)
{
    if (file.size() < kTrailerLength)
        return std::nullopt;
    const qsizetype at = file.size() - kTrailerLength;
    if (file.mid(at, kMarkLength) != QByteArray(kMark, kMarkLength))
        return std::nullopt;
    return Trailer{uint8_t(file[at + 6]), uint8_t(file[at + 7])};
}

} // namespace lxbin
