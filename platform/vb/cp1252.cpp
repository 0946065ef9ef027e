#include "platform/vb/cp1252.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace vb {
namespace {

// Bytes 0x80..0x9F; the five the code page leaves undefined map to the C1 control of the same
// value, as the system converter does.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

} // namespace

char cp1252HighByte(char16_t u)
{
    for (size_t i = 0; i < kHigh.size(); ++i)
        if (kHigh[i] == u)
            return static_cast<char>(0x80 + i);
    return '?';
}

bool holdsCp1252(const QString& text)
{
    for (QChar c : text)
        if (c != QLatin1Char('?') && cp1252Byte(c) == '?')
            return false;
    return true;
}

void appendCp1252(QByteArray& out, QStringView text)
{
    const qsizetype at = out.size();
    out.resize(at + text.size());
    char* p = out.data() + at;
    for (const QChar c : text)
        *p++ = cp1252Byte(c);
}

QByteArray toCp1252(const QString& text)
{
    QByteArray out;
    appendCp1252(out, text);
    return out;
}

QString fromCp1252(const char* data, qsizetype size)
{
    // Every byte but 0x80..0x9F is the Latin-1 character of its value: the whole text goes
    // through the library's wide converter, and only those bytes are put right after it. A
    // project's texts are megabytes, nearly all of them plain ASCII.
    QString out = QString::fromLatin1(data, size);
    const auto* bytes = reinterpret_cast<const unsigned char*>(data);
    char16_t* chars = nullptr;
    qsizetype i = 0;
    while (i < size) {
        // Eight bytes without a high bit hold nothing to put right.
        if (size - i >= 8) {
            uint64_t word;
            std::memcpy(&word, bytes + i, sizeof word);
            if ((word & 0x8080808080808080ULL) == 0) {
                i += 8;
                continue;
            }
        }
        if ((bytes[i] & 0xE0) == 0x80) {
            if (!chars)
                chars = reinterpret_cast<char16_t*>(out.data());
            chars[i] = kHigh[bytes[i] - 0x80];
        }
        ++i;
    }
    return out;
}

QString fromCp1252(const QByteArray& bytes)
{
    return fromCp1252(bytes.constData(), bytes.size());
}

} // namespace vb
