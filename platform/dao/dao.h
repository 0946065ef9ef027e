#pragma once
// The database layer: Jet-style databases, table-type and snapshot recordsets, on SQLite files
// reached through Qt Sql (driver "QSQLITE"). File names keep their .mdb extension.
//
// Stored order is rowid order. Errors are raised as vb::Error with the Jet numbers below and
// source "DAO.Database", "DAO.Recordset" or "DAO.Field".
//
// Index names: SQLite index names are global to a file, while callers name an index per table
// ("Indice"). An index asked for on table T by name N is the index of T (PRAGMA index_list) called
// N or "T_N", compared case-insensitively; the installation SQL names its indexes "T_N".
// "PrimaryKey" means the table's primary key (a PRIMARY KEY constraint, or an index named so).
//
// Identifiers are always quoted and table names checked before use; values are always bound.
// File paths go through shell::resolvePath: backslashes and letter case as the callers write them.
// Execute runs one statement; a second one in the same text is refused (3000), nothing runs.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <cstdio>
#include <memory>

// The C library's EOF macro would swallow Recordset::EOF(). stdio is included above so that its
// include guard keeps the macro from coming back; C code in a file that includes this header
// uses std::char_traits<char>::eof() instead.
#undef EOF

namespace dao {

enum DaoErr {
    ErrNoCurrentIndex = 3019, // Seek before SetIndex
    ErrUpdateWithoutEdit = 3020,
    ErrNoCurrentRecord = 3021,
    ErrDuplicateKey = 3022,
    ErrFileNotFound = 3024,
    ErrCannotOpen = 3051,
    ErrTableNotFound = 3078,
    ErrItemNotFound = 3265,
    ErrNotAnIndex = 3800,
    ErrReadOnly = 3027,
    ErrSql = 3000,
    ErrDatabaseExists = 3204,
    ErrNotSupported = 3251, // index operations on a query set
    ErrObjectClosed = 3420,
};

class Recordset;
namespace detail {
struct Connection;
struct RecordsetData;
}

class Database {
public:
    // Opens an existing database file; a missing file raises 3024, a file that is not a SQLite
    // database 3051.
    static std::unique_ptr<Database> Open(const QString& path, bool readOnly = false);
    // Creates a new empty database file; raises 3204 if the file already exists.
    static std::unique_ptr<Database> Create(const QString& path);
    ~Database(); // closes; recordsets still open on it then raise 3420 instead of crashing

    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    QString Name() const; // the file path
    bool ReadOnly() const;
    // Table-type recordset, rows in stored order; unknown table 3078.
    std::unique_ptr<Recordset> OpenTable(const QString& table);
    // Snapshot of a SELECT, values bound to '?'.
    std::unique_ptr<Recordset> OpenQuery(const QString& sql, const QVariantList& params = {});
    // Rows affected; values bound to '?'.
    int Execute(const QString& sql, const QVariantList& params = {});
    bool TableExists(const QString& table) const; // case-insensitive, as SQLite names are
    // A table whose rows are all in the file as stored: no view, no virtual table, no computed
    // column (which a database from outside could make cost any time or memory to read).
    bool IsStoredTable(const QString& table) const;
    QStringList TableNames() const;               // user tables, sorted by name
    QStringList FieldNames(const QString& table) const; // in column order; unknown table 3078
    static QString QuoteIdentifier(const QString& name); // "name" with inner quotes doubled
    void Close();
    bool IsOpen() const;

private:
    explicit Database(std::shared_ptr<detail::Connection> connection);
    std::shared_ptr<detail::Connection> conn_;
};

class Recordset {
public:
    ~Recordset();
    Recordset(const Recordset&) = delete;
    Recordset& operator=(const Recordset&) = delete;

    bool BOF() const; // as DAO: both true on an empty set
    bool EOF() const;
    void MoveFirst();
    void MoveLast();
    void MoveNext();
    void MovePrevious();
    int RecordCount() const;
    int FieldCount() const;
    QString FieldName(int index) const; // out of range 3265
    // Case-insensitive name, names with blanks fine; Null = QVariant() (isNull); no current row
    // 3021; unknown name 3265. While AddNew/Edit is pending the edited values are seen.
    QVariant Field(const QString& name) const;
    QVariant Field(int index) const;
    bool IsNull(const QString& name) const;

    // Table-type only: choose an index by name, then Seek (comparison "=", ">=", ">", "<=", "<")
    // on its key values. While an index is set, the moves follow the index order.
    void SetIndex(const QString& indexName); // unknown index 3800
    QString Index() const;
    void Seek(const QString& comparison, const QVariantList& keys);
    // Fewer keys than index fields match on the leading fields. Text compares with the index's
    // collation. A failed Seek leaves EOF true.
    bool NoMatch() const; // after Seek: true when nothing matched (no current row then)

    // Editing (table-type recordsets): AddNew/Edit, set fields, Update writes; CancelUpdate drops.
    // Update on a new row leaves the current row where it was before AddNew, as DAO does. A new
    // row reads Null until Update, which reads the row back with the table's defaults. A failed
    // Update keeps the edit pending. Moving drops a pending edit.
    // Only QVariant() is Null: a QString value is text, even a null QString.
    void AddNew();
    void Edit();
    void SetField(const QString& name, const QVariant& value);
    void Update();
    void CancelUpdate();
    bool Updatable() const;
    void Delete(); // deletes the current row; afterwards no current row until a move
    void Close();

private:
    friend class Database;
    explicit Recordset(std::unique_ptr<detail::RecordsetData> data);
    std::unique_ptr<detail::RecordsetData> d;
};

// A plain table name: a letter or "_", then letters, digits and "_", at most 64 characters.
// Names read from a database reach a query only after this says yes.
bool IsPlainTableName(const QString& name);

// Copies a database file through a temporary file and a rename, so the target is never seen
// half-written (working copies of DBswap.mdb). A missing source raises 3024.
void CopyDatabaseFile(const QString& from, const QString& to);

} // namespace dao
