/*
 * Checks the dao Database and Recordset layer against a small SQLite file that the fixture builds
 * fresh for each test in a temporary directory. The setup writes the file and closes it, so each
 * test opens its own handles on it. Rows are read through Recordset cursor calls: SetIndex comes
 * before Seek, and AddNew or Edit comes before SetField and Update. Results are checked either
 * through a second handle that reads the stored order or through SQL queries. Failures are checked
 * by the error number that errorOf reports for a callable.
 */
#include "platform/dao/dao.h"
#include "platform/vb/err.h"
#include "tests/support/scopedenv.h"
#include "tests/support/tempdir.h"
#include "tests/support/vberror.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>
#include <gtest/gtest.h>

using dao::Database;
using dao::Recordset;
using testsupport::TempDir;

namespace {

// A text table as the installation data writes it: field names with blanks, an index named
// "<table>_<name>", keys out of stored order, Null next to empty text.
class DaoTest : public ::testing::Test {
protected:
    // Runs before every test, so each test starts from the same four rows in a new file.
    void SetUp() override
    {
        path = dir.file(QStringLiteral("var.mdb"));
        // The handle is destroyed when SetUp returns, so every test reopens the file with
        // Database::Open.
        auto db = Database::Create(path);
        db->Execute(QStringLiteral("CREATE TABLE Lingue (Indice INTEGER, Italiano TEXT, \"Testo inglese\" TEXT, "
                                   "Note TEXT)"));
        // Gives the unique index that Seek reaches as "Indice", "INDICE" or "Lingue_Indice", and
        // that makes a duplicate Indice fail.
        db->Execute(QStringLiteral("CREATE UNIQUE INDEX \"Lingue_Indice\" ON Lingue(\"Indice\")"));
        // Seeks and orders by Italiano without regard to case: "Dieci" sorts between "cinquanta"
        // and "trenta".
        db->Execute(QStringLiteral("CREATE INDEX \"Lingue_Parola\" ON Lingue(Italiano COLLATE NOCASE)"));
        // Inserted out of key order, so stored order (30, 10, 20, 50) differs from Indice order
        // (10, 20, 30, 50).
        const QVariantList rows[] = {
            {30, QStringLiteral("trenta"), QStringLiteral("thirty"), QVariant()},
            {10, QStringLiteral("Dieci"), QStringLiteral("ten"), QString(QLatin1String(""))},
            {20, QStringLiteral("venti"), QStringLiteral("twenty"), QStringLiteral("n")},
            {50, QStringLiteral("cinquanta"), QStringLiteral("fifty"), QVariant()},
        };
        for (const QVariantList& row : rows)
            db->Execute(QStringLiteral("INSERT INTO Lingue VALUES (?, ?, ?, ?)"), row);
    }

    // Walks from the first row to EOF in whatever order the recordset currently follows, which is
    // index order when an index is set. It leaves the cursor at EOF.
    static QList<int> keys(Recordset& rs)
    {
        QList<int> out;
        // MoveFirst raises on an empty table, so an empty table has to return before the walk
        // starts.
        if (rs.RecordCount() == 0)
            return out;
        rs.MoveFirst();
        while (!rs.EOF()) {
            out << rs.Field(QStringLiteral("Indice")).toInt();
            rs.MoveNext();
        }
        return out;
    }

    // Reads through a new handle with no index set, so it shows what the file holds, in stored
    // order.
    QList<int> storedKeys()
    {
        auto db = Database::Open(path);
        auto rs = db->OpenTable(QStringLiteral("Lingue"));
        return keys(*rs);
    }

    TempDir dir;
    QString path;
};

using testsupport::errorOf;

// Stored order is insertion order. A deleted row leaves a gap that later rows close up, and new
// rows go to the end whether they come from AddNew or from SQL.
TEST_F(DaoTest, TableRowsComeInStoredOrderAfterDeletesAndInserts)
{
    EXPECT_EQ(storedKeys(), (QList<int>{30, 10, 20, 50}));
    {
        auto db = Database::Open(path);
        auto rs = db->OpenTable(QStringLiteral("lingue")); // names are found case-insensitively
        // The cursor is now on the second stored row, Indice 10, which is the row Delete removes.
        rs->MoveFirst();
        rs->MoveNext();
        rs->Delete(); // 10
        rs->MoveNext();
        EXPECT_EQ(rs->Field(QStringLiteral("Indice")).toInt(), 20); // the row after the deleted one
        // AddNew followed by Update appends key 5 but does not move the cursor onto it.
        rs->AddNew();
        rs->SetField(QStringLiteral("Indice"), 5);
        rs->Update();
        EXPECT_EQ(rs->Field(QStringLiteral("Indice")).toInt(), 20); // the current row stays
        EXPECT_EQ(keys(*rs), (QList<int>{30, 20, 50, 5}));
        // Statements through the Database change the same file. The block then ends both handles
        // before storedKeys reads it again.
        db->Execute(QStringLiteral("DELETE FROM Lingue WHERE Indice = ?"), {30});
        db->Execute(QStringLiteral("INSERT INTO Lingue (Indice) VALUES (?)"), {1});
    }
    EXPECT_EQ(storedKeys(), (QList<int>{20, 50, 5, 1}));
}

// Deleting at MoveFirst each time removes the rows one by one until the table is empty.
TEST_F(DaoTest, EmptyingATableByDeletingTheFirstRowRepeatedly)
{
    auto db = Database::Open(path);
    auto rs = db->OpenTable(QStringLiteral("Lingue"));
    // The count is taken once beforehand, because RecordCount falls by one with each Delete.
    const int n = rs->RecordCount();
    for (int i = 0; i < n; ++i) {
        rs->MoveFirst();
        rs->Delete();
    }
    // With no rows left, the cursor reports being both before the start and past the end.
    EXPECT_TRUE(rs->BOF());
    EXPECT_TRUE(rs->EOF());
    EXPECT_EQ(rs->RecordCount(), 0);
    rs->Close();
    db->Close();
    // Both handles are closed before the file is read again, and it holds no rows.
    EXPECT_EQ(storedKeys(), QList<int>{});
}

// One Seek call and its outcome: the index name as the caller writes it, the comparison, and a key
// of one value.
struct SeekCase {
    const char* index;
    const char* comparison;
    QVariant key;
    QVariant expected; // Indice of the row found; invalid = NoMatch
};

// With Indice in order 10, 20, 30, 50, the "<" and "<=" comparisons pick the nearest key below.
// For example, "<=" 25 finds 20, not 10.
TEST_F(DaoTest, SeekFindsRowsByIndexKey)
{
    // In NOCASE order the words run cinquanta, Dieci, trenta, venti. So "=" DIECI finds 10, and
    // ">" dieci finds the next word, trenta.
    const SeekCase cases[] = {
        {"Indice", "=", 20, 20},
        {"Indice", "=", 25, QVariant()},
        {"Indice", ">=", 25, 30},
        {"Indice", ">=", 30, 30},
        {"Indice", ">", 30, 50},
        {"Indice", ">", 50, QVariant()},
        {"Indice", "<=", 25, 20},
        {"Indice", "<", 20, 10},
        {"Indice", "<", 10, QVariant()},
        {"Lingue_Indice", "=", 50, 50},     // the full index name works as well
        {"INDICE", "=", 10, 10},            // and names are compared case-insensitively
        {"Parola", "=", QStringLiteral("DIECI"), 10}, // the index's own collation decides
        {"Parola", ">", QStringLiteral("dieci"), 30},  // trenta comes before venti
    };
    auto db = Database::Open(path);
    auto rs = db->OpenTable(QStringLiteral("Lingue"));
    for (const SeekCase& c : cases) {
        // Labels any failure with the index, comparison and key of the case that caused it.
        SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(c.index, c.comparison, c.key.toString()).toStdString());
        // Setting the index again in each iteration lets one recordset serve every case.
        rs->SetIndex(QString::fromLatin1(c.index));
        rs->Seek(QString::fromLatin1(c.comparison), {c.key});
        // When Seek finds nothing, NoMatch is set and the recordset has no current row, so reading
        // a field raises.
        if (!c.expected.isValid()) {
            EXPECT_TRUE(rs->NoMatch());
            EXPECT_EQ(errorOf([&] { rs->Field(QStringLiteral("Indice")); }), dao::ErrNoCurrentRecord);
        } else {
            // ASSERT stops the test here, so a missing match is not followed by a field read that
            // would raise.
            ASSERT_FALSE(rs->NoMatch());
            EXPECT_EQ(rs->Field(QStringLiteral("Indice")).toInt(), c.expected.toInt());
        }
    }
}

// After Seek, moves follow the index. With SetIndex(QString()) they follow stored order again.
TEST_F(DaoTest, MovesFollowTheIndexAfterSeekAndStoredOrderWithoutIndex)
{
    auto db = Database::Open(path);
    auto rs = db->OpenTable(QStringLiteral("Lingue"));
    // Index() returns the name exactly as it was passed, not the full index name.
    rs->SetIndex(QStringLiteral("Indice"));
    EXPECT_EQ(rs->Index(), QStringLiteral("Indice"));
    rs->Seek(QStringLiteral("="), {20});
    // Starting from 20 in Indice order, the moves reach 30, then 50, then EOF.
    rs->MoveNext();
    EXPECT_EQ(rs->Field(QStringLiteral("Indice")).toInt(), 30);
    rs->MoveNext();
    EXPECT_EQ(rs->Field(QStringLiteral("Indice")).toInt(), 50);
    rs->MoveNext();
    EXPECT_TRUE(rs->EOF());
    // From EOF, the first MovePrevious returns to 50 and the second to 30.
    rs->MovePrevious();
    rs->MovePrevious();
    EXPECT_EQ(rs->Field(QStringLiteral("Indice")).toInt(), 30);

    // A row added while the index is set takes its place in index order.
    rs->AddNew();
    // Key 40 falls between 30 and 50, and keys() below shows it there in index order.
    rs->SetField(QStringLiteral("Indice"), 40);
    rs->Update();
    EXPECT_EQ(keys(*rs), (QList<int>{10, 20, 30, 40, 50}));

    // After a Delete the next move goes on from the deleted row's place, also when a row was
    // added in front of it meanwhile.
    rs->Seek(QStringLiteral("="), {20});
    // Deletes 20. The 15 added next sorts in front of that place, but MoveNext still continues
    // from the deleted row's place to 30.
    rs->Delete();
    rs->AddNew();
    rs->SetField(QStringLiteral("Indice"), 15);
    rs->Update();
    rs->MoveNext();
    EXPECT_EQ(rs->Field(QStringLiteral("Indice")).toInt(), 30);
    // Row 30 gets the freed key 20, which shows that the unique index accepts a key once its row
    // is deleted.
    rs->Edit();
    rs->SetField(QStringLiteral("Indice"), 20);
    rs->Update();

    // An empty name clears the index. Stored order is then the original rows that remain (30 now
    // 20, 10, 50), followed by 40 and 15 in the order they were added.
    rs->SetIndex(QString());
    EXPECT_EQ(keys(*rs), (QList<int>{20, 10, 50, 40, 15}));

    // The index's collation orders the rows: "Dieci" among the lower-case words.
    rs->SetIndex(QStringLiteral("Parola"));
    EXPECT_EQ(keys(*rs), (QList<int>{40, 15, 50, 10, 20})); // equal keys (Null) in stored order
}

// Setting the index that is already set keeps its order only while nothing changed the table:
// rows or indexes changed through this database, another handle on the file, or the schema
// all give the order of what the file now holds.
TEST_F(DaoTest, TheSameIndexSetAgainFollowsChangesMadeMeanwhile)
{
    // Each case has a name, whether its statements run through a second handle on the same file,
    // the SQL to run, and the Parola order expected afterwards.
    struct Case {
        const char* name;
        bool otherHandle;
        QStringList statements;
        QList<int> expected;
    };
    // The first order is cinquanta 50, Dieci 10, trenta 30, venti 20. Renaming 20 to 'aaa' moves
    // it to the front, renaming 50 to 'zzz' moves it to the end, and DESC reverses the order.
    const Case cases[] = {
        {"nothing changed", false, {}, {50, 10, 30, 20}},
        {"a key written through the same database", false,
         {QStringLiteral("UPDATE Lingue SET Italiano = 'aaa' WHERE Indice = 20")}, {20, 50, 10, 30}},
        {"a key written through another handle", true,
         {QStringLiteral("UPDATE Lingue SET Italiano = 'zzz' WHERE Indice = 50")}, {10, 30, 20, 50}},
        {"the index made again in the other direction", false,
         {QStringLiteral("DROP INDEX \"Lingue_Parola\""),
          QStringLiteral("CREATE INDEX \"Lingue_Parola\" ON Lingue(Italiano COLLATE NOCASE DESC)")},
         {20, 30, 10, 50}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case works on its own copy of the fixture file, so one case's changes never reach
        // the next.
        const QString file = dir.file(QStringLiteral("case%1.mdb").arg(++n)); // a fresh copy each
        ASSERT_TRUE(QFile::copy(path, file));
        auto db = Database::Open(file);
        auto rs = db->OpenTable(QStringLiteral("Lingue"));
        rs->SetIndex(QStringLiteral("Parola"));
        EXPECT_EQ(keys(*rs), (QList<int>{50, 10, 30, 20}));
        {
            // The second handle is destroyed at the end of the block, before the recordset reads
            // again.
            std::unique_ptr<Database> other = c.otherHandle ? Database::Open(file) : nullptr;
            for (const QString& sql : c.statements)
                (other ? *other : *db).Execute(sql);
        }
        // Moves the cursor away from the first row, so the check below shows that SetIndex moves
        // it back to the start.
        rs->Seek(QStringLiteral("="), {QStringLiteral("trenta")});
        // The same index name is set again. The order that follows must reflect the statements
        // that just ran.
        rs->SetIndex(QStringLiteral("Parola"));
        // A new order starts at its first row, also when it is the old one.
        EXPECT_EQ(rs->Field(QStringLiteral("Indice")).toInt(), c.expected.first());
        EXPECT_EQ(keys(*rs), c.expected);
    }
}

// "PrimaryKey" names the primary key of a table, whether it is a single INTEGER PRIMARY KEY column
// or a composite key.
TEST_F(DaoTest, PrimaryKeyIndexAndCompositeKeys)
{
    auto db = Database::Open(path);
    // Ids 7, 3 and 5 are inserted out of order. With the index set, ">" 3 finds 5, whose Nome is
    // "5".
    db->Execute(QStringLiteral("CREATE TABLE Numeri (Id INTEGER PRIMARY KEY, Nome TEXT)"));
    db->Execute(QStringLiteral("CREATE TABLE Coppie (A INTEGER, B TEXT, PRIMARY KEY (A, B))"));
    for (int id : {7, 3, 5})
        db->Execute(QStringLiteral("INSERT INTO Numeri VALUES (?, ?)"), {id, QString::number(id)});
    const QVariantList pairs[] = {{2, QStringLiteral("b")}, {1, QStringLiteral("z")}, {2, QStringLiteral("a")}};
    for (const QVariantList& p : pairs)
        db->Execute(QStringLiteral("INSERT INTO Coppie VALUES (?, ?)"), p);

    auto numeri = db->OpenTable(QStringLiteral("Numeri"));
    numeri->SetIndex(QStringLiteral("PrimaryKey"));
    numeri->Seek(QStringLiteral(">"), {3});
    EXPECT_EQ(numeri->Field(QStringLiteral("Nome")).toString(), QStringLiteral("5"));

    auto coppie = db->OpenTable(QStringLiteral("Coppie"));
    coppie->SetIndex(QStringLiteral("PrimaryKey"));
    // The stored pairs are (1,z), (2,a) and (2,b). Since "a" < "aa" < "b", ">=" (2,"aa") finds
    // (2,b).
    coppie->Seek(QStringLiteral(">="), {2, QStringLiteral("aa")});
    EXPECT_EQ(coppie->Field(QStringLiteral("B")).toString(), QStringLiteral("b"));
    coppie->Seek(QStringLiteral("="), {2}); // a leading part of the key
    EXPECT_EQ(coppie->Field(QStringLiteral("B")).toString(), QStringLiteral("a"));
    // "<" with only the leading part of the key finds the nearest row below every key that starts
    // with 2, which is (1,z).
    coppie->Seek(QStringLiteral("<"), {2});
    EXPECT_EQ(coppie->Field(QStringLiteral("B")).toString(), QStringLiteral("z"));
}

// Field names are matched without regard to case, field positions count from 0, and Null is kept
// apart from empty text both when reading and when writing.
TEST_F(DaoTest, FieldsByNameOrPositionAndNullApartFromEmptyText)
{
    auto db = Database::Open(path);
    auto rs = db->OpenTable(QStringLiteral("Lingue"));
    // There are four fields, so the valid positions are 0 to 3. The error test shows that Field(4)
    // raises.
    EXPECT_EQ(rs->FieldCount(), 4);
    EXPECT_EQ(rs->FieldName(2), QStringLiteral("Testo inglese"));
    rs->MoveFirst(); // 30: Note is Null
    EXPECT_EQ(rs->Field(QStringLiteral("TESTO INGLESE")).toString(), QStringLiteral("thirty"));
    EXPECT_EQ(rs->Field(2), rs->Field(QStringLiteral("testo inglese")));
    EXPECT_TRUE(rs->IsNull(QStringLiteral("note")));
    EXPECT_TRUE(rs->Field(QStringLiteral("Note")).isNull());
    rs->MoveNext(); // 10: Note is empty text
    EXPECT_FALSE(rs->IsNull(QStringLiteral("Note")));
    EXPECT_EQ(rs->Field(QStringLiteral("Note")).toString(), QString());

    // Writing: QVariant() is Null, any text (also a null QString) is text.
    rs->Edit();
    // The current row is 10, after the MoveNext above.
    rs->SetField(QStringLiteral("Note"), QVariant());
    // A null QString is written as empty text, not Null. The query below checks this with Italiano
    // IS NULL = 0.
    rs->SetField(QStringLiteral("Italiano"), QVariant(QString()));
    EXPECT_TRUE(rs->IsNull(QStringLiteral("Note"))); // the pending values are what one reads
    rs->Update();
    // The query reads the file through SQL, so it shows what Update wrote, independent of the
    // recordset's own buffer.
    auto check = db->OpenQuery(QStringLiteral("SELECT Note IS NULL, Italiano IS NULL, Italiano FROM Lingue "
                                              "WHERE Indice = ?"),
                               {10});
    // The query set is already on its first row without a MoveFirst, as OpenTable sets are.
    EXPECT_EQ(check->Field(0).toInt(), 1);
    EXPECT_EQ(check->Field(1).toInt(), 0);
    EXPECT_EQ(check->Field(2).toString(), QString());
}

// Every change is checked again at the end through a new handle, in rowid order, after the first
// handle is gone.
TEST_F(DaoTest, AddNewEditCancelAndDeleteWriteThrough)
{
    {
        auto db = Database::Open(path);
        auto rs = db->OpenTable(QStringLiteral("Lingue"));
        // Only two fields are set, so Italiano and Note of the new row stay Null.
        rs->AddNew();
        rs->SetField(QStringLiteral("Indice"), 60);
        rs->SetField(QStringLiteral("Testo inglese"), QStringLiteral("sixty"));
        rs->Update();
        EXPECT_EQ(rs->RecordCount(), 5);

        // The appended row comes last in stored order, which is why MoveLast reaches 60.
        rs->MoveLast();
        EXPECT_EQ(rs->Field(QStringLiteral("Testo inglese")).toString(), QStringLiteral("sixty"));
        EXPECT_TRUE(rs->IsNull(QStringLiteral("Italiano")));
        rs->Edit();
        rs->SetField(QStringLiteral("Italiano"), QStringLiteral("sessanta"));
        rs->Update();
        EXPECT_EQ(rs->Field(QStringLiteral("Italiano")).toString(), QStringLiteral("sessanta"));

        rs->MoveFirst();
        rs->Edit();
        rs->SetField(QStringLiteral("Italiano"), QStringLiteral("dropped"));
        // CancelUpdate throws away the pending values, so the row reads as stored again.
        rs->CancelUpdate();
        EXPECT_EQ(rs->Field(QStringLiteral("Italiano")).toString(), QStringLiteral("trenta"));
        rs->Edit();
        rs->SetField(QStringLiteral("Italiano"), QStringLiteral("also dropped"));
        // MoveNext while an Edit is pending discards the edit; it does not write it.
        rs->MoveNext(); // moving away drops a pending edit
        rs->MoveFirst();
        EXPECT_EQ(rs->Field(QStringLiteral("Italiano")).toString(), QStringLiteral("trenta"));

        // MoveNext reaches 10, the row that is deleted next.
        rs->MoveNext();
        rs->Delete();
        EXPECT_EQ(errorOf([&] { rs->Field(QStringLiteral("Indice")); }), dao::ErrNoCurrentRecord);
        // After a Delete there is no current row, so a second Delete raises instead of removing
        // another row.
        EXPECT_EQ(errorOf([&] { rs->Delete(); }), dao::ErrNoCurrentRecord);
    }
    auto db = Database::Open(path);
    // ORDER BY rowid gives the stored order of 30, 20, 50 and the new 60, with 10 removed.
    auto rs = db->OpenQuery(QStringLiteral("SELECT Indice, Italiano FROM Lingue ORDER BY rowid"));
    QStringList rows;
    for (rs->MoveFirst(); !rs->EOF(); rs->MoveNext())
        rows << QStringLiteral("%1=%2").arg(rs->Field(0).toString(), rs->Field(1).toString());
    EXPECT_EQ(rows, (QStringList{"30=trenta", "20=venti", "50=cinquanta", "60=sessanta"}));
}

// When Update fails, the AddNew stays open with its values, so a corrected field can be written
// and Update run again.
TEST_F(DaoTest, FailedUpdateKeepsTheEditPending)
{
    auto db = Database::Open(path);
    auto rs = db->OpenTable(QStringLiteral("Lingue"));
    rs->AddNew();
    rs->SetField(QStringLiteral("Indice"), 20);
    // Indice 20 already exists, so the unique index refuses this row.
    EXPECT_EQ(errorOf([&] { rs->Update(); }), dao::ErrDuplicateKey);
    // SetField is still allowed here. Without a pending edit, the error test shows it would raise.
    rs->SetField(QStringLiteral("Indice"), 21);
    rs->Update();
    EXPECT_EQ(rs->RecordCount(), 5);
}

// Each case runs one action and compares the error number it raises. The final checks show that
// the source and description of an error identify what failed, and that none of the refused writes
// changed the file.
TEST_F(DaoTest, ErrorsCarryJetNumbers)
{
    // Holds the files that are not databases or are missing, kept apart from the fixture's
    // directory.
    TempDir other;
    other.write(QStringLiteral("notes.mdb"), "this is a text file, not a database\n");
    {
        auto db = Database::Open(path);
        db->Execute(QStringLiteral("CREATE TABLE Vuota (X INTEGER)"));
    }
    auto db = Database::Open(path);
    // A second handle on the same file, opened read-only, which is what the read-only cases below
    // use.
    auto readOnly = Database::Open(path, true);
    struct Case {
        const char* what;
        std::function<void()> action;
        int expected;
    };
    // The table Lingue has a unique index but no primary key, so "PrimaryKey" is refused on it.
    // The case with two statements refuses the whole string, so its first DELETE does not run
    // either.
    const Case cases[] = {
        {"field on an empty table", [&] { db->OpenTable(QStringLiteral("Vuota"))->Field(QStringLiteral("X")); }, 3021},
        {"MoveFirst on an empty table", [&] { db->OpenTable(QStringLiteral("Vuota"))->MoveFirst(); }, 3021},
        {"MoveNext past the end",
         [&] {
             // From the last row, the first MoveNext reaches EOF and the second raises.
             auto rs = db->OpenTable(QStringLiteral("Lingue"));
             rs->MoveLast();
             rs->MoveNext();
             rs->MoveNext();
         },
         3021},
        {"Edit without a current row", [&] { db->OpenTable(QStringLiteral("Vuota"))->Edit(); }, 3021},
        {"unknown field", [&] { db->OpenTable(QStringLiteral("Lingue"))->Field(QStringLiteral("Inglese")); }, 3265},
        {"field position out of range", [&] { db->OpenTable(QStringLiteral("Lingue"))->Field(4); }, 3265},
        {"unknown index", [&] { db->OpenTable(QStringLiteral("Lingue"))->SetIndex(QStringLiteral("Nome")); }, 3800},
        {"PrimaryKey of a table without one",
         [&] { db->OpenTable(QStringLiteral("Lingue"))->SetIndex(QStringLiteral("PrimaryKey")); }, 3800},
        {"unknown table", [&] { db->OpenTable(QStringLiteral("Lingua")); }, 3078},
        {"fields of an unknown table", [&] { db->FieldNames(QStringLiteral("Lingua")); }, 3078},
        {"query on an unknown table", [&] { db->Execute(QStringLiteral("DELETE FROM Lingua")); }, 3078},
        {"missing file", [&] { Database::Open(other.file(QStringLiteral("none.mdb"))); }, 3024},
        {"not a database", [&] { Database::Open(other.file(QStringLiteral("notes.mdb"))); }, 3051},
        {"create over an existing file", [&] { Database::Create(path); }, 3204},
        {"edit on a read-only database", [&] {
             auto rs = readOnly->OpenTable(QStringLiteral("Lingue"));
             rs->MoveFirst();
             rs->Edit();
         }, 3027},
        {"AddNew on a read-only database", [&] { readOnly->OpenTable(QStringLiteral("Lingue"))->AddNew(); }, 3027},
        {"statement on a read-only database",
         [&] { readOnly->Execute(QStringLiteral("INSERT INTO Lingue (Indice) VALUES (99)")); }, 3027},
        {"editing a query set", [&] { db->OpenQuery(QStringLiteral("SELECT * FROM Lingue"))->AddNew(); }, 3027},
        {"duplicate key through a recordset", [&] {
             auto rs = db->OpenTable(QStringLiteral("Lingue"));
             rs->MoveFirst();
             rs->Edit();
             rs->SetField(QStringLiteral("Indice"), 10);
             rs->Update();
         }, 3022},
        {"duplicate key through a statement",
         [&] { db->Execute(QStringLiteral("INSERT INTO Lingue (Indice) VALUES (?)"), {50}); }, 3022},
        {"Update without Edit", [&] { db->OpenTable(QStringLiteral("Lingue"))->Update(); }, 3020},
        {"SetField without Edit",
         [&] { db->OpenTable(QStringLiteral("Lingue"))->SetField(QStringLiteral("Note"), 1); }, 3020},
        {"Seek without an index", [&] { db->OpenTable(QStringLiteral("Lingue"))->Seek(QStringLiteral("="), {1}); },
         3019},
        {"index on a query set", [&] {
             db->OpenQuery(QStringLiteral("SELECT * FROM Lingue"))->SetIndex(QStringLiteral("Indice"));
         }, 3251},
        {"bad SQL", [&] { db->Execute(QStringLiteral("SELEC 1")); }, 3000},
        {"two statements at once", [&] {
             db->Execute(QStringLiteral("DELETE FROM Lingue WHERE Indice = 30; DELETE FROM Lingue"));
         }, 3000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(errorOf(c.action), c.expected);
    }
    // Opens an unknown table again to look at the error object itself, not just its number.
    try {
        db->OpenTable(QStringLiteral("Lingua"));
    } catch (const vb::Error& e) {
        // The error names the Database as its source and its text contains the table name that was
        // asked for.
        EXPECT_EQ(e.source(), QStringLiteral("DAO.Database"));
        EXPECT_TRUE(e.description().contains(QStringLiteral("Lingua")));
    }
    // Nothing of the refused writes reached the file.
    EXPECT_EQ(storedKeys(), (QList<int>{30, 10, 20, 50}));
}

// Destroying a Database closes the recordsets opened from it. After that they raise
// ErrObjectClosed on use and do not reach the closed handle.
TEST_F(DaoTest, RecordsetOutlivingItsDatabaseRaisesInsteadOfCrashing)
{
    auto db = Database::Open(path);
    auto rs = db->OpenTable(QStringLiteral("Lingue"));
    rs->MoveFirst();
    // Destroys the database while rs still exists and has a current row.
    db.reset();
    EXPECT_EQ(errorOf([&] { rs->Field(QStringLiteral("Indice")); }), dao::ErrObjectClosed);
    EXPECT_EQ(errorOf([&] { rs->MoveNext(); }), dao::ErrObjectClosed);
    EXPECT_EQ(errorOf([&] { rs->Delete(); }), dao::ErrObjectClosed);
    // Close on an already closed recordset returns without raising, even when called twice.
    rs->Close();
    rs->Close();

    auto again = Database::Open(path);
    again->Close();
    // A database closed explicitly refuses to open tables in the same way.
    EXPECT_EQ(errorOf([&] { again->OpenTable(QStringLiteral("Lingue")); }), dao::ErrObjectClosed);
}

// Names and Seek keys containing quotes and SQL text are treated only as names or values. Lingue
// survives every call, as the TableExists and storedKeys checks show.
TEST_F(DaoTest, HostileNamesAndValuesCannotChangeTheStatements)
{
    // The name opens with a quote and a statement separator, so it would end an identifier early
    // if it were placed into SQL unquoted.
    const QString hostile = QStringLiteral("x\"; DROP TABLE Lingue; --");
    auto db = Database::Open(path);
    EXPECT_EQ(errorOf([&] { db->OpenTable(hostile); }), dao::ErrTableNotFound);
    EXPECT_EQ(errorOf([&] { db->FieldNames(hostile); }), dao::ErrTableNotFound);
    EXPECT_FALSE(db->TableExists(hostile));
    auto rs = db->OpenTable(QStringLiteral("Lingue"));
    EXPECT_EQ(errorOf([&] { rs->SetIndex(hostile); }), dao::ErrNotAnIndex);
    EXPECT_EQ(errorOf([&] { rs->Field(hostile); }), dao::ErrItemNotFound);
    rs->SetIndex(QStringLiteral("Parola"));
    // The key is compared as a plain text value, so it matches no word and Lingue is left
    // untouched.
    rs->Seek(QStringLiteral("="), {QStringLiteral("x' OR 1=1; DROP TABLE Lingue; --")});
    EXPECT_TRUE(rs->NoMatch());
    EXPECT_TRUE(db->TableExists(QStringLiteral("Lingue")));

    // A table that really has such a name is reached by it, and only it.
    db->Execute(QStringLiteral("CREATE TABLE %1 (%2 TEXT)").arg(Database::QuoteIdentifier(hostile),
                                                                Database::QuoteIdentifier(hostile)));
    // Built with QuoteIdentifier, which doubles each inner quote, so a table and column with
    // exactly this name exist.
    auto odd = db->OpenTable(hostile);
    odd->AddNew();
    odd->SetField(hostile, QStringLiteral("value"));
    odd->Update();
    odd->MoveFirst();
    EXPECT_EQ(odd->Field(hostile).toString(), QStringLiteral("value"));
    odd->Delete();
    // Once the only row is deleted, the table still exists and its single column keeps the exact
    // name.
    EXPECT_EQ(db->FieldNames(hostile), QStringList{hostile});
    EXPECT_EQ(storedKeys(), (QList<int>{30, 10, 20, 50}));
}

TEST_F(DaoTest, TableAndFieldNames)
{
    auto db = Database::Open(path);
    // AUTOINCREMENT makes SQLite add its sqlite_sequence table. TableNames and TableExists below
    // leave that table out.
    db->Execute(QStringLiteral("CREATE TABLE zeta (id INTEGER PRIMARY KEY AUTOINCREMENT, b TEXT, a TEXT)"));
    db->Execute(QStringLiteral("CREATE TABLE Alfa (x)"));
    db->Execute(QStringLiteral("CREATE VIEW Vista AS SELECT * FROM Alfa"));
    // Lists tables only: the view Vista and the engine's own tables are left out.
    EXPECT_EQ(db->TableNames(), (QStringList{"Alfa", "Lingue", "zeta"})); // no views, no engine tables
    // Table names are matched without regard to case, and field names come back in declaration
    // order.
    EXPECT_EQ(db->FieldNames(QStringLiteral("ZETA")), (QStringList{"id", "b", "a"}));
    EXPECT_TRUE(db->TableExists(QStringLiteral("LINGUE")));
    EXPECT_FALSE(db->TableExists(QStringLiteral("sqlite_sequence")));
    // An inner double quote is doubled and the whole name is enclosed in quotes.
    EXPECT_EQ(Database::QuoteIdentifier(QStringLiteral("a\"b")), QStringLiteral("\"a\"\"b\""));
    // Name() returns the path exactly as it was passed to Open.
    EXPECT_EQ(db->Name(), path);
    EXPECT_FALSE(db->ReadOnly());

    // Windows-form names are matched without regard to case, as "Var.mdb" for var.mdb.
    testsupport::ScopedEnv root("LADRIX40_ROOT", dir.path());
    // With the root variable set to the temporary directory, this Windows-form path resolves to
    // var.mdb in that directory, despite the different case.
    const QString otherCase = QStringLiteral("c:\\Ladrix40\\Var.MDB");
    // Opened read-only, as a second handle next to db. Name() still returns the Windows-form text.
    auto same = Database::Open(otherCase, true);
    EXPECT_EQ(same->Name(), otherCase);
    EXPECT_TRUE(same->TableExists(QStringLiteral("zeta")));
    EXPECT_EQ(errorOf([&] { Database::Create(otherCase); }), dao::ErrDatabaseExists);
    // A path of this system names exactly the file given.
    EXPECT_EQ(errorOf([&] { Database::Open(dir.file(QStringLiteral("Var.MDB"))); }), dao::ErrFileNotFound);
}

// Only a table whose rows lie in the file as stored counts: a view, a virtual table or a
// computed column could make a database from outside cost any time or memory to read.
TEST_F(DaoTest, StoredTablesAreThoseReadAsTheyLie)
{
    // A table counts as stored only if none of its columns is generated. A DEFAULT expression does
    // not count, since it is evaluated only when a row is inserted.
    auto db = Database::Open(path);
    db->Execute(QStringLiteral("CREATE TABLE Plain (a INTEGER PRIMARY KEY, b TEXT DEFAULT (upper('x')))"));
    db->Execute(QStringLiteral("CREATE TABLE Computed (a INTEGER, big BLOB AS (zeroblob(a)))"));
    // Even a STORED generated column excludes the table, not only a computed one.
    db->Execute(QStringLiteral("CREATE TABLE Kept (a INTEGER, twice INTEGER AS (a * 2) STORED)"));
    db->Execute(QStringLiteral("CREATE VIEW Endless AS WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT x FROM c"));
    db->Execute(QStringLiteral("CREATE VIRTUAL TABLE Words USING fts5(text)"));
    // The lookup ignores case ("plain" finds Plain). A view, a virtual table and a missing name
    // all give false.
    const std::pair<const char*, bool> cases[] = {
        {"Lingue", true}, {"plain", true}, {"Computed", false}, {"Kept", false},
        {"Endless", false}, {"Words", false}, {"Missing", false},
    };
    // Prints the table name when a check fails.
    for (const auto& [table, stored] : cases)
        EXPECT_EQ(db->IsStoredTable(QString::fromLatin1(table)), stored) << table;
}

// OpenQuery binds the values to the ? placeholders in order. The result set can be read but not
// edited.
TEST_F(DaoTest, QueriesAreSnapshotsWithBoundValues)
{
    auto db = Database::Open(path);
    // The alias becomes the field name, and DESC puts 50 first. Indice >= 20 keeps 50, 30 and 20,
    // so the count is 3.
    auto rs = db->OpenQuery(QStringLiteral("SELECT Indice AS Numero, \"Testo inglese\" FROM Lingue "
                                           "WHERE Indice >= ? ORDER BY Indice DESC"),
                            {20});
    EXPECT_EQ(rs->RecordCount(), 3);
    EXPECT_EQ(rs->FieldName(0), QStringLiteral("Numero"));
    EXPECT_EQ(rs->Field(QStringLiteral("numero")).toInt(), 50);
    EXPECT_FALSE(rs->Updatable());
    // Execute returns the number of rows changed: Indice > 15 matches 30, 20 and 50.
    EXPECT_EQ(db->Execute(QStringLiteral("UPDATE Lingue SET Note = ? WHERE Indice > ?"), {QStringLiteral("x"), 15}), 3);
    EXPECT_EQ(rs->RecordCount(), 3); // a snapshot does not follow later changes

    // No row has key 999, so the set is empty but still reports the four columns of SELECT *.
    auto empty = db->OpenQuery(QStringLiteral("SELECT * FROM Lingue WHERE Indice = ?"), {999});
    EXPECT_TRUE(empty->BOF());
    EXPECT_TRUE(empty->EOF());
    EXPECT_EQ(empty->FieldCount(), 4);
}

TEST(DaoFiles, CreateMakesAnOpenableEmptyDatabase)
{
    TempDir dir;
    const QString path = dir.file(QStringLiteral("UserTable.mdb"));
    // Closes right away so that the file can be reopened below.
    Database::Create(path)->Close();
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_TRUE(Database::Open(path)->TableNames().isEmpty());
    // Create does not make the missing folders and reports ErrCannotOpen instead.
    EXPECT_EQ(errorOf([&] { Database::Create(dir.file(QStringLiteral("no/such/folder/x.mdb"))); }),
              dao::ErrCannotOpen);
}

// CopyDatabaseFile replaces the target with an exact byte copy of the source. It leaves no extra
// file behind, and if the source is missing it leaves the target unchanged.
TEST(DaoFiles, CopyDatabaseFileReplacesTheTargetWhole)
{
    TempDir dir;
    const QString source = dir.file(QStringLiteral("UserTable.mdb"));
    const QString target = dir.file(QStringLiteral("DBswap.mdb"));
    {
        auto db = Database::Create(source);
        db->Execute(QStringLiteral("CREATE TABLE TabUTENTE (Descrizione TEXT)"));
        db->Execute(QStringLiteral("INSERT INTO TabUTENTE VALUES (?)"), {QStringLiteral("riga")});
    }
    // The target starts longer than the source, so the byte comparison below fails if the copy
    // only overwrites the start of it.
    dir.write(QStringLiteral("DBswap.mdb"), QByteArray(100000, 'x')); // an older, longer file
    dao::CopyDatabaseFile(source, target);
    EXPECT_EQ(dir.read(QStringLiteral("DBswap.mdb")), dir.read(QStringLiteral("UserTable.mdb")));
    {
        auto copy = Database::Open(target);
        auto rs = copy->OpenTable(QStringLiteral("TabUTENTE"));
        EXPECT_EQ(rs->Field(QStringLiteral("Descrizione")).toString(), QStringLiteral("riga"));
    }
    // The directory holds only the source and the target, so any temporary file the copy used is
    // gone.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2); // no temporary file left
    EXPECT_EQ(errorOf([&] { dao::CopyDatabaseFile(dir.file(QStringLiteral("none.mdb")), target); }),
              dao::ErrFileNotFound);
    // The failed copy left the previous target as it was.
    EXPECT_EQ(dir.read(QStringLiteral("DBswap.mdb")), dir.read(QStringLiteral("UserTable.mdb")));
}

} // namespace

