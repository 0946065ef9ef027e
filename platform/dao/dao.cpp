/*
 * Implements DAO-style Database and Recordset objects on Qt's SQLite driver, reporting failures
 * through vb::raise. Open and Create register a uniquely named Qt connection in a shared
 * Connection. Recordsets hold that connection only by weak_ptr, so once the database closes, each
 * recordset call fails with ErrObjectClosed. OpenTable and OpenQuery copy every row into memory:
 * `stored` owns the rows, `order` points into them in rowid or index order, and `pos` walks
 * `order`. SetIndex and Seek map rowids that SQLite returns in index order onto those rows. Update
 * writes a buffered edit and reads the stored row back.
 */
#include "platform/dao/dao.h"

#include "platform/shell/paths.h"
#include "platform/vb/err.h"
#include "platform/vb/record.h"

#include <QFileInfo>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <vector>

namespace dao {

namespace {

const QString kDb = QStringLiteral("DAO.Database");
const QString kRs = QStringLiteral("DAO.Recordset");
const QString kField = QStringLiteral("DAO.Field");

[[noreturn]] void fail(int number, const QString& source, const QString& description)
{
    vb::raise(number, source, description);
}

// Jet numbers for what SQLite reports; the driver's own text is kept for the log.
[[noreturn]] void failSql(const QSqlError& error, const QString& source, const QString& context)
{
    // The engine's own message is preferred; the driver's summary is used only when the engine
    // gave none.
    const QString text = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    const QString code = error.nativeErrorCode();
    const QString description = context.isEmpty() ? text : context + QStringLiteral(": ") + text;
    // Checks run in this order and the first match wins; the read-only and not-a-database cases
    // are recognised by the native code or by the message text.
    if (text.contains(QLatin1String("UNIQUE constraint failed"), Qt::CaseInsensitive)
        || text.contains(QLatin1String("PRIMARY KEY must be unique"), Qt::CaseInsensitive))
        fail(ErrDuplicateKey, source,
             QStringLiteral("The changes were not made because they would create duplicate values in an index "
                            "or primary key (%1)").arg(text));
    if (code == QLatin1String("8") || text.contains(QLatin1String("readonly"), Qt::CaseInsensitive))
        fail(ErrReadOnly, source, QStringLiteral("Cannot update. Database or object is read-only (%1)").arg(text));
    if (code == QLatin1String("26") || text.contains(QLatin1String("not a database"), Qt::CaseInsensitive))
        fail(ErrCannotOpen, source, description);
    if (text.contains(QLatin1String("no such table"), Qt::CaseInsensitive))
        fail(ErrTableNotFound, source, description);
    // Anything unrecognised becomes ErrSql, with the caller's context put before the message when
    // one was given.
    fail(ErrSql, source, description);
}

// Only QVariant() is Null: a text value stays text even when the QString itself is null, which
// the driver would otherwise store as NULL.
QVariant bindable(const QVariant& value)
{
    // An invalid variant, or one that reports itself null, becomes QVariant(), which binds as SQL
    // NULL.
    if (!value.isValid() || value.isNull())
        return QVariant();
    // Example: a QVariant holding a null QString is replaced by an empty string, so the column
    // receives text rather than NULL.
    if (value.metaType().id() == QMetaType::QString && value.toString().isNull())
        return QVariant(QString(QLatin1String("")));
    return value;
}

QVariant fromDriver(const QVariant& value)
{
    // Null driver values of any type collapse to one invalid QVariant, the same Null form that
    // bindable produces.
    return value.isNull() ? QVariant() : value;
}

void prepareOrFail(QSqlQuery& query, const QString& sql, const QVariantList& params, const QString& source)
{
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        failSql(query.lastError(), source, QString());
    for (const QVariant& value : params)
        query.addBindValue(bindable(value));
}

void execOrFail(QSqlQuery& query, const QString& source, const QString& context = QString())
{
    if (!query.exec())
        failSql(query.lastError(), source, context);
}

} // namespace

namespace detail {

// Owns one named registration in Qt's connection list; `open` makes close() do its work once,
// however often it is called.
struct Connection {
    QString name;
    QString path;
    bool readOnly = false;
    bool open = false;

    QSqlDatabase db() const { return QSqlDatabase::database(name, false); }

    void close()
    {
        if (!open)
            return;
        open = false;
        {
            // The handle lives only in this block, because Qt's removeDatabase expects no
            // QSqlDatabase copy of the connection to remain.
            QSqlDatabase handle = QSqlDatabase::database(name, false);
            handle.close();
        }
        QSqlDatabase::removeDatabase(name);
    }

    // Runs when the last shared owner goes; after Close or the exit hook, `open` is already false
    // and nothing happens.
    ~Connection() { close(); }
};

// rowid is the SQLite rowid in a table set and a sequence number from 1 in a query set; values
// holds one entry per field.
struct Row {
    qint64 rowid = 0;
    QVariantList values;
};

// One key column of the current index, with the collation name and direction SQLite reports for
// it.
struct KeyColumn {
    QString name;
    QString collation;
    bool descending = false;
};

struct RecordsetData {
    // Held weakly: a recordset never keeps its database open, and database() detects when it has
    // gone.
    std::weak_ptr<Connection> conn;
    bool tableType = false;
    bool closed = false;
    QString table; // the name as stored in the file
    QStringList fields;
    QHash<QString, int> fieldIndex; // lower-case name -> column

    // `order` holds raw pointers into `stored`, so a row must leave `order` before its owner here
    // is erased, as removeRow does.
    std::vector<std::unique_ptr<Row>> stored; // stored (rowid) order, or the query's order
    std::vector<Row*> order;                  // the current order: stored order or index order
    qsizetype pos = 0;                        // in order; -1 before the first, size() after the last
    bool currentDeleted = false;

    QHash<qint64, qsizetype> positions; // rowid -> place in order, for Seek; rebuilt on demand
    bool positionsValid = false;

    QString indexName;
    std::vector<KeyColumn> keys;
    bool noMatch = false;
    // What the database looked like when SetIndex last ordered the rows: the same index asked
    // again of an unchanged database keeps that order instead of sorting every row again.
    struct Stamp {
        qint64 ownChanges = -1;  // rows written through this connection
        qint64 dataVersion = -1; // commits by any other connection
        qint64 schemaVersion = -1;
        bool operator==(const Stamp&) const = default;
    };
    // Stamp{} (all -1) means no recorded order, and SetIndex never treats it as a match.
    Stamp orderStamp;

    // While Editing or Adding, buffer holds a copy of the row or empty values, and dirty marks
    // each column SetField wrote; only marked columns reach the file.
    enum Mode { None, Editing, Adding } mode = None;
    QVariantList buffer;
    std::vector<bool> dirty;

    QSqlDatabase database() const
    {
        // Every access checks the recordset itself first, then whether the connection still exists
        // and is open; both cases raise ErrObjectClosed.
        if (closed)
            fail(ErrObjectClosed, kRs, QStringLiteral("Object invalid or no longer set (the recordset is closed)"));
        auto c = conn.lock();
        if (!c || !c->open)
            fail(ErrObjectClosed, kRs, QStringLiteral("Object invalid or no longer set (the database is closed)"));
        return c->db();
    }

    void checkOpen() const { (void)database(); }

    // total_changes() counts rows written through this connection, data_version moves when another
    // connection commits, and schema_version moves when the schema changes.
    Stamp stamp() const
    {
        QSqlQuery query(database());
        prepareOrFail(query,
                      QStringLiteral("SELECT total_changes(), (SELECT data_version FROM pragma_data_version), "
                                     "(SELECT schema_version FROM pragma_schema_version)"),
                      {}, kRs);
        execOrFail(query, kRs);
        // No row back yields Stamp{}, which can never satisfy SetIndex's shortcut.
        if (!query.next())
            return Stamp{};
        return Stamp{query.value(0).toLongLong(), query.value(1).toLongLong(), query.value(2).toLongLong()};
    }

    Row* current() const
    {
        // There is no current row before the first, after the last, or after Delete until the next
        // move, even though pos then names a live row.
        if (currentDeleted || pos < 0 || pos >= qsizetype(order.size()))
            return nullptr;
        return order[size_t(pos)];
    }

    Row* currentOrFail() const
    {
        Row* row = current();
        if (!row)
            fail(ErrNoCurrentRecord, kRs, QStringLiteral("No current record."));
        return row;
    }

    int column(const QString& name) const
    {
        const auto it = fieldIndex.constFind(name.toLower());
        if (it == fieldIndex.constEnd())
            fail(ErrItemNotFound, kField, QStringLiteral("Item not found in this collection: field '%1'").arg(name));
        return it.value();
    }

    QString select() const
    {
        // Column 0 is the rowid and column i+1 is field i; readRow depends on this layout.
        return QStringLiteral("SELECT rowid, * FROM %1").arg(Database::QuoteIdentifier(table));
    }

    void readRow(const QSqlQuery& query, Row& row) const
    {
        row.rowid = query.value(0).toLongLong();
        row.values.clear();
        // Reads exactly fields.size() columns, the list taken when the recordset opened.
        for (int i = 0; i < fields.size(); ++i)
            row.values.append(fromDriver(query.value(i + 1)));
    }

    void sortStored()
    {
        // Update appends new rows at the end; sorting by rowid puts them back where rebuildOrder
        // expects stored order to be.
        std::stable_sort(stored.begin(), stored.end(),
                         [](const auto& a, const auto& b) { return a->rowid < b->rowid; });
    }

    QString orderBy(bool reversed) const
    {
        // Example: Name (NOCASE, ascending) and Age (BINARY, descending) give "Name" COLLATE
        // "NOCASE" ASC, "Age" COLLATE "BINARY" DESC, rowid ASC; the trailing rowid fixes the order
        // of equal keys.
        QStringList parts;
        for (const KeyColumn& key : keys) {
            const bool desc = key.descending != reversed;
            parts << QStringLiteral("%1 COLLATE %2 %3")
                         .arg(Database::QuoteIdentifier(key.name), Database::QuoteIdentifier(key.collation),
                              desc ? QStringLiteral("DESC") : QStringLiteral("ASC"));
        }
        parts << (reversed ? QStringLiteral("rowid DESC") : QStringLiteral("rowid ASC"));
        return parts.join(QStringLiteral(", "));
    }

    // Rebuilds the current order, keeping the current row where it is.
    void rebuildOrder()
    {
        // Captured before `order` is replaced: the current row, and whether the position was
        // before the first row.
        Row* keep = current();
        const bool wasBof = !keep && pos < 0;
        // After a Delete, pos names the row that followed the deleted one; keep following it.
        Row* following = currentDeleted && pos >= 0 && pos < qsizetype(order.size()) ? order[size_t(pos)] : nullptr;
        std::vector<Row*> next; // built aside: a failed query leaves the old order in place
        next.reserve(stored.size());
        if (keys.empty()) {
            for (const auto& row : stored)
                next.push_back(row.get());
        } else {
            // SQLite orders by the index's own collations; the rows are ours.
            QHash<qint64, Row*> byId;
            for (const auto& row : stored)
                byId.insert(row->rowid, row.get());
            QSqlQuery query(database());
            prepareOrFail(query,
                          QStringLiteral("SELECT rowid FROM %1 ORDER BY %2")
                              .arg(Database::QuoteIdentifier(table), orderBy(false)),
                          {}, kRs);
            execOrFail(query, kRs);
            while (query.next()) {
                if (Row* row = byId.take(query.value(0).toLongLong()))
                    next.push_back(row);
            }
            // Rows another connection removed meanwhile stay reachable at the end.
            for (const auto& row : stored)
                if (byId.contains(row->rowid))
                    next.push_back(row.get());
        }
        positionsValid = false;
        order = std::move(next);
        // Restored by identity: the same row, else the row that followed a deleted one, else EOF
        // after deleting the last row, else BOF or EOF as before. A row not found leaves pos at
        // size(), which reads as EOF.
        if (keep) {
            pos = std::find(order.begin(), order.end(), keep) - order.begin();
        } else if (following) {
            pos = std::find(order.begin(), order.end(), following) - order.begin();
        } else if (currentDeleted) {
            pos = qsizetype(order.size()); // the deleted row was the last one
        } else {
            pos = wasBof ? -1 : qsizetype(order.size());
        }
    }

    void removeRow(Row* row)
    {
        // pos is not touched, so removing the row at pos leaves pos naming the row that followed
        // it, or size() when it was the last.
        positionsValid = false;
        order.erase(std::remove(order.begin(), order.end(), row), order.end());
        stored.erase(std::remove_if(stored.begin(), stored.end(), [row](const auto& p) { return p.get() == row; }),
                     stored.end());
    }

    void cancelEdit()
    {
        mode = None;
        buffer.clear();
        dirty.clear();
    }

    void checkWritable() const
    {
        // A query set is always refused; a connection that is gone passes here and is caught by
        // database() in the caller.
        auto c = conn.lock();
        if (!tableType)
            fail(ErrReadOnly, kRs, QStringLiteral("Cannot update. Database or object is read-only (a query set)"));
        if (c && c->readOnly)
            fail(ErrReadOnly, kRs, QStringLiteral("Cannot update. Database or object is read-only"));
    }
};

} // namespace detail

using detail::Connection;
using detail::RecordsetData;
using detail::Row;

// ---------------------------------------------------------------------------------------------
// Database

Database::Database(std::shared_ptr<Connection> connection)
    : conn_(std::move(connection))
{
}

Database::~Database()
{
    // Closing the connection ends every Recordset opened from it, even those that outlive this
    // object.
    Close();
}

namespace {

// The connections still open. A program can end by exit() while it runs (Qt's display layer calls
// it when the display goes away): the static state that holds databases is then destroyed after Qt
// SQL's own, and closing a connection there would crash. They are closed before that instead.
std::vector<std::weak_ptr<Connection>>& liveConnections()
{
    static std::vector<std::weak_ptr<Connection>> live;
    return live;
}

void closeLiveConnections()
{
    for (const std::weak_ptr<Connection>& c : liveConnections())
        if (const std::shared_ptr<Connection> conn = c.lock())
            conn->close();
    liveConnections().clear();
}

void track(const std::shared_ptr<Connection>& conn)
{
    std::vector<std::weak_ptr<Connection>>& live = liveConnections();
    // Expired entries are pruned on each registration, so the list does not grow with every open.
    live.erase(std::remove_if(live.begin(), live.end(), [](const std::weak_ptr<Connection>& c) { return c.expired(); }),
               live.end());
    live.push_back(conn);
    // Registered once Qt SQL's statics exist (the first connection made them), so it runs before
    // they are torn down.
    static const bool closedAtExit = std::atexit(closeLiveConnections) == 0;
    (void)closedAtExit;
}

std::shared_ptr<Connection> connect(const QString& path, bool readOnly)
{
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE")))
        fail(ErrCannotOpen, kDb,
             QStringLiteral("Cannot open '%1': the Qt SQLite driver QSQLITE is not installed (libqt6sql6-sqlite)")
                 .arg(path));
    // Each connection gets its own Qt name (dao-1, dao-2 and so on), so databases open at the same
    // time never share one registration.
    static std::atomic<int> counter{0};
    auto conn = std::make_shared<Connection>();
    conn->name = QStringLiteral("dao-%1").arg(++counter);
    conn->path = path;
    conn->readOnly = readOnly;
    {
        // db is declared after conn, so it is destroyed first, on return and during unwinding
        // alike, and close() never meets a live handle.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conn->name);
        db.setDatabaseName(path);
        // SQLite waits up to 5000 ms for another connection's lock before reporting busy.
        QString options = QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000");
        if (readOnly)
            options += QStringLiteral(";QSQLITE_OPEN_READONLY");
        db.setConnectOptions(options);
        const bool ok = db.open();
        conn->open = true; // from here close() removes the connection
        // Tracked even when the open fails, so the failed connection is still closed and removed
        // when conn is released.
        track(conn);
        if (!ok)
            fail(ErrCannotOpen, kDb,
                 QStringLiteral("Cannot open database '%1': %2").arg(path, db.lastError().text()));
        // SQLite reads the header only on first use: a file that is not a database fails here.
        QSqlQuery probe(db);
        if (!probe.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")))
            fail(ErrCannotOpen, kDb,
                 QStringLiteral("Cannot open database '%1': not a database file (%2)")
                     .arg(path, probe.lastError().databaseText()));
    }
    return conn;
}

} // namespace

// The path is resolved for the lookup; the caller's own spelling is put back for Name() and used
// in error messages. An empty path fails as not found without resolving.
std::unique_ptr<Database> Database::Open(const QString& path, bool readOnly)
{
    // File names are matched without regard to case ("Var.mdb" is var.mdb), as the callers expect.
    const QString file = path.isEmpty() ? path : shell::resolvePath(path);
    const QFileInfo info(file);
    if (file.isEmpty() || !info.exists())
        fail(ErrFileNotFound, kDb, QStringLiteral("Could not find file '%1'.").arg(path));
    if (!info.isFile())
        fail(ErrCannotOpen, kDb, QStringLiteral("Cannot open database '%1': not a file").arg(path));
    auto conn = connect(file, readOnly);
    conn->path = path;
    return std::unique_ptr<Database>(new Database(std::move(conn)));
}

// Refuses an existing file and a missing folder before opening a read-write connection on the new
// path.
std::unique_ptr<Database> Database::Create(const QString& path)
{
    if (path.isEmpty())
        fail(ErrCannotOpen, kDb, QStringLiteral("Cannot create a database without a file name"));
    const QString file = shell::resolvePath(path);
    if (QFileInfo::exists(file))
        fail(ErrDatabaseExists, kDb, QStringLiteral("Database '%1' already exists.").arg(path));
    if (!QFileInfo(QFileInfo(file).absolutePath()).isDir())
        fail(ErrCannotOpen, kDb, QStringLiteral("Cannot create database '%1': the folder does not exist").arg(path));
    auto conn = connect(file, false);
    conn->path = path;
    return std::unique_ptr<Database>(new Database(std::move(conn)));
}

QString Database::Name() const
{
    return conn_->path;
}

bool Database::ReadOnly() const
{
    return conn_->readOnly;
}

bool Database::IsOpen() const
{
    return conn_->open;
}

void Database::Close()
{
    if (conn_)
        conn_->close();
}

bool IsPlainTableName(const QString& name)
{
    // Accepts 1 to 64 ASCII letters, digits and underscores, not starting with a digit: "Tbl_2"
    // passes, "2Tbl" fails at i = 0, "a-b" fails at '-'.
    if (name.isEmpty() || name.size() > 64)
        return false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name[i].unicode();
        const bool letter = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_';
        if (!letter && (i == 0 || c < u'0' || c > u'9'))
            return false;
    }
    return true;
}

QString Database::QuoteIdentifier(const QString& name)
{
    // Doubles embedded double quotes and wraps the whole: my"tab becomes "my""tab".
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

namespace {

QSqlDatabase openDb(const std::shared_ptr<Connection>& conn)
{
    if (!conn->open)
        fail(ErrObjectClosed, kDb, QStringLiteral("Object invalid or no longer set (the database is closed)"));
    return conn->db();
}

// The table's name as the file spells it; empty when there is none.
QString storedTableName(const QSqlDatabase& db, const QString& table)
{
    // Matches without regard to case and skips SQLite's internal sqlite_ tables; ESCAPE makes the
    // underscore literal, since _ alone matches any character in LIKE. The first name returned
    // wins.
    QSqlQuery query(db);
    prepareOrFail(query,
                  QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE "
                                 "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'"),
                  {table}, kDb);
    execOrFail(query, kDb);
    return query.next() ? query.value(0).toString() : QString();
}

QString tableOrFail(const QSqlDatabase& db, const QString& table)
{
    const QString name = storedTableName(db, table);
    if (name.isEmpty())
        fail(ErrTableNotFound, kDb,
             QStringLiteral("The database engine cannot find the input table or query '%1'.").arg(table));
    return name;
}

} // namespace

bool Database::TableExists(const QString& table) const
{
    return !storedTableName(openDb(conn_), table).isEmpty();
}

bool Database::IsStoredTable(const QString& table) const
{
    const QSqlDatabase& db = openDb(conn_);
    const QString name = storedTableName(db, table);
    if (name.isEmpty())
        return false;
    QSqlQuery query(db);
    prepareOrFail(query,
                  QStringLiteral("SELECT (SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?) LIKE 'CREATE VIRTUAL%', "
                                 "(SELECT COUNT(*) FROM pragma_table_xinfo(?) WHERE hidden <> 0)"),
                  {name, name}, kDb);
    execOrFail(query, kDb);
    return query.next() && !query.value(0).toBool() && query.value(1).toInt() == 0;
}

QStringList Database::TableNames() const
{
    QSqlQuery query(openDb(conn_));
    prepareOrFail(query,
                  QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' "
                                 "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'"),
                  {}, kDb);
    execOrFail(query, kDb);
    QStringList names;
    while (query.next())
        names << query.value(0).toString();
    // Case-insensitive order, with a case-sensitive tiebreak so the result is the same each time:
    // B, a, A becomes A, a, B.
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
    return names;
}

QStringList Database::FieldNames(const QString& table) const
{
    const QSqlDatabase db = openDb(conn_);
    const QString name = tableOrFail(db, table);
    QSqlQuery query(db);
    // Declared column order (cid), which readRow assumes matches SELECT *.
    prepareOrFail(query, QStringLiteral("SELECT name FROM pragma_table_info(?) ORDER BY cid"), {name}, kDb);
    execOrFail(query, kDb);
    QStringList names;
    while (query.next())
        names << query.value(0).toString();
    return names;
}

int Database::Execute(const QString& sql, const QVariantList& params)
{
    QSqlQuery query(openDb(conn_));
    prepareOrFail(query, sql, params, kDb);
    execOrFail(query, kDb);
    // A SELECT reports 0; otherwise the affected row count, with Qt's -1 for unknown clamped to 0.
    if (query.isSelect())
        return 0;
    return std::max(0, query.numRowsAffected());
}

namespace {

void indexFields(RecordsetData& d)
{
    d.fieldIndex.clear();
    // Walks backwards so an earlier field overwrites a later one of the same name: with ID and id,
    // the key id maps to 0.
    for (int i = d.fields.size() - 1; i >= 0; --i) // the first of equal names wins
        d.fieldIndex.insert(d.fields[i].toLower(), i);
}

} // namespace

std::unique_ptr<Recordset> Database::OpenTable(const QString& table)
{
    const QSqlDatabase db = openDb(conn_);
    auto d = std::make_unique<RecordsetData>();
    d->conn = conn_;
    d->tableType = true;
    d->table = tableOrFail(db, table);
    // Field names come from the table definition, so the rows read below line up with them column
    // by column.
    d->fields = FieldNames(d->table);
    indexFields(*d);

    QSqlQuery query(db);
    // Every row is read once now; later writes by other connections are not copied in, though
    // rebuildOrder asks the file for rowids.
    prepareOrFail(query, d->select() + QStringLiteral(" ORDER BY rowid"), {}, kDb);
    execOrFail(query, kDb, QStringLiteral("Cannot open table '%1'").arg(d->table));
    while (query.next()) {
        auto row = std::make_unique<Row>();
        d->readRow(query, *row);
        d->stored.push_back(std::move(row));
    }
    // pos 0 lets rebuildOrder keep the first row, or go to EOF on an empty table; either way pos
    // is then reset to 0, where an empty set reads as both BOF and EOF.
    d->pos = 0;
    d->rebuildOrder();
    d->pos = 0;
    return std::unique_ptr<Recordset>(new Recordset(std::move(d)));
}

std::unique_ptr<Recordset> Database::OpenQuery(const QString& sql, const QVariantList& params)
{
    QSqlQuery query(openDb(conn_));
    prepareOrFail(query, sql, params, kDb);
    execOrFail(query, kDb);
    // The statement has already run when this check raises.
    if (!query.isSelect())
        fail(ErrSql, kDb, QStringLiteral("The statement returns no rows: %1").arg(sql));
    auto d = std::make_unique<RecordsetData>();
    d->conn = conn_;
    const QSqlRecord record = query.record();
    for (int i = 0; i < record.count(); ++i)
        d->fields << record.fieldName(i);
    indexFields(*d);
    qint64 sequence = 0;
    while (query.next()) {
        auto row = std::make_unique<Row>();
        // Query rows get rowids 1, 2, 3 in result order; these only identify rows in memory, since
        // a query set cannot be written, indexed or sought.
        row->rowid = ++sequence;
        for (int i = 0; i < d->fields.size(); ++i)
            row->values.append(fromDriver(query.value(i)));
        d->stored.push_back(std::move(row));
    }
    for (const auto& row : d->stored)
        d->order.push_back(row.get());
    d->pos = 0;
    return std::unique_ptr<Recordset>(new Recordset(std::move(d)));
}

// ---------------------------------------------------------------------------------------------
// Recordset

Recordset::Recordset(std::unique_ptr<RecordsetData> data)
    : d(std::move(data))
{
}

Recordset::~Recordset() = default;

void Recordset::Close()
{
    // Pending edits are dropped and the rows freed; closed makes every later call fail in
    // database().
    d->cancelEdit();
    d->closed = true;
    d->order.clear();
    d->stored.clear();
}

bool Recordset::BOF() const
{
    d->checkOpen();
    return d->order.empty() || d->pos < 0;
}

bool Recordset::EOF() const
{
    d->checkOpen();
    return d->order.empty() || d->pos >= qsizetype(d->order.size());
}

int Recordset::RecordCount() const
{
    d->checkOpen();
    return int(d->order.size());
}

void Recordset::MoveFirst()
{
    d->checkOpen();
    // Every move drops a pending AddNew or Edit without writing it, and ends the deleted state.
    d->cancelEdit();
    if (d->order.empty())
        fail(ErrNoCurrentRecord, kRs, QStringLiteral("No current record."));
    d->currentDeleted = false;
    d->pos = 0;
}

void Recordset::MoveLast()
{
    d->checkOpen();
    d->cancelEdit();
    if (d->order.empty())
        fail(ErrNoCurrentRecord, kRs, QStringLiteral("No current record."));
    d->currentDeleted = false;
    d->pos = qsizetype(d->order.size()) - 1;
}

void Recordset::MoveNext()
{
    d->checkOpen();
    d->cancelEdit();
    const qsizetype size = qsizetype(d->order.size());
    // Example: rows A, B, C at 0, 1, 2; deleting B at pos 1 leaves A, C with pos 1 on C, and
    // MoveNext makes C current without advancing.
    if (d->currentDeleted) {
        // The row that followed the deleted one already sits at pos.
        d->currentDeleted = false;
        d->pos = std::clamp<qsizetype>(d->pos, 0, size);
        return;
    }
    // From BOF (pos -1) the next row is 0; at EOF it raises.
    if (size == 0 || d->pos >= size)
        fail(ErrNoCurrentRecord, kRs, QStringLiteral("No current record."));
    ++d->pos;
}

void Recordset::MovePrevious()
{
    d->checkOpen();
    d->cancelEdit();
    const qsizetype size = qsizetype(d->order.size());
    if (d->currentDeleted) {
        d->currentDeleted = false;
        // After deleting B above, pos 1 becomes 0 and A is current; deleting the first row gives
        // -1, which is BOF.
        d->pos = std::clamp<qsizetype>(d->pos - 1, -1, size);
        return;
    }
    if (size == 0 || d->pos < 0)
        fail(ErrNoCurrentRecord, kRs, QStringLiteral("No current record."));
    d->pos = std::min(d->pos, size) - 1;
}

int Recordset::FieldCount() const
{
    d->checkOpen();
    return int(d->fields.size());
}

QString Recordset::FieldName(int index) const
{
    d->checkOpen();
    if (index < 0 || index >= d->fields.size())
        fail(ErrItemNotFound, kField, QStringLiteral("Item not found in this collection: field %1").arg(index));
    return d->fields[index];
}

QVariant Recordset::Field(int index) const
{
    d->checkOpen();
    if (index < 0 || index >= d->fields.size())
        fail(ErrItemNotFound, kField, QStringLiteral("Item not found in this collection: field %1").arg(index));
    // During AddNew or Edit the pending buffer is read, so unsaved SetField values show; otherwise
    // a current row is required.
    if (d->mode != RecordsetData::None)
        return d->buffer[index];
    return d->currentOrFail()->values[index];
}

QVariant Recordset::Field(const QString& name) const
{
    d->checkOpen();
    return Field(d->column(name));
}

bool Recordset::IsNull(const QString& name) const
{
    return Field(name).isNull();
}

// ----- index and Seek

void Recordset::SetIndex(const QString& indexName)
{
    // Only table sets may be indexed; a pending edit is dropped before anything else changes.
    const QSqlDatabase db = d->database();
    if (!d->tableType)
        fail(ErrNotSupported, kRs, QStringLiteral("Operation is not supported for this type of object (Index)"));
    d->cancelEdit();
    const RecordsetData::Stamp now = d->stamp();
    // The same index asked again of an unchanged database keeps its order and only moves to the
    // first row; the Stamp{} test keeps an unreadable stamp from ever matching.
    if (!indexName.isEmpty() && indexName == d->indexName && now == d->orderStamp && now != RecordsetData::Stamp{}) {
        d->currentDeleted = false;
        d->pos = 0;
        return;
    }
    // Cleared before the work below, so if a query fails no stale stamp can match a later call.
    d->orderStamp = RecordsetData::Stamp{};
    if (indexName.isEmpty()) {
        d->indexName.clear();
        d->keys.clear();
    } else {
        // Find the index among the table's own: by its name or by "<table>_<name>".
        const QString prefixed = d->table + QLatin1Char('_') + indexName;
        QString found;
        QString primary;
        {
            QSqlQuery query(db);
            prepareOrFail(query, QStringLiteral("SELECT name, origin FROM pragma_index_list(?)"), {d->table}, kRs);
            execOrFail(query, kRs);
            while (query.next()) {
                const QString name = query.value(0).toString();
                if (found.isEmpty()
                    && (name.compare(indexName, Qt::CaseInsensitive) == 0
                        || name.compare(prefixed, Qt::CaseInsensitive) == 0))
                    found = name;
                if (query.value(1).toString() == QLatin1String("pk"))
                    primary = name;
            }
        }
        std::vector<detail::KeyColumn> keys;
        // A real index named PrimaryKey wins; only without one does the request fall back to the
        // pk index or, failing that, the pk columns.
        const bool wantsPrimary = indexName.compare(QLatin1String("PrimaryKey"), Qt::CaseInsensitive) == 0;
        if (found.isEmpty() && wantsPrimary)
            found = primary;
        if (!found.isEmpty()) {
            QSqlQuery query(db);
            // key = 1 keeps the key columns and drops the trailing rowid entry; a key column with
            // no name is an expression.
            prepareOrFail(query,
                          QStringLiteral("SELECT name, coll, \"desc\" FROM pragma_index_xinfo(?) WHERE key = 1 "
                                         "ORDER BY seqno"),
                          {found}, kRs);
            execOrFail(query, kRs);
            while (query.next()) {
                if (query.value(0).isNull())
                    fail(ErrNotAnIndex, kRs,
                         QStringLiteral("'%1' is an index on an expression, which Seek cannot use").arg(indexName));
                keys.push_back({query.value(0).toString(), query.value(1).toString(), query.value(2).toInt() != 0});
            }
        } else if (wantsPrimary) {
            // An INTEGER PRIMARY KEY is the rowid itself and has no index of its own.
            QSqlQuery query(db);
            // The columns come in primary-key order and are compared with BINARY, ascending.
            prepareOrFail(query, QStringLiteral("SELECT name FROM pragma_table_info(?) WHERE pk > 0 ORDER BY pk"),
                          {d->table}, kRs);
            execOrFail(query, kRs);
            while (query.next())
                keys.push_back({query.value(0).toString(), QStringLiteral("BINARY"), false});
        }
        // Nothing was found: there is no such index, or PrimaryKey was asked of a table without a
        // primary key.
        if (keys.empty())
            fail(ErrNotAnIndex, kRs,
                 QStringLiteral("'%1' is not an index in table '%2'.").arg(indexName, d->table));
        d->indexName = indexName;
        d->keys = std::move(keys);
    }
    d->currentDeleted = false;
    d->rebuildOrder();
    d->pos = 0; // a new order starts at its first row
    // Recorded only after the order is rebuilt, so a failed rebuild is never stamped as current.
    d->orderStamp = now;
}

QString Recordset::Index() const
{
    d->checkOpen();
    return d->indexName;
}

void Recordset::Seek(const QString& comparison, const QVariantList& keys)
{
    const QSqlDatabase db = d->database();
    if (!d->tableType)
        fail(ErrNotSupported, kRs, QStringLiteral("Operation is not supported for this type of object (Seek)"));
    if (d->keys.empty())
        fail(ErrNoCurrentIndex, kRs, QStringLiteral("Operation invalid without a current index."));
    const QString op = comparison.trimmed();
    const QStringList valid = {QStringLiteral("="), QStringLiteral(">="), QStringLiteral(">"), QStringLiteral("<="),
                               QStringLiteral("<")};
    if (!valid.contains(op))
        fail(vb::ErrInvalidCall, kRs, QStringLiteral("Seek: invalid comparison '%1'").arg(comparison));
    // Fewer key values than index columns compare only the leading columns; more raise
    // ErrInvalidCall.
    if (keys.isEmpty() || keys.size() > qsizetype(d->keys.size()))
        fail(vb::ErrInvalidCall, kRs,
             QStringLiteral("Seek: %1 key values for an index of %2 fields").arg(keys.size()).arg(d->keys.size()));
    d->cancelEdit();

    // Key order comparison in the index's terms (its collations and directions; Null first in
    // an ascending column, last in a descending one), written out column by column.
    QVariantList params;
    auto column = [&](int i) {
        return QStringLiteral("%1 COLLATE %2")
            .arg(Database::QuoteIdentifier(d->keys[size_t(i)].name), Database::QuoteIdentifier(d->keys[size_t(i)].collation));
    };
    auto equal = [&](int i) {
        params << bindable(keys[i]);
        // IS rather than = so that a Null key matches a Null column.
        return QStringLiteral("%1 IS ?").arg(column(i));
    };
    auto beyond = [&](int i, bool after) {
        // after: the row's value comes after the key in index order; else before it.
        params << bindable(keys[i]);
        // The comparison flips for a descending column; a "less than" test also takes Null
        // columns, since SQLite sorts Null below every value.
        const bool greater = after != d->keys[size_t(i)].descending;
        if (greater)
            return QStringLiteral("%1 > ?").arg(column(i));
        return QStringLiteral("(%1 < ? OR %2 IS NULL)").arg(column(i), Database::QuoteIdentifier(d->keys[size_t(i)].name));
    };
    const int n = int(keys.size());
    QStringList alternatives;
    if (op != QLatin1String("=")) {
        const bool after = op.startsWith(QLatin1Char('>'));
        // Lexicographic order as an OR of prefixes: for ">=" with keys k0, k1 the filter is (c0 >
        // k0) OR (c0 IS k0 AND c1 > k1) OR (c0 IS k0 AND c1 IS k1).
        for (int j = 0; j < n; ++j) {
            QStringList terms;
            for (int i = 0; i < j; ++i)
                terms << equal(i);
            terms << beyond(j, after);
            alternatives << QLatin1Char('(') + terms.join(QStringLiteral(" AND ")) + QLatin1Char(')');
        }
    }
    // "=", ">=" and "<=" add the alternative of full equality on every given key.
    if (op == QLatin1String("=") || op.endsWith(QLatin1Char('='))) {
        QStringList terms;
        for (int i = 0; i < n; ++i)
            terms << equal(i);
        alternatives << QLatin1Char('(') + terms.join(QStringLiteral(" AND ")) + QLatin1Char(')');
    }
    // "<" and "<=" take the nearest row below the key: the last one in index order.
    const bool backwards = op.startsWith(QLatin1Char('<'));
    QSqlQuery query(db);
    // ORDER BY is reversed for < and <=, so the first row returned is the nearest one below the
    // key.
    prepareOrFail(query,
                  QStringLiteral("SELECT rowid FROM %1 WHERE %2 ORDER BY %3")
                      .arg(Database::QuoteIdentifier(d->table), alternatives.join(QStringLiteral(" OR ")),
                           d->orderBy(backwards)),
                  params, kRs);
    execOrFail(query, kRs);
    // The rowid-to-position map is rebuilt only after rebuildOrder or removeRow has invalidated
    // it.
    if (!d->positionsValid) {
        d->positions.clear();
        for (qsizetype i = 0; i < qsizetype(d->order.size()); ++i)
            d->positions.insert(d->order[size_t(i)]->rowid, i);
        d->positionsValid = true;
    }
    d->currentDeleted = false;
    // Rows the file has but memory lacks are skipped; the first rowid that is in memory becomes
    // current.
    while (query.next()) {
        const auto it = d->positions.constFind(query.value(0).toLongLong());
        if (it != d->positions.constEnd()) {
            d->pos = it.value();
            d->noMatch = false;
            return;
        }
    }
    d->noMatch = true;
    d->pos = qsizetype(d->order.size());
}

bool Recordset::NoMatch() const
{
    d->checkOpen();
    return d->noMatch;
}

// ----- editing

bool Recordset::Updatable() const
{
    // True only for a table set whose connection still exists and was not opened read-only.
    d->checkOpen();
    auto c = d->conn.lock();
    return d->tableType && c && !c->readOnly;
}

void Recordset::AddNew()
{
    d->checkOpen();
    d->checkWritable();
    d->cancelEdit();
    d->mode = RecordsetData::Adding;
    // Every column starts as Null and unmarked; the current row stays where it was.
    d->buffer = QVariantList(d->fields.size());
    d->dirty.assign(size_t(d->fields.size()), false);
}

void Recordset::Edit()
{
    d->checkOpen();
    d->checkWritable();
    // Checked before cancelEdit, so an Edit with no current row leaves any pending edit in place.
    Row* row = d->currentOrFail();
    d->cancelEdit();
    d->mode = RecordsetData::Editing;
    d->buffer = row->values;
    d->dirty.assign(size_t(d->fields.size()), false);
}

void Recordset::SetField(const QString& name, const QVariant& value)
{
    d->checkOpen();
    // The field name is checked before the mode, so an unknown name reports ErrItemNotFound even
    // outside an edit.
    const int col = d->column(name);
    if (d->mode == RecordsetData::None)
        fail(ErrUpdateWithoutEdit, kField, QStringLiteral("Update or CancelUpdate without AddNew or Edit."));
    d->buffer[col] = bindable(value);
    d->dirty[size_t(col)] = true;
}

void Recordset::CancelUpdate()
{
    d->checkOpen();
    if (d->mode == RecordsetData::None)
        fail(ErrUpdateWithoutEdit, kRs, QStringLiteral("Update or CancelUpdate without AddNew or Edit."));
    d->cancelEdit();
}

void Recordset::Update()
{
    const QSqlDatabase db = d->database();
    if (d->mode == RecordsetData::None)
        fail(ErrUpdateWithoutEdit, kRs, QStringLiteral("Update or CancelUpdate without AddNew or Edit."));
    d->checkWritable();

    QStringList columns;
    QVariantList params;
    // Only columns SetField marked are written; the others keep their stored value or, for a new
    // row, the table's default.
    for (int i = 0; i < d->fields.size(); ++i) {
        if (d->dirty[size_t(i)]) {
            columns << Database::QuoteIdentifier(d->fields[i]);
            params << d->buffer[i];
        }
    }
    const QString table = Database::QuoteIdentifier(d->table);
    QString sql;
    Row* edited = nullptr;
    if (d->mode == RecordsetData::Adding) {
        if (columns.isEmpty()) {
            // RETURNING gives back the row as stored, defaults and conversions included, and
            // readRow copies it into memory.
            sql = QStringLiteral("INSERT INTO %1 DEFAULT VALUES RETURNING rowid, *").arg(table);
        } else {
            QStringList marks;
            for (qsizetype i = 0; i < columns.size(); ++i)
                marks << QStringLiteral("?");
            sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) RETURNING rowid, *")
                      .arg(table, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
        }
    } else {
        edited = d->currentOrFail();
        if (columns.isEmpty()) {
            d->cancelEdit();
            return;
        }
        QStringList sets;
        for (const QString& c : columns)
            sets << c + QStringLiteral(" = ?");
        sql = QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ? RETURNING rowid, *")
                  .arg(table, sets.join(QStringLiteral(", ")));
        params << edited->rowid;
    }
    // The edit stays pending when the write fails, so the caller can correct it or cancel.
    QSqlQuery query(db);
    prepareOrFail(query, sql, params, kRs);
    execOrFail(query, kRs, QStringLiteral("Update of table '%1'").arg(d->table));
    // No row back means the UPDATE matched no rowid, so the row is dropped from memory and treated
    // as deleted; for AddNew it is an error.
    if (!query.next()) {
        if (d->mode == RecordsetData::Editing) {
            // Someone else removed the row meanwhile.
            d->removeRow(edited);
            d->cancelEdit();
            d->currentDeleted = true;
            fail(ErrNoCurrentRecord, kRs, QStringLiteral("No current record (the row no longer exists)."));
        }
        fail(ErrSql, kRs, QStringLiteral("The new row of table '%1' could not be read back").arg(d->table));
    }
    if (edited) {
        d->readRow(query, *edited);
    } else {
        auto row = std::make_unique<Row>();
        d->readRow(query, *row);
        d->stored.push_back(std::move(row));
    }
    // Releases the statement before rebuildOrder runs its own query on the same connection.
    query.finish();
    d->cancelEdit();
    // A new row is placed by rowid, then by the index; the position stays on the row that was
    // current before AddNew, and an edited row is followed to its new place.
    d->sortStored();
    d->rebuildOrder();
}

void Recordset::Delete()
{
    const QSqlDatabase db = d->database();
    d->checkWritable();
    Row* row = d->currentOrFail();
    d->cancelEdit();
    QSqlQuery query(db);
    prepareOrFail(query, QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(Database::QuoteIdentifier(d->table)),
                  {row->rowid}, kRs);
    execOrFail(query, kRs, QStringLiteral("Delete from table '%1'").arg(d->table));
    d->removeRow(row);
    d->currentDeleted = true; // pos now holds the row that followed
}

// ---------------------------------------------------------------------------------------------

void CopyDatabaseFile(const QString& from, const QString& to)
{
    // An empty name fails as not found without resolving; the error shows the name as given.
    const QString source = from.isEmpty() ? from : shell::resolvePath(from);
    if (source.isEmpty() || !QFileInfo(source).isFile())
        fail(ErrFileNotFound, kDb, QStringLiteral("Could not find file '%1'.").arg(from));
    // The whole source file is read into memory, then written to the resolved destination through
    // vb::writeFileAtomically.
    vb::writeFileAtomically(shell::resolvePath(to), vb::readWholeFile(source));
}

} // namespace dao
