// Carrying the user's own table between databases, and finding a model's user-data database.
#include "core/model_state.h"
#include "core/modulo_db.h"
#include "core/state.h"
#include "fixture.h"
#include "platform/dao/dao.h"
#include "platform/vb/err.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// Reuses the ProgramFolder fixture, whose helpers fileInc, open, addUserRow and userRows these
// tests use to reach the model databases and read back their user rows.
class UserTable : public modeltest::ProgramFolder {};

// The destination's own row "old@1" must be gone afterwards, so the copy replaces the table
// instead of appending to it; userRows reports each row as name@number, in order.
TEST_F(UserTable, CopyReplacesTheDestinationTable)
{
    addUserRow(QStringLiteral("DatiKR470A_ita.mdb"), 1, QStringLiteral("pressure"), 4100);
    // An apostrophe and double quotes in a value check that the copied text arrives unchanged.
    addUserRow(QStringLiteral("DatiKR470A_ita.mdb"), 2, QStringLiteral("it's \"quoted\""), 4101);
    addUserRow(QStringLiteral("DBswap.mdb"), 1, QStringLiteral("old"), 1);
    Modulo_DB::CopyUserTable(fileInc(QStringLiteral("DatiKR470A_ita.mdb")), fileInc(QStringLiteral("DBswap.mdb")), QStringLiteral("TabUTENTE"));
    EXPECT_EQ(userRows(QStringLiteral("DBswap.mdb")),
              (QStringList{QStringLiteral("pressure@4100"), QStringLiteral("it's \"quoted\"@4101")}));
    EXPECT_EQ(userRows(QStringLiteral("DatiKR470A_ita.mdb")).size(), 2) << "the source is left as it was";
}

// Paths are never part of a statement: quotes and blanks in folder and file names are harmless.
TEST_F(UserTable, CopyTakesAnyPath)
{
    // The folder name holds a quote, double quotes, brackets, a semicolon and a blank; any of them
    // would break the statement if the path were spliced into its text.
    const QString odd = dir.file(QStringLiteral("it's \"a\" [folder]; DROP TABLE x/user table.mdb"));
    QDir().mkpath(QFileInfo(odd).absolutePath());
    // Starting from a copy of UserTable.mdb gives the odd destination a TabUTENTE table for the
    // copy to replace.
    ASSERT_TRUE(QFile::copy(fileInc(QStringLiteral("UserTable.mdb")), odd));
    addUserRow(QStringLiteral("DBswap.mdb"), 1, QStringLiteral("a"), 7);
    Modulo_DB::CopyUserTable(fileInc(QStringLiteral("DBswap.mdb")), odd, QStringLiteral("TabUTENTE"));
    auto db = dao::Database::Open(odd);
    auto rs = db->OpenTable(QStringLiteral("TabUTENTE"));
    // The only source row is the one added to DBswap.mdb with IDWord 7.
    ASSERT_FALSE(rs->EOF());
    EXPECT_EQ(rs->Field(QStringLiteral("IDWord")).toInt(), 7);
}

// The copy is always named TabUTENTE, whatever table it replaces.
TEST_F(UserTable, CopyUnderAnotherNameDropsThatTable)
{
    auto db = open(QStringLiteral("DBswap.mdb"));
    db->Execute(QStringLiteral("CREATE TABLE Vecchia (x INTEGER)"));
    // Closes this connection before CopyUserTable works on the same file.
    db.reset();
    Modulo_DB::CopyUserTable(fileInc(QStringLiteral("DatiKR310_eng.mdb")), fileInc(QStringLiteral("DBswap.mdb")), QStringLiteral("Vecchia"));
    db = open(QStringLiteral("DBswap.mdb"));
    // The table named in the third argument is dropped, and the copy lands as TabUTENTE.
    EXPECT_FALSE(db->TableExists(QStringLiteral("Vecchia")));
    EXPECT_TRUE(db->TableExists(QStringLiteral("TabUTENTE")));
}

// A copy that fails leaves the destination's table in place.
TEST_F(UserTable, FailedCopyKeepsTheDestination)
{
    addUserRow(QStringLiteral("DBswap.mdb"), 1, QStringLiteral("keep"), 3);
    // With var.mdb as the source the copy raises vb::Error, and the destination still holds keep@3
    // afterwards.
    EXPECT_THROW(Modulo_DB::CopyUserTable(fileInc(QStringLiteral("var.mdb")), fileInc(QStringLiteral("DBswap.mdb")), QStringLiteral("TabUTENTE")),
                 vb::Error);
    EXPECT_EQ(userRows(QStringLiteral("DBswap.mdb")), QStringList{QStringLiteral("keep@3")});
    // A source file that does not exist raises as well.
    EXPECT_THROW(Modulo_DB::CopyUserTable(fileInc(QStringLiteral("missing.mdb")), fileInc(QStringLiteral("DBswap.mdb")), QStringLiteral("TabUTENTE")),
                 vb::Error);
    EXPECT_EQ(userRows(QStringLiteral("DBswap.mdb")).size(), 1);

    // A failure after the old table was dropped (a view holds the name the copy needs): the
    // dropped table comes back.
    auto db = open(QStringLiteral("DBswap.mdb"));
    // Renaming the real table and putting a view under the name TabUTENTE lets Vecchia be dropped
    // but makes creating TabUTENTE fail.
    db->Execute(QStringLiteral("ALTER TABLE TabUTENTE RENAME TO Vecchia"));
    db->Execute(QStringLiteral("CREATE VIEW TabUTENTE AS SELECT * FROM Vecchia"));
    db.reset();
    EXPECT_THROW(Modulo_DB::CopyUserTable(fileInc(QStringLiteral("DatiKR310_eng.mdb")), fileInc(QStringLiteral("DBswap.mdb")), QStringLiteral("Vecchia")),
                 vb::Error);
    db = open(QStringLiteral("DBswap.mdb"));
    EXPECT_TRUE(db->TableExists(QStringLiteral("Vecchia")));
}

// EmptyTable deletes the rows but keeps the table; on a table that does not exist it raises error
// number 3078.
TEST_F(UserTable, EmptyTableDeletesEveryRow)
{
    for (int i = 1; i <= 3; ++i)
        addUserRow(QStringLiteral("DatiMT640_ita.mdb"), i, QStringLiteral("r"), i);
    Modulo_DB::EmptyTable(fileInc(QStringLiteral("DatiMT640_ita.mdb")), QStringLiteral("TabUTENTE"));
    EXPECT_TRUE(userRows(QStringLiteral("DatiMT640_ita.mdb")).isEmpty());
    try {
        Modulo_DB::EmptyTable(fileInc(QStringLiteral("DatiMT640_ita.mdb")), QStringLiteral("Nessuna"));
        ADD_FAILURE() << "a missing table must raise";
    } catch (const vb::Error& e) {
        EXPECT_EQ(e.number(), 3078);
    }
}

// Language indexes 0 to 3 add a suffix to the stem and index 4 adds none, e.g. KR480x2 with index
// 1 gives DatiKR480x2_eng.mdb.
TEST_F(UserTable, DatabaseNameFollowsTheLanguage)
{
    const std::pair<int, const char*> cases[] = {{0, "DatiKR480x2_ita.mdb"}, {1, "DatiKR480x2_eng.mdb"}, {2, "DatiKR480x2_frn.mdb"},
                                                 {3, "DatiKR480x2_ted.mdb"}, {4, "DatiKR480x2.mdb"}};
    core::settings().PlcType = QStringLiteral("KR480x2");
    for (const auto& [language, expected] : cases) {
        core::settings().LanguageIndex = int16_t(language);
        // Clearing the extension first shows that each call of GetPlcDatabaseName sets it to
        // Utente.c again.
        core::model().PlcFileExtension.clear();
        EXPECT_EQ(ModuloFS::GetPlcDatabaseName(), QString::fromLatin1(expected));
        EXPECT_EQ(core::model().PlcFileExtension, QStringLiteral("Utente.c"));
        EXPECT_EQ(FormNuovoPlc::GetPlcDatabaseNameOf(QStringLiteral("KR480x2")), QString::fromLatin1(expected));
    }
}

// For an unknown model GetPlcDatabaseName raises error 3021, while GetPlcDatabaseNameOf returns an
// empty string.
TEST_F(UserTable, ModelWithoutDatabaseRow)
{
    core::settings().PlcType = QStringLiteral("NOPE");
    try {
        ModuloFS::GetPlcDatabaseName();
        ADD_FAILURE() << "an unknown model must raise";
    } catch (const vb::Error& e) {
        EXPECT_EQ(e.number(), 3021);
    }
    EXPECT_EQ(FormNuovoPlc::GetPlcDatabaseNameOf(QStringLiteral("NOPE")), QString());
    // A database stem that would lead out of FileInc is refused.
    open(QStringLiteral("var.mdb"))->Execute(QStringLiteral("UPDATE TabellaGenerale SET Database = '../DatiJB700' WHERE Dispositivo = 'JB700'"));
    EXPECT_THROW(FormNuovoPlc::GetPlcDatabaseNameOf(QStringLiteral("JB700")), vb::Error);
}

} // namespace
