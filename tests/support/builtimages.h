#pragma once
// Images shaped as the build leaves them in Vostek/Comm, with made-up contents: a firmware that
// fills its area but one byte, a program with its header, the memory image of a layout, the
// MT560's filled program. The loaders' checks take them as built; a test cuts or pads them to
// make them wrong.
#include "compiler/image_files.h"
#include "platform/comm/memorymap.h"

#include <QByteArray>

namespace testsupport {

// Bytes that differ from their neighbours and from one seed to the next.
inline QByteArray madeUpBytes(qsizetype n, int seed)
{
    QByteArray b(n, Qt::Uninitialized);
    for (qsizetype i = 0; i < n; ++i)
        b[i] = char((i * 11 + seed * 7 + (i >> 9)) & 0xFF);
    return b;
}

inline QByteArray withWholeFileHeader(QByteArray bytes)
{
    ImageFiles::WriteImageHeader(bytes, ImageFiles::WholeFile);
    return bytes;
}

inline QByteArray builtFirmware(const memorymap::MemoryMap& map, int seed)
{
    return withWholeFileHeader(madeUpBytes(map.firmwareArea - 1, seed));
}

inline QByteArray builtProgram(qsizetype size, int seed)
{
    return withWholeFileHeader(madeUpBytes(size, seed));
}

// Ladder_FF.bin: the program's header, then 0xFF to the whole program area.
inline QByteArray builtFilledProgram(const memorymap::MemoryMap& map, qsizetype size, int seed)
{
    QByteArray b = builtProgram(size, seed);
    b.append(QByteArray(map.programArea - size, char(0xFF)));
    return b;
}

// MemoFirmLadd.bin of a layout: a small kernel, the firmware, a program of programSize bytes
// and, when logicSize is given, the logic image.
inline QByteArray builtMemoryImage(const memorymap::MemoryMap& map, qsizetype programSize, int seed,
                                   qsizetype logicSize = 0)
{
    const QByteArray logic = madeUpBytes(logicSize, seed + 3);
    return ImageFiles::FlashImageLayout(withWholeFileHeader(madeUpBytes(40, seed + 1)), builtFirmware(map, seed),
                                        builtProgram(programSize, seed + 2),
                                        ImageFiles::FlashLayout{int32_t(map.firmwareArea), int32_t(map.imageProgramArea)},
                                        logicSize > 0 ? &logic : nullptr);
}

} // namespace testsupport
