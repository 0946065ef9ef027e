/*
 * Turns an exported file into image files in a folder, and later checks those files before use.
 * processExportedFile reads the file under a size cap and lets checkExportedFile judge all of it.
 * Only a supported verdict writes the images present, each atomically, and records each one's
 * name, size and SHA-256. readRecordedImage then compares a folder file against those records
 * before its bytes may be sent.
 */
#include "quentor/fileprocessing.h"

#include "platform/vb/err.h"
#include "platform/vb/record.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace quentor {

ProcessOutcome processExportedFile(const QString& path, const QString& folder)
{
    ProcessOutcome out;
    QByteArray bytes;
    try {
        // A file over the cap is Invalid with an empty reason; reading one byte past the cap
        // catches a file that grew between this size check and the read.
        if (QFileInfo(path).size() > kMaxExportedFile)
            return out;
        bytes = vb::readFileHead(path, kMaxExportedFile + 1);
    } catch (const vb::Error& e) {
        out.reason = e.description();
        return out;
    }
    if (bytes.size() > kMaxExportedFile)
        return out;

    const CheckedFile checked = checkExportedFile(bytes);
    out.trailer = checked.trailer;
    out.row = checked.row;
    if (checked.verdict == CheckedFile::Invalid)
        return out;
    if (checked.verdict == CheckedFile::Unsupported) {
        out.kind = ProcessOutcome::Unsupported;
        return out;
    }

    // Images are written in this fixed order, and absent ones are skipped; when one write fails,
    // the images already written stay in the folder, so a WriteFailed folder can mix new and
    // earlier images.
    const std::pair<const char*, const std::optional<QByteArray>*> images[] = {
        {kPrgFile, &checked.files.Prg},
        {kPrgExtFile, &checked.files.PrgExt},
        {kPrgExtFFFile, &checked.files.PrgExtFF},
        {kFpgaFile, &checked.files.Fpga},
    };
    const QDir dir(folder);
    for (const auto& [name, image] : images) {
        if (!*image)
            continue;
        const QString target = dir.filePath(QLatin1String(name));
        try {
            vb::writeFileAtomically(target, **image);
        } catch (const vb::Error& e) {
            out.kind = ProcessOutcome::WriteFailed;
            out.reason = QDir::toNativeSeparators(target) + QStringLiteral(": ")
                         + (e.description().isEmpty() ? QString::fromUtf8(e.what()) : e.description());
            return out;
        }
        out.written.push_back({QLatin1String(name), (*image)->size(),
                               QCryptographicHash::hash(**image, QCryptographicHash::Sha256)});
    }
    out.kind = ProcessOutcome::Processed;
    return out;
}

RecordedImage readRecordedImage(const QString& folder, const QString& name, const std::vector<ImageRecord>& records)
{
    RecordedImage out;
    const ImageRecord* record = nullptr;
    // With duplicate names the last record counts.
    for (const ImageRecord& r : records)
        if (r.name == name)
            record = &r;
    QFile file(QDir(folder).filePath(name));
    // An unrecorded file counts as Usable with empty bytes only while it is absent.
    if (!record) {
        if (file.exists())
            out.state = RecordedImage::Changed;
        return out;
    }
    if (file.size() != record->size || !file.open(QIODevice::ReadOnly)) {
        out.state = RecordedImage::Changed;
        return out;
    }
    // Reading one byte beyond the recorded size exposes a file that grew after the size check,
    // which then fails the length test.
    out.bytes = file.read(record->size + 1);
    if (out.bytes.size() != record->size
        || QCryptographicHash::hash(out.bytes, QCryptographicHash::Sha256) != record->sha256) {
        out.bytes.clear();
        out.state = RecordedImage::Changed;
    }
    return out;
}

} // namespace quentor
