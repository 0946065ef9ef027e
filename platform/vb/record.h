#pragma once
// Little-endian fixed-layout records, and the file writes every writer of the suite uses:
// the new content goes to a temporary file beside the target, which is then renamed over it,
// so a failure never leaves a half-written file behind.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <initializer_list>
#include <memory>

class QSaveFile;

namespace vb {

class AtomicFileWriter;

class RecordWriter {
public:
    explicit RecordWriter(qsizetype reserve = 0) { bytes_.reserve(reserve); }
    RecordWriter& i16(int16_t v);
    RecordWriter& i32(int32_t v);
    RecordWriter& f32(float v);
    RecordWriter& f64(double v);
    RecordWriter& u8(uint8_t v);
    // Text in the single-byte code page, blank-padded or cut to exactly length bytes.
    RecordWriter& fixedText(const QString& text, qsizetype length);
    RecordWriter& bytes(const QByteArray& b);
    qsizetype size() const { return bytes_.size(); }
    const QByteArray& data() const { return bytes_; }
    // Hands the bytes made so far to the file and starts again, empty, in the same room: a
    // large file goes out in pieces instead of being held whole.
    void writeTo(AtomicFileWriter& file);

private:
    QByteArray bytes_;
};

// Reads fields in order; reading past the end raises error 62 (input past end of file).
class RecordReader {
public:
    explicit RecordReader(QByteArray bytes, QString source = QString())
        : bytes_(std::move(bytes)), source_(std::move(source)) {}
    int16_t i16();
    int32_t i32();
    float f32();
    double f64();
    uint8_t u8();
    QString fixedText(qsizetype length);
    QByteArray bytes(qsizetype length);
    void skip(qsizetype length);
    void seek(qsizetype pos);
    qsizetype pos() const { return pos_; }
    qsizetype remaining() const { return bytes_.size() - pos_; }

private:
    const char* take(qsizetype length);
    QByteArray bytes_;
    QString source_;
    qsizetype pos_ = 0;
};

// Whole file; raises error 53 when it does not exist, 75 when it cannot be read.
QByteArray readWholeFile(const QString& path);

// The first maxBytes bytes of a file (all of a shorter one), so a reader that can use only so
// much never loads a huge file whole; the same errors as readWholeFile.
QByteArray readFileHead(const QString& path, qint64 maxBytes);

// Replaces the file's content through a temporary file, renamed over the file once all of it is
// on disk; raises error 61 for a full disk, 75 for any other failure, the old file left as it was.
void writeFileAtomically(const QString& path, const QByteArray& bytes);
// The same with the content given in parts, written one after the other: a large file made of a
// head and a body is not copied into one buffer first.
void writeFileAtomically(const QString& path, std::initializer_list<QByteArrayView> parts);

// The same for content made piece by piece: each write() goes on into the temporary file, and
// only commit() puts it in place of the file. A writer dropped without its commit (whatever made
// the content failed) removes the temporary file, the old file left as it was. Every failure of
// the file raises error 75 (61 for a full disk); nothing more is written after one. No other file beside it is ever
// removed: a name that looks like a temporary may be a user's copy or another program's save in
// progress. Where the file system offers unnamed temporaries a killed write leaves nothing; where
// it does not, its temporary stays (disk space, never someone's work).
class AtomicFileWriter {
public:
    explicit AtomicFileWriter(const QString& path);
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    void write(QByteArrayView bytes);
    // Flush, sync and rename; once only.
    void commit();

private:
    [[noreturn]] void fail(const QString& why);
    QString path_;
    std::unique_ptr<QSaveFile> file_;
    bool failed_ = false;
};

// Writes bytes at a 0-based offset, keeping the rest of the file as it was (a file shorter than
// the offset is extended with zero bytes); the file is created when missing. Same error rules.
void patchFileAtomically(const QString& path, qsizetype offset, const QByteArray& bytes);

} // namespace vb
