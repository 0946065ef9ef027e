#pragma once
// The three split routines of the downloader: each cuts an exported program file
// (platform/comm/lxbinformat.h) into the image files its load modes send. Window-free: the
// caller writes the files it is given into the program folder, each anew.
#include "platform/comm/lxbinformat.h"
#include "platform/comm/memorymap.h"

#include <QByteArray>
#include <cstdint>
#include <optional>

namespace quentor {

// The files one routine writes, with their bytes; a file it does not write stays absent (an
// earlier one of that name is left as it was). Not complete: a program length that does not fit
// 32 bits signed, a region that reaches past the image, or an image larger than the memory area
// it is sent to: the files then hold what the file gives (those made before the length was known
// stay empty), and the caller writes none of them.
struct PrgFiles {
    std::optional<QByteArray> Prg, PrgExt, PrgExtFF, Fpga;
    bool complete = true;
};

// Controllers: Prg.bin, the firmware region and the program region (header and L bytes). A
// Prg.bin over kControllerPrgLimit would lose its tail in the loader: the split is not complete.
inline constexpr qsizetype kControllerPrgLimit = memorymap::kFirmwareAndProgram;
PrgFiles CreaFilePrg(const QByteArray& file);
// MT640: Prg.bin, the firmware region; PrgExt.bin, the program region, which must fit the
// program area (lxbin::kProgramAreaMT640).
PrgFiles CreaFilePrgMT640(const QByteArray& file);
// MT560: Prg.bin and PrgExt.bin as the MT640's (PrgExt.bin cut at the program area's end),
// PrgExtFF.bin the whole program area, Fpga.bin what lies between it and the trailer, which
// must fit the expansion's area (lxbin::kLogicAreaMT560).
PrgFiles CreaFilePrgMT560(const QByteArray& file);

// A row of the device table: the controller identifier of a file's trailer, the entry shown for
// it, the speed index the search tries first, what the loader sends and how the file is cut.
struct DeviceRow {
    int16_t id;
    int16_t listIndex;
    int16_t connectSpeedIndex;
    int16_t loadMode;
    PrgFiles (*split)(const QByteArray& file);
};
// The row of an identifier; nullptr for an identifier no row names.
const DeviceRow* deviceRow(int id);

// A whole exported file checked before anything is written: its trailer, its device row and its
// complete images.
struct CheckedFile {
    enum Verdict { Invalid, Unsupported, Valid } verdict = Invalid;
    lxbin::Trailer trailer;
    const DeviceRow* row = nullptr;
    PrgFiles files;
};
CheckedFile checkExportedFile(const QByteArray& file);

} // namespace quentor
