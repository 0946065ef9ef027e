/*
 * Checks an image against a controller's memory map before it is sent. Each role of image (boot
 * loader, firmware, program, filled program, firmware with program, whole memory image, logic) has
 * its own check, and check() picks one by role. Every check returns a Verdict that either fits,
 * carrying the number of bytes to send, or is refused with a problem, the area concerned, the size
 * found and the limit broken. Region lengths come from the 8-byte headers the build writes, read
 * through declaredLength.
 */
#include "platform/comm/memorymap.h"

#include <algorithm>

namespace memorymap {
namespace {

// A verdict with no problem set, only the length to send.
Verdict fits(qsizetype sendLength)
{
    Verdict v;
    v.sendLength = sendLength;
    return v;
}

// size is what was found; limit is what the area allows or what the image needed. The caller can
// report both.
Verdict refused(Verdict::Problem problem, Area area, qsizetype size, qsizetype limit)
{
    Verdict v;
    v.problem = problem;
    v.area = area;
    v.size = size;
    v.limit = limit;
    return v;
}

// An image cut after the build wrote its header ends before the region it declares.
bool cutShort(const QByteArray& image, qsizetype& declared)
{
    // declaredLength gives -1 for an image shorter than a header, so a 5-byte image counts as cut
    // short too.
    declared = declaredLength(image, 0);
    return declared < 0 || declared > image.size();
}

} // namespace

// Reads the header's first four bytes as a big-endian count and adds the header's own 8 bytes: 00
// 00 01 00 gives 256 + 8 = 264. Returns -1 when the header does not lie wholly inside the image.
qsizetype declaredLength(const QByteArray& image, qsizetype at)
{
    if (at < 0 || at + lxbin::kRegionHeaderLength > image.size())
        return -1;
    qsizetype l = 0;
    for (int i = 0; i < 4; ++i)
        l = l * 256 + uint8_t(image[at + i]);
    return l + lxbin::kRegionHeaderLength;
}

Verdict checkBootLoader(const QByteArray& image, const MemoryMap& map)
{
    // An empty image is reported as needing at least one byte.
    if (image.isEmpty())
        return refused(Verdict::Incomplete, Area::BootLoader, 0, 1);
    if (image.size() > map.bootLoaderArea)
        return refused(Verdict::TooLong, Area::BootLoader, image.size(), map.bootLoaderArea);
    return fits(image.size());
}

Verdict checkFirmware(const QByteArray& image, const MemoryMap& map)
{
    // A firmware area of 0x8000 bytes takes an image of exactly 0x7FFF bytes. An image of 0x8000
    // bytes with a sound header passes the length limit and is refused as another model below.
    const qsizetype built = map.firmwareArea - 1;
    if (image.size() > map.firmwareArea)
        return refused(Verdict::TooLong, Area::Firmware, image.size(), map.firmwareArea);
    qsizetype declared = 0;
    // With no readable header, declared is -1, so the limit reported is the header's 8 bytes.
    if (cutShort(image, declared))
        return refused(Verdict::Incomplete, Area::Firmware, image.size(), std::max(declared, lxbin::kRegionHeaderLength));
    // The build fills the firmware to its area: another length is another model's or layout's.
    if (image.size() != built)
        return refused(Verdict::OtherModel, Area::Firmware, image.size(), built);
    return fits(image.size());
}

Verdict checkProgram(const QByteArray& image, const MemoryMap& map)
{
    if (image.size() > map.programArea)
        return refused(Verdict::TooLong, Area::Program, image.size(), map.programArea);
    qsizetype declared = 0;
    if (cutShort(image, declared))
        return refused(Verdict::Incomplete, Area::Program, image.size(), std::max(declared, lxbin::kRegionHeaderLength));
    return fits(image.size());
}

Verdict checkFilledProgram(const QByteArray& image, const MemoryMap& map)
{
    Verdict v = checkProgram(image, map);
    // Only a program that already fits is tested for the full length; a short one is reported
    // against the whole program area.
    if (v.fits() && image.size() != map.programArea)
        return refused(Verdict::Incomplete, Area::Program, image.size(), map.programArea);
    return v;
}

Verdict checkFirmwareAndProgram(const QByteArray& image, const MemoryMap& map)
{
    // kFirmwareAndProgram bounds the combined image the same way for every layout; only the lower
    // bound depends on the map.
    if (image.size() > kFirmwareAndProgram)
        return refused(Verdict::TooLong, Area::FirmwareAndProgram, image.size(), kFirmwareAndProgram);
    // The program region's header goes right after the firmware area.
    const qsizetype least = map.firmwareArea + lxbin::kRegionHeaderLength;
    if (image.size() < least)
        return refused(Verdict::Incomplete, Area::FirmwareAndProgram, image.size(), least);
    return fits(image.size());
}

Verdict checkMemoryImage(const QByteArray& image, const std::vector<MemoryMap>& layouts, qsizetype logicBytes)
{
    const qsizetype size = image.size();
    const qsizetype firmwareHeaderEnd = kKernelArea + lxbin::kRegionHeaderLength;
    if (layouts.empty())
        return refused(Verdict::OtherModel, Area::MemoryImage, size, 0);
    // Too short to read the firmware's header, so the size expected is taken from the first
    // layout.
    if (size < firmwareHeaderEnd)
        return refused(Verdict::Incomplete, Area::MemoryImage, size,
                       kKernelArea + layouts.front().firmwareArea + layouts.front().imageProgramArea);
    // The firmware's header names its length: one short of the firmware area of the layout.
    const qsizetype firmware = declaredLength(image, kKernelArea) + 1;
    // The loop has no break, so when several layouts share a firmware area, the last of them is
    // used.
    const MemoryMap* map = nullptr;
    for (const MemoryMap& m : layouts)
        if (m.firmwareArea == firmware)
            map = &m;
    if (!map)
        return refused(Verdict::OtherModel, Area::Firmware, firmware, layouts.front().firmwareArea);
    const qsizetype programAt = kKernelArea + map->firmwareArea;
    const qsizetype whole = programAt + map->imageProgramArea;
    if (size < whole)
        return refused(Verdict::Incomplete, Area::MemoryImage, size, whole);
    // The program region's header starts right after the firmware area, inside the part already
    // known to be present.
    const qsizetype program = declaredLength(image, programAt);
    if (program > map->programArea)
        return refused(Verdict::TooLong, Area::Program, program, map->programArea);
    // The logic image follows with its last byte once more.
    if (logicBytes > map->logicArea)
        return refused(Verdict::TooLong, Area::Logic, logicBytes, map->logicArea);
    // With logic, for example whole 0x20000 and 100 logic bytes, exactly 0x20065 bytes are
    // expected; without logic, exactly whole.
    const qsizetype expected = logicBytes > 0 ? whole + logicBytes + 1 : whole;
    if (size > expected)
        return refused(Verdict::TooLong, Area::MemoryImage, size, expected);
    if (size < expected)
        return refused(Verdict::Incomplete, Area::MemoryImage, size, expected);
    // Past imageEnd only 0xFF fill is allowed; the verdict then sends just the bytes up to
    // imageEnd.
    if (map->imageEnd > 0 && size > map->imageEnd) {
        for (qsizetype i = map->imageEnd; i < size; ++i)
            if (uint8_t(image[i]) != 0xFF)
                return refused(Verdict::TooLong, Area::MemoryImage, size, map->imageEnd);
        return fits(map->imageEnd);
    }
    return fits(size);
}

Verdict checkLogic(const QByteArray& image, const MemoryMap& map)
{
    if (image.size() > map.logicArea)
        return refused(Verdict::TooLong, Area::Logic, image.size(), map.logicArea);
    return fits(image.size());
}

Verdict check(Role role, const QByteArray& image, const std::vector<MemoryMap>& maps, qsizetype logicBytes)
{
    if (maps.empty())
        return refused(Verdict::OtherModel, Area::MemoryImage, image.size(), 0);
    // Every role but the memory image is checked against the first map alone; the memory image
    // chooses among all of them.
    const MemoryMap& map = maps.front();
    switch (role) {
    case Role::BootLoader: return checkBootLoader(image, map);
    case Role::Firmware: return checkFirmware(image, map);
    case Role::Program: return checkProgram(image, map);
    case Role::FilledProgram: return checkFilledProgram(image, map);
    case Role::FirmwareAndProgram: return checkFirmwareAndProgram(image, map);
    case Role::MemoryImage: return checkMemoryImage(image, maps, logicBytes);
    case Role::Logic: return checkLogic(image, map);
    }
    // Reached only for a role value outside the enum's named ones.
    return refused(Verdict::OtherModel, Area::MemoryImage, image.size(), 0);
}

} // namespace memorymap
