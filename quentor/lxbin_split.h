#pragma once
// The three split routines of the downloader: each cuts an exported program file
// (platform/comm/lxbinformat.h) into the image files its load modes send. Window-free: the
// caller writes the files it is given into the program folder, each anew.
#include <QByteArray>
#include <optional>

namespace quentor {

// The files one routine writes, with their bytes; a file it does not write stays absent (an
// earlier one of that name is left as it was). Not complete: a program length that does not fit
// 32 bits signed, or a region that reaches past the image: the files then hold what the file
// gives (those made before the length was known stay empty), and the caller reports nothing.
struct PrgFiles {
    std::optional<QByteArray> Prg, PrgExt, PrgExtFF, Fpga;
    bool complete = true;
};

// Controllers: Prg.bin, the firmware region and the program region (header and L bytes).
PrgFiles CreaFilePrg(const QByteArray& file);
// MT640: Prg.bin, the firmware region; PrgExt.bin, the program region.
PrgFiles CreaFilePrgMT640(const QByteArray& file);
// MT560: Prg.bin and PrgExt.bin as the MT640's (PrgExt.bin cut at the program area's end),
// PrgExtFF.bin the whole program area, Fpga.bin what lies between it and the trailer.
PrgFiles CreaFilePrgMT560(const QByteArray& file);

} // namespace quentor
