/*
 * Turns the 8-bit work copy into assembler text. topDownPixels reads the file and extracts
 * PictureWidth × PictureHeight pixel bytes top row first. WriteRawTable and WriteRunLengthTable
 * each write a label, an encoding byte of 0 or 1 and a size line, followed by DC.B lines. Both
 * read the picture size, table name and output path from the shared AsmState, and both print every
 * byte through ValueTexts, which BuildValueTexts fills.
 */
#include "compiler/modulo_bmptoasm.h"

#include "platform/shell/paths.h"
#include "platform/vb/cp1252.h"
#include "platform/vb/err.h"
#include "platform/vb/programstate.h"
#include "platform/vb/record.h"

#include <QDir>

namespace Modulo_BmpToAsm {
namespace {

const QString kData = QStringLiteral("\tDC.B\t");
const QString kCrLf = QStringLiteral("\r\n");
constexpr qsizetype kRawLineMax = 450;
constexpr qsizetype kRunLineMax = 100;
constexpr int kMaxRun = 255;

// The work copy's pixels, top row first, without the row pad bytes.
QByteArray topDownPixels()
{
    const AsmState& s = state();
    const QString path = WorkCopyPath();
    const QByteArray file = vb::readWholeFile(path);
    if (s.PictureWidth < 1 || s.PictureHeight < 1)
        vb::raise(vb::ErrInvalidCall, path, QStringLiteral("no picture size"));
    const qsizetype width = s.PictureWidth, height = s.PictureHeight;
    // Rows are padded to 4 bytes; for example, width 10 has a stride of 12.
    const qsizetype stride = width + (4 - width % 4) % 4;
    // The pixel offset is read from byte 10. A file under 14 bytes gives -1 and is reported as too
    // short.
    const qint64 offBits = file.size() >= 14 ? qint64(vb::RecordReader(file.mid(10, 4)).i32()) : -1;
    if (offBits < 0 || offBits + qint64(stride) * height > file.size())
        vb::raise(vb::ErrInputPastEnd, path, QStringLiteral("shorter than a picture of %1 x %2 pixels").arg(width).arg(height));
    QByteArray pixels;
    pixels.reserve(width * height);
    // Rows are stored bottom-up, so walking from the last stored row gives the top row first. Pad
    // bytes are dropped.
    for (qsizetype row = height - 1; row >= 0; --row)
        pixels += file.mid(offBits + row * stride, width);
    return pixels;
}

// Label, encoding byte and size line.
QString tableHead(int encoding)
{
    const AsmState& s = state();
    return s.TableName + QStringLiteral(":") + kCrLf + kData + QStringLiteral(" %1").arg(encoding) + kCrLf
           + QStringLiteral("\tDC.W\t %1, %2").arg(s.PictureWidth).arg(s.PictureHeight) + kCrLf;
}

// A data line that ends in a comma, written without it.
void endLine(QString& text, QString& line)
{
    // Drops the trailing comma and starts the next line with the bare DC.B prefix.
    line.chop(1);
    text += line + kCrLf;
    line = kData;
}

void writeTable(const QString& suffix, const QString& text)
{
    vb::writeFileAtomically(state().AsmFilePath + suffix, vb::toCp1252(text));
}

} // namespace

AsmState& state() { return vb::programWide<AsmState>(); }

QString WorkCopyPath() { return QDir(shell::exeDir()).filePath(QStringLiteral("Bitmap.bmp")); }

void BuildValueTexts()
{
    AsmState& s = state();
    for (int v = 0; v < 256; ++v)
        s.ValueTexts[size_t(v)] = QString::number(v);
    // Values 7 and 164 are written as 247 and 248, whose colours the panel palette repeats.
    s.ValueTexts[7] = QStringLiteral("247");
    s.ValueTexts[164] = QStringLiteral("248");
}

int32_t WriteRawTable()
{
    const AsmState& s = state();
    const QByteArray pixels = topDownPixels();
    QString text = tableHead(0);
    QString line = kData;
    for (qsizetype row = 0; row < s.PictureHeight; ++row) {
        for (qsizetype x = 0; x < s.PictureWidth; ++x) {
            line += s.ValueTexts[uint8_t(pixels[row * s.PictureWidth + x])] + QLatin1Char(',');
            // A line breaks once it passes 450 characters, and the check below also ends the line
            // at each row's end, so no line spans two rows.
            if (line.size() > kRawLineMax)
                endLine(text, line);
        }
        // A line holding only the prefix has nothing to write.
        if (line.size() > kData.size())
            endLine(text, line);
    }
    writeTable(QStringLiteral("_0"), text);
    // The raw table holds one byte per pixel.
    return int32_t(pixels.size());
}

int32_t WriteRunLengthTable()
{
    const AsmState& s = state();
    const QByteArray pixels = topDownPixels();
    QString text = tableHead(1);
    QString line = kData;
    int32_t size = 0;
    // The length is checked before a run is appended, so a line can pass 100 characters by one
    // run. Each run adds two bytes, its length and then its value.
    auto closeRun = [&](int length, uint8_t value) {
        if (line.size() > kRunLineMax)
            endLine(text, line);
        line += QStringLiteral(" %1,").arg(length) + s.ValueTexts[value] + QLatin1Char(',');
        size += 2;
    };
    // The size check in topDownPixels guarantees at least one pixel here.
    uint8_t value = uint8_t(pixels[0]);
    int length = 1;
    for (qsizetype i = 1; i < pixels.size(); ++i) {
        const uint8_t p = uint8_t(pixels[i]);
        // Runs stop at 255 so that the length fits a byte. For example, 300 equal pixels become
        // runs of 255 and 45, which is 4 bytes.
        if (p == value && length < kMaxRun) {
            ++length;
        } else {
            closeRun(length, value);
            value = p;
            length = 1;
        }
    }
    closeRun(length, value);
    // Ends the last line, which always holds at least the final run.
    endLine(text, line);
    writeTable(QStringLiteral("_1"), text);
    return size;
}

bool IsAssemblerLabel(const QString& name)
{
    if (name.isEmpty() || name.at(0).isDigit())
        return false;
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        const bool ascii = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '_';
        if (!ascii)
            return false;
    }
    return true;
}

} // namespace Modulo_BmpToAsm
