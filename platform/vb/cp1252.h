#pragma once
// The single-byte code page of every text the suite stores in files and records.
// Our own table: the Qt version we build on has no converter for it.
#include <QByteArray>
#include <QString>

namespace vb {

// Characters outside the code page become '?'.
QByteArray toCp1252(const QString& text);
QString fromCp1252(const QByteArray& bytes);
QString fromCp1252(const char* data, qsizetype size);

// Byte of a character outside Latin-1's ranges the code page shares, or '?' when it lacks it.
char cp1252HighByte(char16_t u);

// Byte of one character, or '?' when the code page lacks it. Inline: writers convert every
// character of megabytes of text, nearly all of them plain ASCII.
inline char cp1252Byte(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return static_cast<char>(u);
    return cp1252HighByte(u);
}

// Appends the bytes of text to out, without a converted copy in between.
void appendCp1252(QByteArray& out, QStringView text);

// Whether every character of the text has its own byte in the code page.
bool holdsCp1252(const QString& text);

} // namespace vb
