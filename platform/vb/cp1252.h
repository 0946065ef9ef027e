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

// Byte of one character, or '?' when the code page lacks it.
char cp1252Byte(QChar c);

// Whether every character of the text has its own byte in the code page.
bool holdsCp1252(const QString& text);

} // namespace vb
