#include "core/legacy_files.h"

#include "core/modulo_fs.h"
#include "core/state.h"
#include "platform/shell/paths.h"
#include "platform/vb/err.h"
#include "platform/vb/record.h"

#include <QFileInfo>

namespace C_File {
namespace {

int16_t int16At(const QByteArray& b, qsizetype at)
{
    return int16_t(uint16_t(uchar(b[at]) | (uchar(b[at + 1]) << 8)));
}

[[noreturn]] void refuse(const QString& source)
{
    const QString path = core::project().ProjectFile;
    const QByteArray bytes = vb::readWholeFile(shell::resolvePath(path));
    const QString name = QFileInfo(path).fileName();
    if (!FitsLegacyLayout(bytes))
        vb::raise(ModuloFS::ErrInvalidFileFormat, source,
                  QStringLiteral("%1 is neither a Ladrix project nor a ladder file of an older format.").arg(name));
    vb::raise(ModuloFS::ErrInvalidFileFormat, source,
              QStringLiteral("%1 is a ladder file of an older format, which this version cannot read yet.").arg(name));
}

} // namespace

bool FitsLegacyLayout(const QByteArray& bytes)
{
    const qsizetype size = bytes.size();
    // At least one row of cells and the trailer's place.
    if (size == 0 || size % LegacyRecordLength != 0 || size > LegacyMaxFileLength
        || size < qsizetype(LegacyRecordLength) * (18 + 20))
        return false;
    // The first row's cells hold kinds of the sheet (0 in cells never written).
    for (int c = 0; c < 18; ++c) {
        const int16_t kind = int16At(bytes, qsizetype(c) * LegacyRecordLength);
        if (kind < 0 || kind > 30)
            return false;
    }
    return true;
}

void LoadFileLx2() { refuse(QStringLiteral("C_File.LoadFileLx2")); }
void LoadFileLx3() { refuse(QStringLiteral("C_File.LoadFileLx3")); }
void LoadFileLx4() { refuse(QStringLiteral("C_File.LoadFileLx4")); }

} // namespace C_File
