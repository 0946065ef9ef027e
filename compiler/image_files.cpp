/*
 * Writes the 8-byte image headers into binary files and lays out the full flash memory image.
 * WriteImageHeader sums a region's bytes and stores the length and the masked sum, big-endian, at
 * the region's start. The three file operations read a file (creating it empty when it is
 * missing), apply the header, optionally pad the file, and rewrite it only when its bytes changed.
 * FlashImageLayout checks the input sizes and joins the kernel, firmware, program and optional
 * logic areas with 0xFF padding.
 */
#include "compiler/image_files.h"

#include "platform/comm/imageheadermask.h"
#include "platform/vb/err.h"
#include "platform/vb/record.h"

#include <QFile>

namespace ImageFiles {
namespace {

constexpr int32_t kImageFileError = 2009;

void putBigEndian(QByteArray& bytes, qsizetype at, uint32_t value)
{
    // Most significant byte first: 0x12345678 gives 12 34 56 78.
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = char(uint8_t(value >> (24 - 8 * i)));
}

QByteArray readOrCreate(const QString& file)
{
    // A missing file is created empty so that the read below succeeds.
    if (!QFile::exists(file))
        vb::writeFileAtomically(file, QByteArray());
    return vb::readWholeFile(file);
}

void writeHeaderOnFile(const QString& file, int16_t kind, bool fill)
{
    QByteArray bytes = readOrCreate(file);
    const QByteArray before = bytes;
    WriteImageHeader(bytes, kind);
    if (fill && bytes.size() < kPanelFillSize)
        bytes.append(QByteArray(kPanelFillSize - bytes.size(), char(0xFF)));
    // A file whose bytes did not change, such as one too short for a header, is not rewritten.
    if (bytes != before)
        vb::writeFileAtomically(file, bytes);
}

[[noreturn]] void badImage(const char* file, const QString& what)
{
    vb::raise(kImageFileError, QStringLiteral("FlashImageLayout"), QLatin1String(file) + QStringLiteral(": ") + what);
}

// The bytes and one more equal to the last.
void appendWithRepeat(QByteArray& out, const QByteArray& bytes)
{
    out += bytes;
    if (!bytes.isEmpty())
        out += bytes.back();
}

} // namespace

bool WriteImageHeader(QByteArray& bytes, int16_t kind)
{
    const qsizetype length = bytes.size();
    qsizetype n = length;
    qsizetype start = 0;
    switch (kind) {
    case Firmware32: n = kFirmware32Length; break;
    // The program region starts one byte past the firmware region's length value.
    case Program32: n = length - kFirmware32Length; start = 0x17000; break;
    case Firmware64: n = kFirmware64Length; break;
    case Program64: n = length - kFirmware64Length; start = kFirmware64Length; break;
    default: break;
    }
    // For kind 0 and a 20-byte file, l is 12 and bytes 8 to 20 are summed. Position 20 lies past
    // the end, so byte 19 counts twice, and bytes 0 to 3 become 00 00 00 0C.
    const qsizetype l = n - 8;
    if (l < 0 || start + 8 > length)
        return false;
    uint32_t sum = 0;
    uint8_t last = 0;
    for (qsizetype i = 0; i <= l; ++i) {
        const qsizetype at = start + 8 + i;
        if (at < length)
            last = uint8_t(bytes[at]);
        sum += last;
    }
    putBigEndian(bytes, start, uint32_t(l));
    // Bytes 4 to 7 hold the sum XORed with the mask.
    putBigEndian(bytes, start + 4, sum ^ comm::kImageHeaderMask);
    return true;
}

void CalcolaCheckFileBin(const QString& file, int16_t tipo)
{
    writeHeaderOnFile(file, tipo, false);
}

void CalcolaCheckFileBinPanel(const QString& file)
{
    writeHeaderOnFile(file, WholeFile, false);
}

void CalcolaCheckFileBinExt(const QString& file, bool riempiSpazi)
{
    writeHeaderOnFile(file, WholeFile, riempiSpazi);
}

QByteArray FlashImageLayout(const QByteArray& kernel, const QByteArray& firmware, const QByteArray& ladder,
                            const FlashLayout& layout, const QByteArray* logic)
{
    if (kernel.isEmpty() || kernel.size() > kKernelArea)
        badImage("kernepro.bin", QStringLiteral("%1 bytes, expected 1 to %2").arg(kernel.size()).arg(kKernelArea));
    if (firmware.size() != layout.firmwareArea - 1)
        badImage("Firmware.bin", QStringLiteral("%1 bytes, expected %2").arg(firmware.size()).arg(layout.firmwareArea - 1));
    if (ladder.isEmpty())
        badImage("Ladder.bin", QStringLiteral("empty"));
    if (logic && logic->isEmpty())
        badImage("Fpga.bit", QStringLiteral("empty"));

    QByteArray out;
    out.reserve(kKernelArea + layout.firmwareArea + layout.programArea + (logic ? logic->size() + 1 : 0));
    QByteArray k = kernel;
    // A kernel of fewer than 8 bytes keeps no header, since the result is ignored.
    WriteImageHeader(k, WholeFile);
    out += k;
    // Pads the kernel to 0x1000 bytes; the size check above keeps the count from going negative.
    out.append(QByteArray(kKernelArea - k.size(), char(0xFF)));
    // The firmwareArea - 1 bytes plus the repeated byte fill the firmware area exactly.
    appendWithRepeat(out, firmware);
    // A program at least as large as the area is cut to it, with no repeated byte. A shorter one
    // takes its size plus 1 plus the padding, which is exactly programArea bytes.
    if (ladder.size() >= layout.programArea) {
        out += ladder.left(layout.programArea);
    } else {
        appendWithRepeat(out, ladder);
        out.append(QByteArray(layout.programArea - ladder.size() - 1, char(0xFF)));
    }
    if (logic)
        appendWithRepeat(out, *logic);
    return out;
}

} // namespace ImageFiles
