#pragma once
// The user's own table TabUTENTE of a database file, as the tests fill and read it.
#include "platform/dao/dao.h"

#include <QStringList>

namespace testsupport {

// Rows of TabUTENTE in their order, as "description@register".
inline QStringList userRows(const QString& databasePath)
{
    QStringList out;
    auto db = dao::Database::Open(databasePath);
    auto rs = db->OpenQuery(QStringLiteral("SELECT Descrizione, IDWord FROM TabUTENTE ORDER BY IndiceOrdinamento"));
    for (; !rs->EOF(); rs->MoveNext())
        out << rs->Field(0).toString() + QLatin1Char('@') + rs->Field(1).toString();
    return out;
}

inline void addUserRow(const QString& databasePath, int index, const QString& description, int reg)
{
    dao::Database::Open(databasePath)
        ->Execute(QStringLiteral("INSERT INTO TabUTENTE (IndiceOrdinamento, Descrizione, IDWord, Visualizzazione, AbilitaModifica) VALUES (?, ?, ?, 'x', 63)"),
                  {index, description, reg});
}

} // namespace testsupport
