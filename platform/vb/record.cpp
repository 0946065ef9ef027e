#include "platform/vb/record.h"

#include "platform/vb/cp1252.h"
#include "platform/vb/err.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QtEndian>
#include <algorithm>
#include <cerrno>
#include <cstring>

#ifdef Q_OS_UNIX
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace vb {

namespace {
template <typename T>
void appendLe(QByteArray& out, T v)
{
    char buf[sizeof(T)];
    qToLittleEndian(v, buf);
    out.append(buf, sizeof(T));
}

// Empty when the data of the open file is on disk, else the system's reason. A file system that
// cannot sync (no such operation) is taken as synced: there is nothing more to wait for.
QString syncToDisk(int fd)
{
#ifdef Q_OS_UNIX
    if (fd < 0)
        return QString();
    while (::fsync(fd) != 0) {
        if (errno == EINTR)
            continue;
        if (errno == EINVAL || errno == ENOTSUP || errno == EROFS)
            return QString();
        return qt_error_string(errno);
    }
#else
    Q_UNUSED(fd); // no descriptor to sync where files have native handles
#endif
    return QString();
}

} // namespace

RecordWriter& RecordWriter::i16(int16_t v) { appendLe(bytes_, v); return *this; }
RecordWriter& RecordWriter::i32(int32_t v) { appendLe(bytes_, v); return *this; }
RecordWriter& RecordWriter::u8(uint8_t v) { bytes_.append(static_cast<char>(v)); return *this; }

RecordWriter& RecordWriter::f32(float v)
{
    uint32_t u;
    std::memcpy(&u, &v, sizeof u);
    appendLe(bytes_, u);
    return *this;
}

RecordWriter& RecordWriter::f64(double v)
{
    uint64_t u;
    std::memcpy(&u, &v, sizeof u);
    appendLe(bytes_, u);
    return *this;
}

RecordWriter& RecordWriter::fixedText(const QString& text, qsizetype length)
{
    // Straight into the record: a save writes hundreds of thousands of these fields.
    const qsizetype kept = length < 0 ? text.size() : std::min(text.size(), length);
    appendCp1252(bytes_, QStringView(text).left(kept));
    if (length > kept)
        bytes_.append(length - kept, ' ');
    return *this;
}

RecordWriter& RecordWriter::bytes(const QByteArray& b)
{
    bytes_.append(b);
    return *this;
}

void RecordWriter::writeTo(AtomicFileWriter& file)
{
    file.write(bytes_);
    bytes_.resize(0); // keeps the room, unlike clear()
}

const char* RecordReader::take(qsizetype length)
{
    if (length < 0 || length > remaining())
        raise(ErrInputPastEnd, source_);
    const char* p = bytes_.constData() + pos_;
    pos_ += length;
    return p;
}

int16_t RecordReader::i16() { return qFromLittleEndian<int16_t>(take(2)); }
int32_t RecordReader::i32() { return qFromLittleEndian<int32_t>(take(4)); }
uint8_t RecordReader::u8() { return static_cast<uint8_t>(*take(1)); }

float RecordReader::f32()
{
    const uint32_t u = qFromLittleEndian<uint32_t>(take(4));
    float v;
    std::memcpy(&v, &u, sizeof v);
    return v;
}

double RecordReader::f64()
{
    const uint64_t u = qFromLittleEndian<uint64_t>(take(8));
    double v;
    std::memcpy(&v, &u, sizeof v);
    return v;
}

QString RecordReader::fixedText(qsizetype length)
{
    const char* p = take(length);
    return fromCp1252(p, length);
}

QByteArray RecordReader::bytes(qsizetype length)
{
    const char* p = take(length);
    return QByteArray(p, length);
}

void RecordReader::skip(qsizetype length) { take(length); }

void RecordReader::seek(qsizetype pos)
{
    if (pos < 0 || pos > bytes_.size())
        raise(ErrInputPastEnd, source_);
    pos_ = pos;
}

namespace {

// A large file is read into memory taken in large pages where the system offers them: tens of
// megabytes in small pages cost one fault each, first when the file's bytes are copied in and
// again when they are first read, which took longer than reading the file.
void adviseLargePages(char* data, qint64 size)
{
#if defined(Q_OS_UNIX) && defined(MADV_HUGEPAGE)
    const auto page = quintptr(sysconf(_SC_PAGESIZE));
    const quintptr from = (quintptr(data) + page - 1) & ~(page - 1);
    const quintptr to = (quintptr(data) + quintptr(size)) & ~(page - 1);
    // Only advice: memory in small pages reads the same.
    if (to > from)
        (void)madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
#else
    Q_UNUSED(data);
    Q_UNUSED(size);
#endif
}

} // namespace

QByteArray readWholeFile(const QString& path)
{
    QFile f(path);
    if (!f.exists())
        raise(ErrFileNotFound, path);
    if (!f.open(QIODevice::ReadOnly))
        raise(ErrPathFileAccess, path, f.errorString());
    constexpr qint64 kLargeFile = 8 * 1024 * 1024;
    const qint64 size = f.size();
    if (size < kLargeFile)
        return f.readAll();
    QByteArray bytes(size, Qt::Uninitialized);
    adviseLargePages(bytes.data(), size);
    qint64 got = 0;
    while (got < size) {
        const qint64 n = f.read(bytes.data() + got, size - got);
        if (n < 0)
            raise(ErrPathFileAccess, path, f.errorString());
        if (n == 0)
            break;
        got += n;
    }
    // A file another program shortened or lengthened meanwhile is taken as it is now.
    bytes.resize(got);
    if (got == size)
        bytes += f.readAll();
    return bytes;
}

QByteArray readFileHead(const QString& path, qint64 maxBytes)
{
    QFile f(path);
    if (!f.exists())
        raise(ErrFileNotFound, path);
    if (!f.open(QIODevice::ReadOnly))
        raise(ErrPathFileAccess, path, f.errorString());
    if (maxBytes <= 0)
        return QByteArray();
    const QByteArray head = f.read(maxBytes);
    if (f.error() != QFileDevice::NoError)
        raise(ErrPathFileAccess, path, f.errorString());
    return head;
}

void writeFileAtomically(const QString& path, const QByteArray& bytes)
{
    writeFileAtomically(path, {QByteArrayView(bytes)});
}

void writeFileAtomically(const QString& path, std::initializer_list<QByteArrayView> parts)
{
    AtomicFileWriter file(path);
    for (const QByteArrayView bytes : parts)
        file.write(bytes);
    file.commit();
}

AtomicFileWriter::AtomicFileWriter(const QString& path)
    : path_(path), file_(std::make_unique<QSaveFile>(path))
{
    // Unbuffered: a buffered write of a small file reports every byte taken, and the flush that
    // then fails inside commit() is not reported, so commit() would rename an empty or cut
    // temporary file over the old one (a full disk).
    if (!file_->open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        raise(ErrPathFileAccess, path_, file_->errorString());
}

// Without its commit the temporary file goes with the QSaveFile; the old file stays.
AtomicFileWriter::~AtomicFileWriter() = default;

void AtomicFileWriter::fail(const QString& why)
{
    // The process's file-size limit: the disk may have room, the caller tells the limit.
    const bool tooLarge = errno == EFBIG;
    failed_ = true;
    // The file device names a full disk apart from other failures; the caller may tell it so.
    const bool full = file_->error() == QFileDevice::ResourceError;
    file_->cancelWriting();
    raise(tooLarge ? ErrFileTooLarge : full ? ErrDiskFull : ErrPathFileAccess, path_, why);
}

void AtomicFileWriter::write(QByteArrayView bytes)
{
    if (failed_)
        raise(ErrPathFileAccess, path_, QStringLiteral("An earlier write failed."));
    // A write that stops short gives no reason; the next one gives the system's.
    for (qsizetype done = 0; done < bytes.size();) {
        const qint64 n = file_->write(bytes.constData() + done, bytes.size() - done);
        if (n <= 0)
            fail(file_->errorString());
        done += qsizetype(n);
    }
}

void AtomicFileWriter::commit()
{
    if (failed_ || !file_->isOpen())
        raise(ErrPathFileAccess, path_, QStringLiteral("The file was not written."));
    if (!file_->flush() || file_->error() != QFileDevice::NoError)
        fail(file_->errorString());
    // commit() syncs as well but takes no notice when that fails: the data goes to disk here, a
    // failure learnt before the rename can put the file in place of the old one.
    if (const QString why = syncToDisk(file_->handle()); !why.isEmpty())
        fail(why);
    if (!file_->commit() || file_->error() != QFileDevice::NoError) {
        failed_ = true;
        raise(ErrPathFileAccess, path_, file_->errorString());
    }
}

void patchFileAtomically(const QString& path, qsizetype offset, const QByteArray& bytes)
{
    QByteArray content;
    if (QFileInfo::exists(path))
        content = readWholeFile(path);
    if (content.size() < offset + bytes.size())
        content.resize(std::max(content.size(), offset + bytes.size()), '\0');
    std::memcpy(content.data() + offset, bytes.constData(), bytes.size());
    writeFileAtomically(path, content);
}

} // namespace vb
