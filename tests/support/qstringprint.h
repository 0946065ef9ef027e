#pragma once
// Readable failures: GoogleTest prints a QString as its text.
#include <QString>
#include <QStringList>
#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

inline void PrintTo(const QList<QString>& list, std::ostream* os)
{
    *os << '{';
    for (qsizetype i = 0; i < list.size(); ++i)
        *os << (i ? ", " : " ") << '"' << list[i].toStdString() << '"';
    *os << " }";
}
