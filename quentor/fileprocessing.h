#pragma once
// An exported program file opened by the user: read, checked whole, and only then cut into the
// image files the loader sends, each written anew into the program folder.
#include "quentor/lxbin_split.h"
#include "quentor/modulo1.h"

#include <QString>

namespace quentor {

// The largest exported file the downloader reads; the biggest layout is far smaller.
inline constexpr qint64 kMaxExportedFile = 16 * 1024 * 1024;

struct ProcessOutcome {
    enum Kind {
        Invalid,     // unreadable, no trailer, or lengths the file cannot give: nothing written
        Unsupported, // a valid trailer whose identifier has no device row: nothing written
        WriteFailed, // checked, but an image could not be written (reason says why)
        Processed,
    } kind = Invalid;
    QString reason;
    lxbin::Trailer trailer;
    const DeviceRow* row = nullptr;
    std::vector<ImageRecord> written; // Processed: each image written, as written
};

// The images' file names in the program folder.
inline constexpr char kPrgFile[] = "Prg.bin";
inline constexpr char kPrgExtFile[] = "PrgExt.bin";
inline constexpr char kPrgExtFFFile[] = "PrgExtFF.bin";
inline constexpr char kFpgaFile[] = "Fpga.bin";

ProcessOutcome processExportedFile(const QString& path, const QString& folder);

// An image as the loader is to send it: its bytes, read whole, and whether they are those the
// last processing recorded. A file the processing did not write must be absent (it is then
// empty); a recorded one must still hold what was written.
struct RecordedImage {
    enum State { Usable, Changed } state = Usable;
    QByteArray bytes;
};
RecordedImage readRecordedImage(const QString& folder, const QString& name, const std::vector<ImageRecord>& records);

} // namespace quentor
