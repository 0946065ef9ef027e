// The older-format readers (lx2, lx3, lx4, lx5 without the magic) and the guess between them,
// through the commands that open them.
#include "fuzz/support/harness.h"
#include "fuzz/support/project_reader.h"
#include "core/legacy_files.h"
#include "core/project_commands.h"

namespace {

constexpr qsizetype kTrailerText = 4 * 32;

// The input's records, blank records up to the whole file of rows rows, the unread records and
// the input's last 128 bytes as the trailer: an older file of full length from a short input.
QByteArray wholeFile(const QByteArray& bytes, int rows)
{
    const qsizetype cells = qsizetype(rows) * 18 * C_File::LegacyRecordLength;
    const QByteArray records = bytes.left(std::max<qsizetype>(0, bytes.size() - kTrailerText)).left(cells);
    return records + QByteArray(cells - records.size() + (C_File::LegacyTrailerGap - 1) * C_File::LegacyRecordLength, '\0')
        + bytes.right(kTrailerText).leftJustified(C_File::LegacyRecordLength, '\0');
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The last byte chooses the command and the name the user picked, and whether the input
    // is padded to a whole file (lx2 110 rows, lx3 and short lx4 200).
    if (size < 1)
        return 0;
    const uint8_t mode = data[size - 1];
    QByteArray bytes = fuzz::bytesOf(data, size - 1);
    if (mode & 0x80)
        bytes = wholeFile(bytes, mode % 4 == 3 ? 110 : 200);
    switch (mode % 4) {
    case 0: fuzz::openAndRoundTrip(bytes, QStringLiteral("plant.lx5"), ProjectCommands::MenuLoadFileLxp_Click); break;
    case 1: fuzz::openAndRoundTrip(bytes, QStringLiteral("plant.lx4"), ProjectCommands::MenuLoadFile4_Click); break;
    case 2: fuzz::openAndRoundTrip(bytes, QStringLiteral("plant.lx3"), ProjectCommands::MenuLoadFileOld_Click); break;
    default: fuzz::openAndRoundTrip(bytes, QStringLiteral("plant.lx2"), ProjectCommands::MenuLoadFileOld_Click); break;
    }
    return 0;
}
