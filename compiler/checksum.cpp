/*
 * Checksums and code-text helpers for the generated files. ChecksumBytes sums a line's bytes at a
 * stride that cycles with the caller's step state and mixes in the line's ordinal. ChecksumFile
 * sums a whole file line by line. ChecksumDigits and ChecksumTextOf render a sum as four hex
 * digits. AppendStrippedCode and StripDigits reduce an element code to its letters, and
 * StripDigits also leaves in the shared compiler state whether digits were dropped.
 */
#include "compiler/b_compiler.h"

#include "platform/vb/cp1252.h"
#include "platform/vb/err.h"
#include "platform/vb/programstate.h"
#include "platform/vb/record.h"

namespace B_Compiler {

CompilerState& state()
{
    return vb::programWide<CompilerState>();
}

int32_t ChecksumText(int16_t& ordinal, const QString& line, int16_t& stepState)
{
    // Characters count as the bytes the file will hold.
    return ChecksumBytes(ordinal, vb::toCp1252(line), stepState);
}

int32_t ChecksumBytes(int16_t& ordinal, QByteArrayView bytes, int16_t& stepState)
{
    // The step advances before use, so a state of 0 gives k = 2 and sums bytes 0, 2, 4…;
    // successive calls cycle the stride through 3, 4, 5, 1, 2.
    stepState = int16_t((stepState + 1) % 5);
    const int k = stepState + 1;
    uint32_t s = 0;
    for (qsizetype p = 0; p < bytes.size(); p += k)
        s = (s + static_cast<unsigned char>(bytes[p])) & 0xFFFF;
    return int32_t(ordinal) ^ int32_t(s);
}

int32_t ChecksumFile(const QString& path)
{
    QByteArray bytes;
    try {
        bytes = vb::readWholeFile(path);
    } catch (const vb::Error& e) {
        vb::raise(e.number(), QStringLiteral("ChecksumFile"),
                  QStringLiteral("The user C file %1 cannot be read: %2").arg(path, e.description()));
    }
    uint32_t sum = 0;
    uint32_t n = 0;
    qsizetype i = 0;
    const qsizetype size = bytes.size();
    while (i < size) {
        // One line: up to a carriage return (optionally followed by a line feed).
        while (i < size && bytes[i] != '\r') {
            // Each byte's running sum is XORed with its 0-based line number, so equal lines in
            // different places add differently; a line feed not after a carriage return counts as
            // a byte.
            sum = ((sum + static_cast<unsigned char>(bytes[i])) & 0xFFFF) ^ n;
            ++i;
        }
        if (i < size) {
            ++i;
            if (i < size && bytes[i] == '\n')
                ++i;
        }
        ++n;
    }
    return int32_t(sum & 0xFFFF);
}

bool AppendStrippedCode(QString& out, QStringView code)
{
    const qsizetype at = out.size();
    out.resize(at + code.size());
    QChar* p = out.data() + at;
    bool digits = false;
    for (const QChar ch : code) {
        if (ch >= QLatin1Char('0') && ch <= QLatin1Char('9'))
            digits = true;
        else if (ch != QLatin1Char(' '))
            *p++ = ch;
    }
    out.truncate(p - out.constData());
    return digits;
}

QString StripDigits(const QString& code)
{
    QString out;
    out.reserve(code.size());
    state().DigitFlag = AppendStrippedCode(out, code);
    return out;
}

QString ChecksumDigits(int32_t sum)
{
    // A negative sum is brought into 0..65535 first: -1 gives 65535, shown as FFFF.
    const uint32_t v = uint32_t(((sum % 65536) + 65536) % 65536);
    return QStringLiteral("%1").arg(v, 4, 16, QLatin1Char('0')).toUpper();
}

QString ChecksumTextOf(int32_t sum)
{
    return QStringLiteral(" [ChkSum: ") + ChecksumDigits(sum) + QStringLiteral("]");
}

} // namespace B_Compiler
