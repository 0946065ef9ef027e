/*
 * Copies and empties tables of the user databases, and finds the database file of the current
 * model and language. CopyUserTable reads TabUTENTE's columns and rows from the source in full and
 * closes it, then rebuilds the destination's table in one transaction. GetPlcDatabaseName and
 * userDatabaseNameOf both walk TabellaGenerale for the model's row and build the file name through
 * databaseFileOf. The first raises when a row is missing; the second answers "" instead.
 */
#include "core/modulo_db.h"

#include "core/model_selection.h"
#include "core/model_state.h"
#include "core/state.h"
#include "platform/dao/dao.h"
#include "platform/shell/paths.h"
#include "platform/vb/err.h"

#include <QFileInfo>

namespace Modulo_DB {
namespace {
// The column type of a copied table: the declared type's SQLite affinity, so that nothing of a
// source file's own text reaches the destination's statements.
QString affinityOf(const QString& declared)
{
    // Tests run in this order, so "BIGINT" and even "POINT" give INTEGER, "VARCHAR(20)" gives
    // TEXT, "DOUBLE PRECISION" gives REAL and "DECIMAL" gives NUMERIC.
    const QString t = declared.toUpper();
    if (t.contains(QLatin1String("INT")))
        return QStringLiteral("INTEGER");
    if (t.contains(QLatin1String("CHAR")) || t.contains(QLatin1String("CLOB")) || t.contains(QLatin1String("TEXT")))
        return QStringLiteral("TEXT");
    // A column with no declared type gets BLOB.
    if (t.contains(QLatin1String("BLOB")) || t.isEmpty())
        return QStringLiteral("BLOB");
    if (t.contains(QLatin1String("REAL")) || t.contains(QLatin1String("FLOA")) || t.contains(QLatin1String("DOUB")))
        return QStringLiteral("REAL");
    return QStringLiteral("NUMERIC");
}

bool samePath(const QString& a, const QString& b)
{
    // A path that does not exist has an empty canonical path, so it never counts as the same file.
    const QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

const QString kUserTable = QStringLiteral("TabUTENTE");
} // namespace

void CopyUserTable(const QString& sourcePath, const QString& destinationPath, const QString& table)
{
    std::unique_ptr<dao::Database> source = dao::Database::Open(sourcePath, true);
    std::unique_ptr<dao::Database> destination = dao::Database::Open(destinationPath);
    // The copy is skipped only when both paths name one file and the table is already called
    // TabUTENTE in any case; with another table name the same file is still rebuilt.
    if (samePath(sourcePath, destinationPath) && table.compare(kUserTable, Qt::CaseInsensitive) == 0)
        return; // the table is already where it should go

    // Columns of the source table in order, with their types; rows read before anything changes.
    struct Column { QString name; QString type; };
    std::vector<Column> columns;
    {
        // The source table read is always TabUTENTE, whatever `table` says; cid order keeps the
        // declared column order.
        std::unique_ptr<dao::Recordset> info = source->OpenQuery(
            QStringLiteral("SELECT name, type FROM pragma_table_info(?) ORDER BY cid"), {kUserTable});
        for (; !info->EOF(); info->MoveNext())
            columns.push_back({info->Field(0).toString(), affinityOf(info->Field(1).toString())});
    }
    if (columns.empty())
        vb::raise(dao::ErrTableNotFound, QStringLiteral("CopyUserTable"),
                  QStringLiteral("%1 has no table TabUTENTE.").arg(QFileInfo(sourcePath).fileName()));
    std::vector<QVariantList> rows;
    {
        std::unique_ptr<dao::Recordset> rs = source->OpenTable(kUserTable);
        for (; !rs->EOF(); rs->MoveNext()) {
            QVariantList row;
            // Fields are taken by position, matching the column list's order.
            for (int i = 0; i < int(columns.size()); ++i)
                row << rs->Field(i);
            rows.push_back(row);
        }
    }
    // Every row is held in memory, so reading is finished before the destination changes, even
    // when both paths name one file.
    source->Close();

    QStringList defs, names, marks;
    for (const Column& c : columns) {
        // Column names are quoted; types come only from affinityOf.
        defs << dao::Database::QuoteIdentifier(c.name) + QLatin1Char(' ') + c.type;
        names << dao::Database::QuoteIdentifier(c.name);
        marks << QStringLiteral("?");
    }
    const QString insert = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                               .arg(dao::Database::QuoteIdentifier(kUserTable), names.join(QLatin1String(", ")),
                                    marks.join(QLatin1String(", ")));

    // The drops, the create and all inserts commit together, or none of them do.
    destination->Execute(QStringLiteral("BEGIN"));
    try {
        // Example: with table "TabOld", TabOld is dropped, then any existing TabUTENTE, and the
        // copy is always created as TabUTENTE.
        if (destination->TableExists(table))
            destination->Execute(QStringLiteral("DROP TABLE ") + dao::Database::QuoteIdentifier(table));
        if (destination->TableExists(kUserTable)) // a table of another name was dropped
            destination->Execute(QStringLiteral("DROP TABLE ") + dao::Database::QuoteIdentifier(kUserTable));
        destination->Execute(QStringLiteral("CREATE TABLE %1 (%2)")
                                 .arg(dao::Database::QuoteIdentifier(kUserTable), defs.join(QLatin1String(", "))));
        for (const QVariantList& row : rows)
            destination->Execute(insert, row);
        destination->Execute(QStringLiteral("COMMIT"));
    } catch (...) {
        try {
            // A failed rollback is only logged, and the original error is rethrown.
            destination->Execute(QStringLiteral("ROLLBACK"));
        } catch (const vb::Error& e) {
            // The first error is the one the caller reports; the database drops the open
            // transaction when it is closed.
            qWarning("The user table copy could not be rolled back: %s", qPrintable(e.description()));
        }
        throw;
    }
}

void EmptyTable(const QString& databasePath, const QString& table)
{
    std::unique_ptr<dao::Database> db = dao::Database::Open(databasePath);
    // Opening the table first makes a missing table raise before DELETE runs.
    db->OpenTable(table)->Close(); // a missing table is an error, as it is for the engine
    db->Execute(QStringLiteral("DELETE FROM ") + dao::Database::QuoteIdentifier(table));
}

} // namespace Modulo_DB

namespace {
// Database + language suffix + ".mdb" of a TabellaGenerale row; the stem must be a plain name
// since it becomes a path.
QString databaseFileOf(const QVariant& stemField)
{
    const QString stem = stemField.toString();
    // A null field reads as "", which isPlainFileName refuses, so it raises too.
    if (!core::isPlainFileName(stem))
        vb::raise(vb::ErrBadFileName, QStringLiteral("GetPlcDatabaseName"),
                  QStringLiteral("TabellaGenerale names the database \"%1\", which is not a plain file name.").arg(stem));
    // Example: stem "Kr470" with LanguageIndex 1 gives "Kr470_eng.mdb"; an index outside 0 to 3
    // gives "Kr470.mdb".
    return stem + ModuloFS::DatabaseLanguageSuffix() + QStringLiteral(".mdb");
}

const QString kVarMdb = QStringLiteral("Var.mdb");
} // namespace

namespace ModuloFS {

QString DatabaseLanguageSuffix()
{
    switch (core::settings().LanguageIndex) {
    case 0: return QStringLiteral("_ita");
    case 1: return QStringLiteral("_eng");
    case 2: return QStringLiteral("_frn");
    case 3: return QStringLiteral("_ted");
    default: return QString();
    }
}

QString GetPlcDatabaseName()
{
    const QString source = QStringLiteral("GetPlcDatabaseName");
    const QString& plcType = core::settings().PlcType;
    std::unique_ptr<dao::Database> db = dao::Database::Open(core::fileIncPath(kVarMdb));
    std::unique_ptr<dao::Recordset> general = db->OpenTable(QStringLiteral("TabellaGenerale"));
    std::unique_ptr<dao::Recordset> models = db->OpenTable(QStringLiteral("PLC_Supportati"));

    // Each table is searched row by row for an exact match with the model name.
    while (!general->EOF() && general->Field(QStringLiteral("Dispositivo")).toString() != plcType)
        general->MoveNext();
    if (general->EOF())
        vb::raise(vb::ErrNoCurrentRecord, source, QStringLiteral("TabellaGenerale has no row for the model \"%1\".").arg(plcType));
    const QString result = databaseFileOf(general->Field(QStringLiteral("Database")));

    while (!models->EOF() && models->Field(QStringLiteral("NomeDIRPlc")).toString() != plcType)
        models->MoveNext();
    if (models->EOF())
        vb::raise(vb::ErrNoCurrentRecord, source, QStringLiteral("PLC_Supportati has no row for the model \"%1\".").arg(plcType));
    // PlcFileExtension changes only after both rows have been found.
    core::model().PlcFileExtension = models->Field(QStringLiteral("NomeFileEstensione")).toString();
    return result;
}

} // namespace ModuloFS

namespace core {

QString fileIncPath(const QString& fileName)
{
    return shell::joinPath(app().AppPath, QStringLiteral("FileInc\\") + fileName);
}

QString userDatabaseNameOf(const QString& model)
{
    std::unique_ptr<dao::Database> db = dao::Database::Open(fileIncPath(kVarMdb), true);
    std::unique_ptr<dao::Recordset> general = db->OpenTable(QStringLiteral("TabellaGenerale"));
    while (!general->EOF() && general->Field(QStringLiteral("Dispositivo")).toString() != model)
        general->MoveNext();
    // A missing row or a null Database field gives "" rather than an error, but a stem that is not
    // plain still raises.
    if (general->EOF() || general->IsNull(QStringLiteral("Database")))
        return QString();
    return databaseFileOf(general->Field(QStringLiteral("Database")));
}

} // namespace core
