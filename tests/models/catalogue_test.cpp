// The installed model database and user-data databases, as every later subsystem reads them.
#include "core/model_selection.h"
#include "core/model_state.h"
#include "core/modulo_db.h"
#include "core/plc_ids.h"
#include "core/state.h"
#include "core/texts.h"
#include "fixture.h"
#include "platform/dao/dao.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <gtest/gtest.h>
#include <map>

using modeltest::installedFileInc;

namespace {

// Opens a database from the installed include folder rather than the fixture's scratch copy, so
// these checks read the catalogue as installed and not copies that other tests edit.
std::unique_ptr<dao::Database> installed(const QString& name)
{
    return dao::Database::Open(QDir(installedFileInc()).filePath(name), true);
}

// Copies every row of a query into memory as field values in SELECT column order, so callers index
// columns by position; a query with no rows gives an empty list.
QList<QVariantList> rowsOf(dao::Database& db, const QString& sql, const QVariantList& params = {})
{
    QList<QVariantList> rows;
    auto rs = db.OpenQuery(sql, params);
    for (; !rs->EOF(); rs->MoveNext()) {
        QVariantList r;
        for (int i = 0; i < rs->FieldCount(); ++i)
            r << rs->Field(i);
        rows << r;
    }
    return rows;
}

// Folder names of the catalogue rows in rowid order; the count is checked against
// plc_ids::kModels.
QStringList catalogueModels()
{
    QStringList out;
    // The database returned by installed() is destroyed at the end of this full expression; that
    // holds only because rowsOf has already copied the rows out.
    for (const QVariantList& r : rowsOf(*installed(QStringLiteral("var.mdb")), QStringLiteral("SELECT NomeDIRPlc FROM PLC_Supportati ORDER BY rowid")))
        out << r[0].toString();
    return out;
}

// Every model row selects; the tables it names exist and open; the texts its catalogues name
// are in Lingue.
class EveryModel : public modeltest::ProgramFolder, public ::testing::WithParamInterface<const char*> {};

TEST_P(EveryModel, SelectsAndOpensItsCatalogues)
{
    const QString folder = QString::fromLatin1(GetParam());
    // PlcType must be set before SelectPlcModel, which selects the model named there and fills
    // core::model().
    core::settings().PlcType = folder;
    C_File::SelectPlcModel();
    core::ModelState& m = core::model();
    EXPECT_EQ(core::settings().PlcType, folder);
    EXPECT_EQ(core::project().IdPlc, plc_ids::idOf(folder.toStdString()));
    EXPECT_TRUE(m.CompilerType == QLatin1String("H8-2134") || m.CompilerType == QLatin1String("H8-2148"));
    EXPECT_GT(m.FlashSize, 20);
    EXPECT_GT(m.MaxNodes, 0);
    // ASSERT rather than EXPECT because the loop below dereferences ParamRecordset.
    ASSERT_TRUE(m.ParamRecordset);

    dao::Database& db = *m.VarDatabase;
    // Table names are spliced in with arg() because a bound parameter cannot name a table.
    auto contacts = db.OpenQuery(QStringLiteral("SELECT * FROM %1 ORDER BY ID ASC;").arg(m.ContactsTableName));
    auto coils = db.OpenQuery(QStringLiteral("SELECT * FROM %1 ORDER BY ID ASC;").arg(m.CoilsTableName));
    EXPECT_LE(contacts->RecordCount(), 15);
    EXPECT_LE(coils->RecordCount(), 33);
    // At least one coil is required, since the protocol check below compares coil positions
    // against this count.
    EXPECT_GT(coils->RecordCount(), 0);

    // Parameters: identifiers 0..58, sub-ranges 0..32 numbered without gaps, every name a text.
    std::map<int, QSet<int>> subRanges;
    // MoveFirst starts the walk from the first row, whatever row the selection left the recordset
    // on.
    for (m.ParamRecordset->MoveFirst(); !m.ParamRecordset->EOF(); m.ParamRecordset->MoveNext()) {
        const int id = m.ParamRecordset->Field(QStringLiteral("ID")).toInt();
        const int sub = m.ParamRecordset->Field(QStringLiteral("ID sottorange")).toInt();
        EXPECT_TRUE(id >= 0 && id <= 58 && sub >= 0 && sub <= 32) << id << "/" << sub;
        // Text codes are cut to int16_t as LangText takes them; an empty text fails the row.
        EXPECT_FALSE(Variabili_A::LangText(int16_t(m.ParamRecordset->Field(QStringLiteral("Cod_stringa")).toInt())).isEmpty());
        // The sub-ranges are gathered per identifier for the gap check below and for checkSlots.
        subRanges[id].insert(sub);
    }
    // A set of size n passes only if it holds 0..n-1; for example, {0, 1, 3} has size 3, so the
    // check fails at s = 2.
    for (const auto& [id, subs] : subRanges)
        for (int s = 0; s < subs.size(); ++s)
            EXPECT_TRUE(subs.contains(s)) << "parameter " << id << " lacks sub-range " << s;

    // Checks each contact or coil row: slots IDP1..IDP4 hold -1 for an empty slot or else a
    // parameter identifier seen above. The description texts are only looked up, not checked.
    // Contacts name the slot descriptions DescP1..DescP4, coils DP1..DP4.
    const auto checkSlots = [&](dao::Recordset& rs, const QString& descPrefix) {
        for (rs.MoveFirst(); !rs.EOF(); rs.MoveNext()) {
            Variabili_A::LangText(int16_t(rs.Field(QStringLiteral("Cod_descrizione")).toInt()));
            for (int n = 1; n <= 4; ++n) {
                const int id = rs.Field(QStringLiteral("IDP%1").arg(n)).toInt();
                Variabili_A::LangText(int16_t(rs.Field(descPrefix + QString::number(n)).toInt()));
                EXPECT_TRUE(id == -1 || subRanges.count(id)) << "slot names parameter " << id;
            }
        }
    };
    checkSlots(*contacts, QStringLiteral("DescP"));
    checkSlots(*coils, QStringLiteral("DP"));

    // The protocol tables of the shown ports, and the coil each protocol enables.
    auto row = db.OpenQuery(QStringLiteral("SELECT * FROM PLC_Supportati WHERE NomeDIRPlc = ?"), {folder});
    for (int n = 1; n <= 3; ++n) {
        // A flag that yesNoField cannot read (empty optional) counts as off, so that port is
        // skipped.
        if (!core::yesNoField(row->Field(QStringLiteral("Ser%1Abilitata").arg(n))).value_or(false))
            continue;
        const QString table = row->Field(QStringLiteral("Nome Tabella Protocolli SER%1").arg(n)).toString();
        ASSERT_TRUE(db.TableExists(table)) << table.toStdString();
        // A null ID_Bobina_Da_Abilitare means the protocol enables no coil. Otherwise the value is
        // a zero-based coil position, so with 33 coils it must lie in 0..32.
        for (const QVariantList& p : rowsOf(db, QStringLiteral("SELECT ID_Bobina_Da_Abilitare FROM %1").arg(table))) {
            if (p[0].isNull())
                continue;
            EXPECT_LT(p[0].toInt(), coils->RecordCount());
        }
    }

    // Its user-data databases, with the tables TabellaGenerale lists.
    for (int language : {0, 1}) {
        // userDatabaseNameOf depends on LanguageIndex, so the index is set first; languages 0 and
        // 1 are checked.
        core::settings().LanguageIndex = int16_t(language);
        const QString name = core::userDatabaseNameOf(folder);
        ASSERT_FALSE(name.isEmpty());
        ASSERT_TRUE(QFileInfo::exists(QDir(installedFileInc()).filePath(name))) << name.toStdString();
        auto user = installed(name);
        auto general = db.OpenQuery(QStringLiteral("SELECT * FROM TabellaGenerale WHERE Dispositivo = ?"), {folder});
        // The model's TabellaGenerale row must carry the same identifier that selection put in the
        // project.
        EXPECT_EQ(general->Field(QStringLiteral("ID")).toInt(), core::project().IdPlc);
        // Table names sit in fields 3, 5, 7, ... The walk stops at the first empty name, or when
        // fewer than two fields are left after i.
        for (int i = 3; i + 1 < general->FieldCount() && !general->Field(i).toString().isEmpty(); i += 2)
            EXPECT_TRUE(user->TableExists(general->Field(i).toString())) << general->Field(i).toString().toStdString();
        EXPECT_TRUE(user->TableExists(QStringLiteral("TabUtente")));
        // Exactly two TabContattiBit rows in the areas VW and EEPROM_W, one each or two of one
        // area.
        EXPECT_EQ(rowsOf(*user, QStringLiteral("SELECT * FROM TabContattiBit WHERE Area IN ('VW', 'EEPROM_W')")).size(), 2);
    }
}

// Every listed folder runs the whole test above on its own.
INSTANTIATE_TEST_SUITE_P(Catalogue, EveryModel,
                         ::testing::Values("KR470A", "KR470Ax1", "KR470AUC", "RCQ900", "QKR303", "JB700", "KR480x1",
                                           "KR480x2", "KR310", "MT640", "MT560", "ZELTON"));

TEST(CatalogueData, RowsAreTheModelsOfTheIdentifierHeader)
{
    EXPECT_EQ(catalogueModels().size(), int(plc_ids::kModels.size()));
    auto db = installed(QStringLiteral("var.mdb"));
    // The identifiers the downloader's table already holds; only the two models outside it are
    // checked against this set.
    const QSet<int> downloaderTable{2, 3, 5, 6, 7, 10, 11, 20, 40, 41};
    QSet<int> seen;
    for (const QVariantList& r : rowsOf(*db, QStringLiteral("SELECT NomeDIRPlc, IDPLC FROM PLC_Supportati"))) {
        const QString folder = r[0].toString();
        const int id = r[1].toInt();
        EXPECT_EQ(id, plc_ids::idOf(folder.toStdString())) << folder.toStdString();
        EXPECT_TRUE(core::isPlainFileName(folder));
        // Identifiers must fit in 1..255; 0 and 256 both fail.
        EXPECT_TRUE(id > 0 && id < 256);
        // A duplicate is found before its own insertion, so the second row with an identifier
        // fails.
        EXPECT_FALSE(seen.contains(id));
        seen.insert(id);
    }
    // The two models outside the downloader's table must not take one of its identifiers.
    EXPECT_FALSE(downloaderTable.contains(plc_ids::KR470AUC));
    EXPECT_FALSE(downloaderTable.contains(plc_ids::ZELTON));
}

// One instruction catalogue: the numbers the compiler's inline code and the monitor read from
// the sheet are the sub-ranges and type codes the dialogs write.
TEST(CatalogueData, SubRangesAndTypeCodesMeanTheSameEverywhere)
{
    auto db = installed(QStringLiteral("var.mdb"));
    for (const QString& table : {QStringLiteral("Parametri_KR470"), QStringLiteral("Parametri_KR480"), QStringLiteral("Parametri_MT")}) {
        // Returns [Sigla, SiglaAreaMemoria, MinMaxOn] of one parameter row, or an empty list when
        // no row matches. value(i) then gives an empty string, so a missing row fails the
        // comparison instead of indexing out of range.
        const auto sigla = [&](int id, int sub) {
            const auto r = rowsOf(*db, QStringLiteral("SELECT Sigla, SiglaAreaMemoria, MinMaxOn FROM %1 WHERE ID = ? AND \"ID sottorange\" = ?").arg(table), {id, sub});
            return r.isEmpty() ? QStringList() : QStringList{r[0][0].toString(), r[0][1].toString(), r[0][2].toString()};
        };
        EXPECT_EQ(sigla(1, 0), (QStringList{QStringLiteral("K"), QString(), QStringLiteral("-1")})); // constant
        EXPECT_EQ(sigla(1, 1).value(1), QStringLiteral("VW"));   // AreaVariabili
        EXPECT_EQ(sigla(1, 10).value(1), QStringLiteral("CVW")); // Contatore
        EXPECT_EQ(sigla(1, 11).value(1), QStringLiteral("PVW")); // PresetContatore
        EXPECT_EQ(sigla(1, 12).value(1), QStringLiteral("PMV"));
        // Parameter 3 lists the comparisons in sub-ranges 0..5 in this order, and parameter 9
        // lists the operators in sub-ranges 0..8.
        const QStringList compare{"==", "!=", ">", "<", ">=", "<="};
        for (int c = 0; c < compare.size(); ++c)
            EXPECT_EQ(sigla(3, c).value(0), compare[c]);
        const QStringList ops{"+", "-", "*", "/", "|", "&", "^", "<<", ">>"};
        for (int o = 0; o < ops.size(); ++o)
            EXPECT_EQ(sigla(9, o).value(0), ops[o]);
        for (int b = 0; b < 16; ++b)
            EXPECT_EQ(sigla(2, b).value(2), QStringLiteral("0")) << "a bit number carries no value";
        EXPECT_EQ(sigla(42, 0).value(2), QStringLiteral("0")) << "the text slot is stored as 142";
    }
    // filter() matches substrings, so every table whose name contains Contatti_ is checked.
    for (const QString& table : db->TableNames().filter(QStringLiteral("Contatti_"))) {
        const auto code = [&](const char* sigla) {
            return rowsOf(*db, QStringLiteral("SELECT CLna, CLnc, MinMaxOn, BMna, IDP1, IDP2, IDP3 FROM %1 WHERE \"Sigla contatto\" = ?").arg(table), {QString::fromLatin1(sigla)});
        };
        const auto bit = code("BIT");
        // Exactly one BIT row; the assert also guards the indexing below.
        ASSERT_EQ(bit.size(), 1);
        EXPECT_EQ(bit[0][0].toInt(), 12);
        EXPECT_EQ(bit[0][1].toInt(), 13);
        EXPECT_EQ(bit[0][2].toInt(), 0) << "a bit contact has no operand number";
        const auto cmp = code("IF");
        ASSERT_EQ(cmp.size(), 1);
        EXPECT_EQ(cmp[0][3].toInt(), 20);
        // The IF contact's slots name parameters 1, 3, 1: an operand area, a comparison, then
        // another operand area.
        EXPECT_EQ((QVariantList{cmp[0][4], cmp[0][5], cmp[0][6]}), (QVariantList{1, 3, 1}));
    }
    for (const QString& table : db->TableNames().filter(QStringLiteral("Bobine_"))) {
        const auto pos = [&](const char* sigla) {
            // The correlated count gives a coil's zero-based position in ID order, along with
            // Abilitato. For example, TX at position 8 means eight coils have smaller IDs. A
            // missing code gives {-1, 0}.
            const auto r = rowsOf(*db, QStringLiteral("SELECT (SELECT count(*) FROM %1 b WHERE b.ID < a.ID), Abilitato FROM %1 a WHERE \"Sigla bobina\" = ?").arg(table), {QString::fromLatin1(sigla)});
            return r.isEmpty() ? QVariantList{-1, 0} : r[0];
        };
        EXPECT_EQ(pos("Q")[0].toInt(), 0) << "position 0 is enabled by every protocol without a coil";
        EXPECT_EQ(pos("TX"), (QVariantList{8, 0}));
        EXPECT_EQ(pos("MBM"), (QVariantList{9, 0}));
    }
}

// What the monitor reads: every operand area of the parameter table has its registers.
TEST(CatalogueData, EveryOperandAreaHasRegisters)
{
    auto db = installed(QStringLiteral("var.mdb"));
    // The join pairs each model's user-database base name with its parameter table.
    for (const QVariantList& r : rowsOf(*db, QStringLiteral("SELECT g.Database, p.\"Nome Tabella Parametri\" FROM TabellaGenerale g JOIN PLC_Supportati p ON p.IDPLC = g.ID"))) {
        QSet<int> areas;
        // The operand areas are the sub-ranges of parameter 1 above zero; sub-range 0 is the
        // constant.
        for (const QVariantList& a : rowsOf(*db, QStringLiteral("SELECT \"ID sottorange\" FROM %1 WHERE ID = 1 AND \"ID sottorange\" > 0").arg(r[1].toString())))
            areas.insert(a[0].toInt());
        for (const QString& suffix : {QStringLiteral("_ita"), QStringLiteral("_eng"), QStringLiteral("_frn"), QStringLiteral("_ted")}) {
            auto user = installed(r[0].toString() + suffix + QStringLiteral(".mdb"));
            QSet<int> mapped;
            for (const QVariantList& a : rowsOf(*user, QStringLiteral("SELECT ParamArea FROM TabContattiBit")))
                mapped.insert(a[0].toInt());
            // The sets must be equal: an area without registers fails, and so does a ParamArea no
            // area names.
            EXPECT_EQ(mapped, areas) << r[0].toString().toStdString();
        }
    }
}

// The user-data rows name display modes and key kinds by the texts of their language, and the
// user's own table has the same columns in every database it travels through.
TEST(CatalogueData, UserDataSpeaksTheLanguageOfItsDatabase)
{
    auto var = installed(QStringLiteral("var.mdb"));
    // Lingue indices whose texts name the display modes; each user-data row must use one of these
    // texts in its database's language.
    const QStringList modeNumbers{"377", "378", "379", "380", "381", "382", "383", "384", "385", "386", "387", "388", "660", "661", "662", "663", "664", "665"};
    const auto columnsOf = [](dao::Database& db, const QString& table) {
        QStringList cols;
        for (const QVariantList& c : rowsOf(db, QStringLiteral("SELECT name, type FROM pragma_table_info(?)"), {table}))
            cols << c[0].toString() + QLatin1Char(' ') + c[1].toString();
        return cols;
    };
    const QStringList userColumns = columnsOf(*installed(QStringLiteral("UserTable.mdb")), QStringLiteral("TabUTENTE"));
    EXPECT_EQ(userColumns.size(), 10);
    for (const QString& file : QDir(installedFileInc()).entryList({QStringLiteral("Dati*.mdb")})) {
        // The language column follows the file's suffix; any suffix other than _ita, _frn or _ted
        // reads Inglese.
        const QString column = file.endsWith(QLatin1String("_ita.mdb")) ? QStringLiteral("Italiano")
                             : file.endsWith(QLatin1String("_frn.mdb")) ? QStringLiteral("Francese")
                             : file.endsWith(QLatin1String("_ted.mdb")) ? QStringLiteral("Tedesco")
                                                                        : QStringLiteral("Inglese");
        // keyKinds starts with the empty string, so a blank Bit_Cifra passes.
        QSet<QString> modes, keyKinds{QString()};
        for (const QVariantList& t : rowsOf(*var, QStringLiteral("SELECT Indice, %1 FROM Lingue").arg(column))) {
            // Mode indices are compared as strings and key kinds as numbers; both come from the
            // same Indice column.
            if (modeNumbers.contains(t[0].toString()))
                modes.insert(t[1].toString());
            if (t[0].toInt() == 397 || t[0].toInt() == 398)
                keyKinds.insert(t[1].toString());
        }
        auto user = installed(file);
        EXPECT_EQ(columnsOf(*user, QStringLiteral("TabUTENTE")), userColumns) << file.toStdString();
        // The three system tables must have exactly the columns of TabUTENTE, types included.
        for (const QString& table : {QStringLiteral("TabSistema"), QStringLiteral("TabAnalogici"), QStringLiteral("TabOrologio")}) {
            EXPECT_EQ(columnsOf(*user, table), userColumns);
            int expected = 1;
            for (const QVariantList& r : rowsOf(*user, QStringLiteral("SELECT IndiceOrdinamento, Visualizzazione, Bit_Cifra, TabellaAll, Descrizione FROM %1 ORDER BY rowid").arg(table))) {
                // IndiceOrdinamento must follow rowid order with no gap; a table starting at 0
                // fails on its first row.
                EXPECT_EQ(r[0].toInt(), expected++) << "row numbers run 1, 2, 3 ...";
                EXPECT_TRUE(modes.contains(r[1].toString())) << file.toStdString() << ": " << r[1].toString().toStdString();
                EXPECT_TRUE(keyKinds.contains(r[2].toString()));
                // TabellaAll is either empty or names a table in the same user database.
                EXPECT_TRUE(r[3].toString().isEmpty() || user->TableExists(r[3].toString()));
                EXPECT_FALSE(r[4].toString().isEmpty());
            }
        }
    }
}

} // namespace
