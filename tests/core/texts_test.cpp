/*
 * Tests Variabili_A::LangText and KeptLangText against a Lingue table that holds one row per text
 * number and one column per language, where core::settings().LanguageIndex chooses the column.
 * SetUp builds the table in a temporary database and binds a recordset on it through
 * SetLingueRecordset. TearDown unbinds it, so no later test finds a recordset from this fixture.
 * Failed look-ups come back as vb::Error, and errorOf turns them into plain numbers. The last test
 * runs the same look-up on the installed var.mdb instead of a built table.
 */
#include "core/state.h"
#include "core/texts.h"
#include "platform/dao/dao.h"
#include "platform/vb/err.h"
#include "tests/support/programtest.h"
#include "tests/support/tempdir.h"

#include <QFileInfo>
#include <gtest/gtest.h>

using testsupport::TempDir;

namespace {

class LangTextTest : public testsupport::ProgramTest {
protected:
    void SetUp() override
    {
        // The database file lives in the fixture's TempDir, so each test starts from an empty
        // file.
        db = dao::Database::Create(dir.file(QStringLiteral("var.mdb")));
        // The columns after Indice follow LanguageIndex 0 to 3: Italiano, Inglese, Francese,
        // Tedesco, as the first test's cases show.
        db->Execute(QStringLiteral("CREATE TABLE Lingue (Indice INTEGER NOT NULL, Italiano TEXT, Inglese TEXT, Francese TEXT, Tedesco TEXT)"));
        // Rows go in as 115 before 114, so their stored order is not their numeric order, and the
        // unique index on Indice gives the look-up a key.
        db->Execute(QStringLiteral("CREATE UNIQUE INDEX Lingue_Indice ON Lingue(Indice)"));
        const QVariantList rows[] = {
            {115, QStringLiteral("Salvare le modifiche?"), QStringLiteral("Save the changes?"), QStringLiteral("FR"), QStringLiteral("DE")},
            {114, QStringLiteral("Attenzione"), QStringLiteral("Warning"), QStringLiteral("Attention"), QStringLiteral("Achtung")},
            {200, QStringLiteral("Solo italiano"), QVariant(), QVariant(), QVariant()},
        };
        for (const QVariantList& r : rows)
            db->Execute(QStringLiteral("INSERT INTO Lingue VALUES (?, ?, ?, ?, ?)"), r);
        // The recordset is opened after every insert, so it sees all three rows.
        Variabili_A::SetLingueRecordset(db->OpenTable(QStringLiteral("Lingue")));
    }
    // TearDown runs before the members are destroyed, so the static recordset is cleared while db
    // still exists.
    void TearDown() override { Variabili_A::SetLingueRecordset(nullptr); }

    // Returns 0 when LangText throws nothing, and the text it returns is dropped.
    static int32_t errorOf(int16_t n)
    {
        try {
            Variabili_A::LangText(n);
        } catch (const vb::Error& e) {
            return e.number();
        }
        return 0;
    }

    TempDir dir;
    std::unique_ptr<dao::Database> db;
};

TEST_F(LangTextTest, ChoosesTheColumnOfTheCurrentLanguage)
{
    struct Case { int16_t language; QString expected; };
    const Case cases[] = {
        {0, QStringLiteral("Attenzione")}, {1, QStringLiteral("Warning")}, {2, QStringLiteral("Attention")},
        {3, QStringLiteral("Achtung")}, {4, QString()}, {-1, QString()},
    };
    // Indexes 4 and -1 have no column and give an empty string rather than an error.
    for (const Case& c : cases) {
        core::settings().LanguageIndex = c.language;
        EXPECT_EQ(Variabili_A::LangText(114), c.expected) << c.language;
    }
    core::settings().LanguageIndex = 1;
    EXPECT_EQ(Variabili_A::LangText(115), QStringLiteral("Save the changes?")); // seeks, whatever the stored order
}

TEST_F(LangTextTest, MissingTextsReachTheCallerAsErrors)
{
    core::settings().LanguageIndex = 1;
    // A number with no row fails as "no current record", not as an empty text.
    EXPECT_EQ(errorOf(999), vb::ErrNoCurrentRecord);
    EXPECT_EQ(errorOf(200), vb::ErrInvalidNull); // no English wording
    core::settings().LanguageIndex = 0;
    EXPECT_EQ(Variabili_A::LangText(200), QStringLiteral("Solo italiano"));
    // A language without a column reads no field, so even a missing number gives "".
    core::settings().LanguageIndex = 4;
    EXPECT_EQ(errorOf(999), 0);
    EXPECT_EQ(Variabili_A::LangText(999), QString());
    // With no recordset bound, even number 114, which exists, fails as ErrObjectNotSet.
    Variabili_A::SetLingueRecordset(nullptr);
    EXPECT_EQ(errorOf(114), vb::ErrObjectNotSet);
}

// A text shown at every redraw is looked up once per language, and again from a new table.
TEST_F(LangTextTest, KeptTextsFollowTheLanguageAndANewTable)
{
    // Switching to English and back to Italian must give Italian again, so a kept text is held per
    // language, not once for all.
    core::settings().LanguageIndex = 0;
    EXPECT_EQ(Variabili_A::KeptLangText(114), QStringLiteral("Attenzione"));
    core::settings().LanguageIndex = 1;
    EXPECT_EQ(Variabili_A::KeptLangText(114), QStringLiteral("Warning"));
    core::settings().LanguageIndex = 0;
    EXPECT_EQ(Variabili_A::KeptLangText(114), QStringLiteral("Attenzione"));

    // Another model's table, with other wordings.
    db->Execute(QStringLiteral("UPDATE Lingue SET Italiano = 'Avviso' WHERE Indice = 114"));
    // Binding a new recordset drops the kept texts, so 114 is read again and gives the updated
    // wording.
    Variabili_A::SetLingueRecordset(db->OpenTable(QStringLiteral("Lingue")));
    EXPECT_EQ(Variabili_A::KeptLangText(114), QStringLiteral("Avviso"));

    // A failed look-up is not kept: it fails again, as LangText does.
    core::settings().LanguageIndex = 1;
    // The second call must throw as well, which shows the failure was not stored as a kept text.
    EXPECT_THROW(Variabili_A::KeptLangText(200), vb::Error);
    EXPECT_THROW(Variabili_A::KeptLangText(200), vb::Error);
}

using InstalledTexts = testsupport::ProgramTest;

TEST_F(InstalledTexts, TheQuestionTitleExistsInItalianAndEnglish)
{
    // The installed database under distDir; the test fails with the path if it is absent.
    const QString path = testsupport::distDir() + QStringLiteral("/FileInc/var.mdb");
    ASSERT_TRUE(QFileInfo::exists(path)) << path.toStdString();
    auto db = dao::Database::Open(path, true);
    Variabili_A::SetLingueRecordset(db->OpenTable(QStringLiteral("Lingue")));
    core::settings().LanguageIndex = 0;
    const QString italian = Variabili_A::LangText(114);
    core::settings().LanguageIndex = 1;
    const QString english = Variabili_A::LangText(114);
    // Unbound before db goes out of scope, as TearDown does for the fixture.
    Variabili_A::SetLingueRecordset(nullptr);
    // Only non-emptiness is checked, since the installed wording is not fixed by this test.
    EXPECT_FALSE(italian.isEmpty());
    EXPECT_FALSE(english.isEmpty());
}

} // namespace
