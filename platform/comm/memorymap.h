#pragma once
// The controllers' memory as the boot-mode loaders see it, and the checks an image passes before
// its first frame goes out: it must fit the area it is sent to, be as long as its own header
// says and have the layout of the model it goes to. Ladrix40's loaders and Quentor's split take
// their areas from here, so both refuse the same images.
#include "platform/comm/lxbinformat.h"

#include <QByteArray>
#include <cstdint>
#include <vector>

namespace memorymap {

// The boot kernel at the start of the flash, before the firmware.
inline constexpr qsizetype kKernelArea = lxbin::kKernelArea;
// The controllers' on-chip flash; the firmware kernel's frames from 0 land above the kernel
// area, so they reach at most kFirmwareAndProgram bytes. The panels' internal flash is the same.
inline constexpr qsizetype kControllerFlash = 0x20000;
inline constexpr qsizetype kFirmwareAndProgram = kControllerFlash - kKernelArea;
// The panels' program flash starts at this frame address.
inline constexpr uint32_t kPanelProgramStart = 0x20000;

// One model's memory in one program layout.
struct MemoryMap {
    qsizetype firmwareArea;      // Firmware.bin and its repeated last byte
    qsizetype programArea;       // the program (on a panel with its message table)
    qsizetype imageProgramArea;  // the memory image's program area (larger than the flash's on the 32 KB layout)
    qsizetype imageEnd;          // the memory image past this holds nothing the flash keeps (0: no end)
    qsizetype logicArea;         // the expansion's logic image; 0: none
    qsizetype bootLoaderArea;
};

inline constexpr MemoryMap kController64{0xF000, 0x10000, 0x10000, kControllerFlash, 0, 0x10000};
inline constexpr MemoryMap kController32{0x17000, 0x8000, 0x10000, kControllerFlash, 0, 0x10000};
inline constexpr MemoryMap kMT640{lxbin::kProgramAtPanel, lxbin::kProgramAreaMT640, lxbin::kProgramAreaMT640, 0, 0,
                                  lxbin::kProgramAreaMT640};
inline constexpr MemoryMap kMT560{lxbin::kProgramAtPanel, lxbin::kProgramAreaMT560, lxbin::kProgramAreaMT560, 0,
                                  lxbin::kLogicAreaMT560, lxbin::kProgramAreaMT560};
static_assert(kController64.firmwareArea == lxbin::kProgramAtController);
static_assert(kMT640.firmwareArea == kFirmwareAndProgram && kController64.firmwareArea + kController64.programArea == kFirmwareAndProgram
              && kController32.firmwareArea + kController32.programArea == kFirmwareAndProgram);

// The areas a refusal names.
enum class Area { BootLoader, Firmware, Program, FirmwareAndProgram, MemoryImage, Logic };

struct Verdict {
    enum Problem {
        Fits,
        TooLong,     // size bytes do not fit the area's limit
        Incomplete,  // size bytes where its header or layout needs limit
        OtherModel,  // the area holds size bytes in this image, limit in the model's
    } problem = Fits;
    Area area = Area::Program;
    qsizetype size = 0;
    qsizetype limit = 0;
    // What to send when it fits: the image less a tail past the flash's end that holds only
    // erased bytes (0xFF), which the controller keeps anyway.
    qsizetype sendLength = 0;
    bool fits() const { return problem == Fits; }
};

// The length an 8-byte image header at `at` declares for its region (its length field + 8);
// -1 when the header lies past the image.
qsizetype declaredLength(const QByteArray& image, qsizetype at);

// What an image is to its loader, and the check that goes with it.
enum class Role { BootLoader, Firmware, Program, FilledProgram, FirmwareAndProgram, MemoryImage, Logic };
// maps: the model's layouts (the first where the role takes one only); logicBytes: see
// checkMemoryImage.
Verdict check(Role role, const QByteArray& image, const std::vector<MemoryMap>& maps, qsizetype logicBytes = 0);

// A boot loader: no header, 1 to bootLoaderArea bytes.
Verdict checkBootLoader(const QByteArray& image, const MemoryMap& map);
// Firmware.bin as the build made it: one byte short of its area, and as long as its header says.
Verdict checkFirmware(const QByteArray& image, const MemoryMap& map);
// Ladder.bin as the build made it: at most the program area, and as long as its header says.
Verdict checkProgram(const QByteArray& image, const MemoryMap& map);
// The MT560's Ladder_FF.bin: the program filled with 0xFF to the whole program area.
Verdict checkFilledProgram(const QByteArray& image, const MemoryMap& map);
// FirmLadd.bin (no header from the build; the loader writes the firmware region's and the
// program region's): at least the firmware area and the program's header, at most the flash
// above the kernel area.
Verdict checkFirmwareAndProgram(const QByteArray& image, const MemoryMap& map);
// MemoFirmLadd.bin in one of the layouts the model may have: the kernel area, the firmware area
// its header names, the program area (its header within the flash's), then, when logicBytes is
// not 0, the logic image the build appends (logicBytes, within the logic area) and its repeated
// last byte.
Verdict checkMemoryImage(const QByteArray& image, const std::vector<MemoryMap>& layouts, qsizetype logicBytes = 0);
// Fpga.bit: at most the logic area.
Verdict checkLogic(const QByteArray& image, const MemoryMap& map);

} // namespace memorymap
