#pragma once
// The controller images: the 8-byte image header of a region (length, masked byte sum) and the
// full memory image MemoFirmLadd.bin. The build writes them; the two loader windows' header
// members forward to the three file operations here.
#include "platform/comm/lxbinformat.h"

#include <QByteArray>
#include <QString>
#include <cstdint>

namespace ImageFiles {

// Region kinds of the header (the loaders' `tipo`); any other value acts as kind 0.
enum ImageRegionKind : int16_t {
    WholeFile = 0,
    Firmware32 = 1, // firmware region of Prg2.bin, 32 KB program layout
    Program32 = 2,  // its program region
    Firmware64 = 3, // firmware region of Prg2.bin, 64 KB program layout
    Program64 = 4,  // its program region
};

// The firmware region's length value in the 32 KB layout (one byte short of 0x17000).
constexpr int32_t kFirmware32Length = 0x16FFF;
constexpr int32_t kFirmware64Length = 0xF000;
// The size a panel's Ladder_FF.bin is filled to.
constexpr int32_t kPanelFillSize = 0x60000;

// Writes the header of the region of `kind` into bytes (in memory). False when the region is
// shorter than its 8 header bytes: nothing changes then. A summed position past the end repeats
// the byte summed before it, or counts 0 when none was, so a header written again is the same.
bool WriteImageHeader(QByteArray& bytes, int16_t kind);

// The three file operations of the loaders. A missing file is left behind empty (the build's
// size check reports it); a file too short for a header keeps its bytes. The file is replaced
// through a temporary file; a file that cannot be read or written is reported to the caller.
// FormLoadH8S2134A.CalcolaCheckFileBin
void CalcolaCheckFileBin(const QString& file, int16_t tipo);
// FormLoadH8S2134AF_1AD.CalcolaCheckFileBin: kind 0.
void CalcolaCheckFileBinPanel(const QString& file);
// FormLoadH8S2134AF_1AD.CalcolaCheckFileBinExt: kind 0, then with riempiSpazi the file is
// filled with 0xFF to kPanelFillSize bytes (the header keeps the unfilled length and sum).
void CalcolaCheckFileBinExt(const QString& file, bool riempiSpazi);

// Memory image layout of MemoFirmLadd.bin: the kernel (with its kind-0 header) filled with 0xFF
// to 0x1000, the firmware area (Firmware.bin and its last byte again), the program area of
// programArea bytes (Ladder.bin, its last byte again when shorter, then 0xFF), then, when
// logic is given, the logic image and its last byte again.
struct FlashLayout {
    int32_t firmwareArea; // bytes of the firmware area, Firmware.bin + 1
    int32_t programArea;
};
constexpr int32_t kKernelArea = 0x1000;
constexpr FlashLayout kLayout64{0xF000, 0x10000};   // program area from 0x10000
constexpr FlashLayout kLayout32{0x17000, 0x10000};  // program area from 0x18000
constexpr FlashLayout kLayoutMT640{0x1F000, 0xC0000}; // program area from 0x20000
constexpr FlashLayout kLayoutMT560{0x1F000, 0x60000};
// The exported file (the image from kKernelArea on) has the program region where the
// downloader reads its length, and the MT560's logic image where it cuts it.
static_assert(kKernelArea == lxbin::kKernelArea);
static_assert(kLayout64.firmwareArea == lxbin::kProgramAtController);
static_assert(kLayoutMT640.firmwareArea == lxbin::kProgramAtPanel && kLayoutMT560.firmwareArea == lxbin::kProgramAtPanel);
static_assert(kLayoutMT560.programArea == lxbin::kProgramAreaMT560);
static_assert(kLayoutMT640.programArea == lxbin::kProgramAreaMT640);

// Builds the memory image from the files' bytes; raises a vb::Error (number 2009, the file and
// what is wrong) for a kernel that is empty or over 0x1000 bytes and a firmware image of
// another length than firmwareArea - 1.
QByteArray FlashImageLayout(const QByteArray& kernel, const QByteArray& firmware, const QByteArray& ladder,
                            const FlashLayout& layout, const QByteArray* logic = nullptr);

} // namespace ImageFiles
