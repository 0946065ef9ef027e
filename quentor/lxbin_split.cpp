#include "quentor/lxbin_split.h"

#include "core/plc_ids.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace quentor {
namespace {

// The image: the file less its trailer.
qsizetype imageSize(const QByteArray& file)
{
    return std::max<qsizetype>(0, file.size() - lxbin::kTrailerLength);
}

// The region length field at `at` plus the 8 header bytes and `extra`; none when the field lies
// past the image or the sum does not fit 32 bits signed.
std::optional<qsizetype> regionEnd(const QByteArray& file, qsizetype at, qsizetype extra)
{
    if (at + 4 > imageSize(file))
        return std::nullopt;
    uint64_t l = 0;
    for (int i = 0; i < 4; ++i)
        l = l * 256 + uint8_t(file[at + i]);
    const uint64_t end = l + lxbin::kRegionHeaderLength + uint64_t(extra);
    if (end > uint64_t(std::numeric_limits<int32_t>::max()))
        return std::nullopt;
    return qsizetype(end);
}

// length bytes of the image from `from`; fewer (and the split incomplete) past its end.
QByteArray cut(const QByteArray& file, qsizetype from, qsizetype length, bool& complete)
{
    const qsizetype available = std::max<qsizetype>(0, imageSize(file) - from);
    if (length > available) {
        complete = false;
        length = available;
    }
    return length > 0 ? file.mid(from, length) : QByteArray();
}

} // namespace

PrgFiles CreaFilePrg(const QByteArray& file)
{
    PrgFiles out;
    out.Prg = QByteArray();
    const std::optional<qsizetype> end = regionEnd(file, lxbin::kProgramAtController, lxbin::kProgramAtController);
    if (!end) {
        out.complete = false;
        return out;
    }
    out.Prg = cut(file, 0, *end, out.complete);
    if (*end > kControllerPrgLimit)
        out.complete = false;
    return out;
}

PrgFiles CreaFilePrgMT640(const QByteArray& file)
{
    PrgFiles out;
    out.Prg = QByteArray();
    out.PrgExt = QByteArray();
    const std::optional<qsizetype> region = regionEnd(file, lxbin::kProgramAtPanel, 0);
    if (!region) {
        out.complete = false;
        return out;
    }
    out.Prg = cut(file, 0, lxbin::kProgramAtPanel, out.complete);
    out.PrgExt = cut(file, lxbin::kProgramAtPanel, *region, out.complete);
    // Sent from the area's start, a longer region would overwrite what lies behind the area; cut,
    // it would be a program that is not the file's.
    if (*region > lxbin::kProgramAreaMT640)
        out.complete = false;
    return out;
}

PrgFiles CreaFilePrgMT560(const QByteArray& file)
{
    PrgFiles out;
    out.Prg = QByteArray();
    out.PrgExt = QByteArray();
    out.PrgExtFF = QByteArray();
    out.Fpga = QByteArray();
    const std::optional<qsizetype> region = regionEnd(file, lxbin::kProgramAtPanel, 0);
    if (!region) {
        out.complete = false;
        return out;
    }
    out.Prg = cut(file, 0, lxbin::kProgramAtPanel, out.complete);
    out.PrgExtFF = cut(file, lxbin::kProgramAtPanel, lxbin::kProgramAreaMT560, out.complete);
    out.PrgExt = out.PrgExtFF->left(std::min<qsizetype>(*region, lxbin::kProgramAreaMT560));
    out.Fpga = file.mid(lxbin::kLogicAtMT560, std::max<qsizetype>(0, imageSize(file) - lxbin::kLogicAtMT560));
    if (out.Fpga->size() > lxbin::kLogicAreaMT560)
        out.complete = false;
    return out;
}

const DeviceRow* deviceRow(int id)
{
    static constexpr DeviceRow kRows[] = {
        {plc_ids::KR470A, 2, 8, 1, CreaFilePrg},
        {plc_ids::KR470Ax1, 3, 8, 1, CreaFilePrg},
        {plc_ids::KR480x1, 4, 8, 1, CreaFilePrg},
        {plc_ids::KR480x2, 5, 8, 1, CreaFilePrg},
        {plc_ids::KR310, 1, 11, 1, CreaFilePrg},
        {plc_ids::JB700, 6, 8, 1, CreaFilePrg},
        {plc_ids::QKR303, 0, 8, 1, CreaFilePrg},
        {plc_ids::RCQ900, 7, 8, 1, CreaFilePrg},
        {plc_ids::MT640, 9, 11, 13, CreaFilePrgMT640},
        {plc_ids::MT560, 8, 11, 22, CreaFilePrgMT560},
    };
    for (const DeviceRow& row : kRows)
        if (row.id == id)
            return &row;
    return nullptr;
}

CheckedFile checkExportedFile(const QByteArray& file)
{
    CheckedFile out;
    const std::optional<lxbin::Trailer> trailer = lxbin::readTrailer(file);
    if (!trailer)
        return out;
    out.trailer = *trailer;
    out.row = deviceRow(trailer->deviceId);
    if (!out.row) {
        out.verdict = CheckedFile::Unsupported;
        return out;
    }
    out.files = out.row->split(file);
    out.verdict = out.files.complete ? CheckedFile::Valid : CheckedFile::Invalid;
    return out;
}

} // namespace quentor
