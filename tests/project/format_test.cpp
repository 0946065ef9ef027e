// The project file byte for byte: what the writer puts in each record, how the reader takes
// each record back, and what it refuses without changing anything.
#include "fixture.h"
#include "tests/support/skips.h"

#include "core/legacy_files.h"
#include "core/texts.h"
#include "platform/vb/err.h"
#include "tests/support/sizelimit.h"

#include <cmath>
#include <cstring>
#include <limits>

using namespace projecttest;

namespace {

QByteArray floatBytes(float f)
{
    QByteArray b(4, '\0');
    std::memcpy(b.data(), &f, 4);
    return b;
}

class ProjectFormat : public ProjectFolder {
protected:
    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        dir.write(name, bytes);
        return dir.file(name);
    }

    // The bytes of a database made by the statements (separated by ';'), as a project carries one.
    QByteArray embeddedDatabase(const QString& statements)
    {
        const QString path = dir.file(QStringLiteral("embedded-%1.mdb").arg(++embedded_));
        {
            auto db = dao::Database::Create(path);
            for (const QString& sql : statements.split(QLatin1Char(';')))
                db->Execute(sql);
        }
        return vb::readWholeFile(path);
    }

private:
    int embedded_ = 0;
};

// Each record type as the writer lays it out: tags, types, lengths, field offsets and padding.
TEST_F(ProjectFormat, WriterLaysOutEveryRecordType)
{
    core::Sheet& s = core::sheet();
    s.IndiceBitMapCella_RC(0, 0) = core::VCC;
    s.IndiceBitMapCella_RC(0, 1) = core::NA;
    s.TestoFunzioneLogicaEnumero_RC(0, 1) = QStringLiteral("I1");
    s.IndiceTipoFunzioneLogicaCella_RC(0, 1) = 4;
    s.NumeroFunzioneLogicaCella_RC(0, 1) = 0;
    s.TestoParametriFunzioneLogica_RC(0, 1) = QStringLiteral("K10");
    s.TestoDescrizioneCella_RC(0, 1) = QStringLiteral("start button");
    s.ValoreParametro_NRC0(0, 0, 1) = 10;
    s.AuxALParametro_NRC0(0, 0, 1) = 7;
    s.TipoParametro_NRC0(0, 0, 1) = 2;
    s.ValoreParametro_NRC0(3, 0, 1) = -2147483647 - 1;
    s.AuxALParametro_NRC0(3, 0, 1) = 107;
    s.TipoParametro_NRC0(3, 0, 1) = 9;
    s.TestoDescrizioneCella_RC(1, 5) = QStringLiteral("a long comment");
    s.TestoFunzioneLogicaEnumero_RC(1, 5) = QStringLiteral("its tail");
    s.IndiceBitMapCella_RC(2, 4) = core::WIRE; // no comment: still a cell record
    Modulo_SchedaVar::VarTable().push_back(Modulo_SchedaVar::NewVarEntry(QStringLiteral("Start"), QStringLiteral("I1"),
                                                                         QStringLiteral("push \u00e8"), 0, -17));
    Modulo_SchedaVar::VarTable()[1].Posizioni.push_back(3);
    core::model().ProtocolSer = {QStringLiteral("MODBUS-SLAVE"), QStringLiteral("MODBUS-MASTER"), QString()};
    dir.write(QStringLiteral("Vostek/KR470A/Utente.c"), "int user;\n");
    dir.write(QStringLiteral("Vostek/KR470A/DefVar.h"), "#define X 1\n");
    dir.write(QStringLiteral("Vostek/KR470A/messaggi.s20"), "; not a panel: never carried\n");

    const QByteArray file = ModuloFS::BuildProjectFile();
    ASSERT_TRUE(file.startsWith("VARNOX LADRIX#"));
    const auto records = splitRecords(file);

    const Slot unset{le32(-1), -1, 0};
    const Slot zero{le32(0), 0, 0};
    struct Expected {
        const char* what;
        int type;
        QByteArray data;
    };
    const std::vector<Expected> expected = {
        {"version", 7, le16(ModuloFS::FileVersion())},
        {"power rail", 0, cellData(0, 0, core::VCC)},
        {"contact", 0, cellData(0, 1, core::NA, "I1", 4, 0, "K10", "start button",
                                {Slot{le32(10), 7, 2}, unset, unset, Slot{le32(-2147483648LL), 107, 9}})},
        {"comment of a blank cell", 1, le16(1) + le16(5) + padded("a long comment", 64) + padded("its tail", 16)},
        {"wire", 0, cellData(2, 4, core::WIRE, "", -1, 0, "", "", {unset, unset, unset, zero})},
        {"controller", 2, plcData("KR470A", "MODBUS-SLAVE", "MODBUS-MASTER", "")},
        {"variable", 3, le16(5) + "Start" + le16(2) + "I1" + le16(6) + "push \xe8" + le16(2) + le32(-17) + le32(3)},
        {"user table", 4, QByteArray()},
        {"row count", 6, le16(776)},
        {"user file", 8, "int user;\n"},
        {"variable header", 10, "#define X 1\n"},
        {"highest type", 5, le16(10)},
    };
    ASSERT_EQ(records.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].what);
        EXPECT_EQ(records[i].first, expected[i].type);
        if (expected[i].type == ModuloFS::UserDbRecord)
            EXPECT_TRUE(records[i].second.startsWith(QByteArray("SQLite format 3\0", 16)));
        else
            EXPECT_EQ(records[i].second.toHex(), expected[i].data.toHex());
    }
    EXPECT_EQ(ModuloFS::FileVersion(), 471);
}

// The float values of files before version 456 load rounded half to even; later files hold integers.
TEST_F(ProjectFormat, ParameterValuesFollowTheFileVersion)
{
    const std::array<Slot, 4> floats = {Slot{floatBytes(2.5f), 5, 1}, Slot{floatBytes(3.5f), 5, 1},
                                        Slot{floatBytes(3.0e9f), 5, 1}, Slot{floatBytes(-1.0f), 5, 1}};
    struct Case {
        const char* what;
        QByteArray versionRecord;
        std::array<int32_t, 4> values;
    };
    const int32_t raw25 = ModuloFS::GetInt32(floatBytes(2.5f), 0);
    const Case cases[] = {
        {"version 455", record(7, le16(455)), {2, 4, 2147483647, -1}},
        {"no version record", QByteArray(), {2, 4, 2147483647, -1}},
        {"version 456", record(7, le16(456)), {raw25, ModuloFS::GetInt32(floatBytes(3.5f), 0),
                                               ModuloFS::GetInt32(floatBytes(3.0e9f), 0), ModuloFS::GetInt32(floatBytes(-1.0f), 0)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        load(writeFile(QStringLiteral("old.lxp"), magic() + c.versionRecord
                                                      + record(0, cellData(4, 3, core::NA, "M1", 1, 0, "", "", floats))));
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(core::sheet().ValoreParametro_NRC0(k, 4, 3), c.values[size_t(k)]) << "slot " << k;
        EXPECT_EQ(core::sheet().AuxALParametro_NRC0(0, 4, 3), 5);
        EXPECT_EQ(core::sheet().TipoParametro_NRC0(3, 4, 3), 1);
    }
}

TEST_F(ProjectFormat, SingleToLongRoundsHalfToEvenAndClamps)
{
    const std::pair<float, int32_t> cases[] = {
        {2.5f, 2}, {3.5f, 4}, {-2.5f, -2}, {-1.0f, -1}, {0.49f, 0}, {3.0e9f, 2147483647},
        {2147483520.0f, 2147483520}, {2147483648.0f, 2147483647}, {-2147483648.0f, -2147483647 - 1},
        {-3.0e9f, -2147483647 - 1}, {std::numeric_limits<float>::quiet_NaN(), 2147483647},
    };
    for (const auto& [x, expected] : cases)
        EXPECT_EQ(ModuloFS::SingleToLong(x), expected) << x;
}

// The reader's rules for the smaller records, and the sheet growing to fit the file.
TEST_F(ProjectFormat, ReaderTakesEveryFieldOfEachRecord)
{
    // Growth with 28 visible rows: a short overrun adds two screenfuls, a long one what is missing.
    const std::pair<int, int> growth[] = {{775, 776}, {800, 832}, {900, 901}};
    for (const auto& [row, rows] : growth) {
        core::InizializzaMemoriaCelle();
        load(writeFile(QStringLiteral("grow.lxp"), magic() + record(0, cellData(row, 1, core::NA))));
        EXPECT_EQ(core::sheet().SheetRows, rows) << "row " << row;
        EXPECT_EQ(core::sheet().IndiceBitMapCella_RC(row, 1), core::NA);
    }

    // A comment record of another length gives a blank cell with a blank comment.
    core::sheet().TestoDescrizioneCella_RC(2, 3) = QStringLiteral("old");
    load(writeFile(QStringLiteral("d.lxp"), magic() + record(1, le16(2) + le16(3) + QByteArray(76, 'x'))
                                                 + record(1, le16(2) + le16(5) + padded("kept", 64) + padded("tail", 16))));
    EXPECT_EQ(core::sheet().IndiceBitMapCella_RC(2, 3), core::BLANK);
    EXPECT_EQ(core::sheet().TestoDescrizioneCella_RC(2, 3).trimmed(), QString());
    EXPECT_EQ(core::sheet().TestoDescrizioneCella_RC(2, 5).trimmed(), QStringLiteral("kept"));
    EXPECT_EQ(core::sheet().TestoFunzioneLogicaEnumero_RC(2, 5).trimmed(), QStringLiteral("tail"));
    EXPECT_EQ(core::sheet().AuxALParametro_NRC0(3, 2, 5), -1);

    // Zero bytes in the SER3 field are no protocol name.
    load(writeFile(QStringLiteral("p.lxp"), magic()
                                                 + record(2, padded("KR480x1", 32) + padded("MODBUS-MASTER", 32)
                                                                 + padded("", 32) + QByteArray(32, '\0'))));
    EXPECT_EQ(core::settings().PlcType, QStringLiteral("KR480x1"));
    EXPECT_EQ(core::model().ProtocolSer, (std::array<QString, 3>{QStringLiteral("MODBUS-MASTER"), QString(), QStringLiteral("MODBUS-SLAVE")}));
    EXPECT_EQ(core::project().IdPlc, 5) << "the file's model is selected";

    // A variable entry without uses; the number is not stored.
    load(writeFile(QStringLiteral("v.lxp"), magic() + record(3, le16(0) + le16(2) + "M5" + le16(0) + le16(0))));
    ASSERT_EQ(Modulo_SchedaVar::VarTable().size(), 2u);
    EXPECT_EQ(Modulo_SchedaVar::VarTable()[1], (VarTableEntry{QString(), QStringLiteral("M5"), 0, QString(), {}}));
}

TEST_F(ProjectFormat, FileWithOnlyTheMagicGivesAnEmptyProject)
{
    core::sheet().IndiceBitMapCella_RC(1, 1) = core::WIRE;
    Modulo_SchedaVar::VarTable().push_back(Modulo_SchedaVar::NewVarEntry({}, QStringLiteral("I1"), {}, 0, 1));
    core::project().BuildState = core::Built;
    ui.status = QStringLiteral("something");
    load(writeFile(QStringLiteral("empty.lxp"), magic()));
    EXPECT_EQ(core::sheet().IndiceBitMapCella_RC(1, 1), core::BLANK);
    EXPECT_EQ(Modulo_SchedaVar::VarTable().size(), 1u);
    EXPECT_EQ(core::settings().PlcType, QStringLiteral("KR470A"));
    EXPECT_EQ(core::project().BuildState, core::NotBuilt);
    EXPECT_EQ(ui.status, QString());
    EXPECT_TRUE(ui.calls.contains(QStringLiteral("unloadVariables")));
    EXPECT_TRUE(ui.calls.contains(QStringLiteral("releaseF13")));
    EXPECT_TRUE(log().contains(QStringLiteral("LoadFileLxp() Fine")));
}

TEST_F(ProjectFormat, StatusBarShowsTheFileVersion)
{
    load(writeFile(QStringLiteral("v474.lxp"), magic() + record(7, le16(474))));
    EXPECT_EQ(ui.status, Variabili_A::LangText(315) + QStringLiteral(". ") + Variabili_A::LangText(333) + QStringLiteral(" 4.74"));
}

// Unknown record types are skipped; a newer program's highest type warns once and is written again.
TEST_F(ProjectFormat, NewerRecordTypesAreSkippedWithOneWarning)
{
    scripted->answerMsgBox(dialogs::vbOK);
    load(writeFile(QStringLiteral("new.lxp"), magic() + record(12, "future") + record(0, cellData(0, 1, core::NC))
                                                   + record(5, le16(12))));
    EXPECT_EQ(core::sheet().IndiceBitMapCella_RC(0, 1), core::NC);
    EXPECT_EQ(core::project().MaxRecordType, 12);
    ASSERT_EQ(scripted->calls().size(), 1u);
    EXPECT_EQ(scripted->calls()[0].prompt, Variabili_A::LangText(835) + QStringLiteral(". ") + Variabili_A::LangText(836) + QStringLiteral("!"));
    EXPECT_EQ(scripted->calls()[0].buttons, int(dialogs::vbCritical));
    const auto records = splitRecords(ModuloFS::BuildProjectFile());
    EXPECT_EQ(records.back(), (std::pair<int, QByteArray>{5, le16(12)}));
}

// Whatever the reader refuses, it refuses before it changes anything: not the sheet, the
// variable table, the controller type, the user tables or the model folder.
TEST_F(ProjectFormat, ReaderRefusesBadFilesWithoutChangingAnything)
{
    const QByteArray goodStart = magic() + record(7, le16(471)) + record(0, cellData(5, 5, core::WIRE))
        + record(2, plcData("KR480x1", "MODBUS-SLAVE", "", "")) + record(3, le16(0) + le16(2) + "M1" + le16(0) + le16(0))
        + record(10, "changed DefVar\n");
    const QByteArray cell = cellData(1, 1, core::NA);
    auto withSlot0 = [](int id) {
        return cellData(1, 1, core::NA, "M1", 1, 0, "", "", {Slot{le32(1), id, 0}, Slot{le32(-1), -1, 0}, Slot{le32(-1), -1, 0}, Slot{le32(0), 0, 0}});
    };
    struct Case {
        const char* what;
        QByteArray tail;
        int error;
    };
    const Case cases[] = {
        {"refused record before a cut", record(2, plcData("KR999", "", "", "")) + record(0, cell).left(90), ModuloFS::ErrInvalidFileFormat},
        {"negative length", QByteArray("#") + le16(6) + le32(-2) + le16(776), ModuloFS::ErrInvalidFileFormat},
        {"empty record", record(6, ""), ModuloFS::ErrInvalidFileFormat},
        {"cell record cut short", record(0, cell.left(100)), ModuloFS::ErrInvalidFileFormat},
        {"negative row", record(0, cellData(-1, 1, core::NA)), ModuloFS::ErrInvalidFileFormat},
        {"column 18", record(0, cellData(1, 18, core::NA)), ModuloFS::ErrInvalidFileFormat},
        {"comment in column -1", record(1, le16(1) + le16(-1) + padded("x", 80)), ModuloFS::ErrInvalidFileFormat},
        {"row beyond the row limit", record(0, cellData(32767, 1, core::NA)), ModuloFS::ErrInvalidFileFormat},
        {"parameter identifier 61", record(0, withSlot0(61)), ModuloFS::ErrInvalidFileFormat},
        {"parameter identifier 100", record(0, withSlot0(100)), ModuloFS::ErrInvalidFileFormat},
        {"parameter identifier 161", record(0, withSlot0(161)), ModuloFS::ErrInvalidFileFormat},
        {"variable text longer than its record", record(3, le16(40) + "abc" + le16(0) + le16(0) + le16(0)), ModuloFS::ErrInvalidFileFormat},
        {"variable uses beyond the record", record(3, le16(0) + le16(0) + le16(0) + le16(3) + le32(1)), ModuloFS::ErrInvalidFileFormat},
        {"variable record longer than 32767 bytes", record(3, le16(0) + le16(2) + "M1" + le16(0) + le16(8192) + QByteArray(4 * 8192, '\0')),
         ModuloFS::ErrInvalidFileFormat},
        {"unknown controller type", record(2, plcData("KR999", "", "", "")), ModuloFS::ErrInvalidFileFormat},
        {"controller type with a path", record(2, plcData("../KR470A", "", "", "")), ModuloFS::ErrInvalidFileFormat},
        {"embedded bytes that are no database", record(4, "just some bytes"), ModuloFS::ErrInvalidFileFormat},
        {"damaged embedded database", record(4, QByteArray("SQLite format 3\0", 16) + QByteArray(200, '\x7f')), ModuloFS::ErrInvalidFileFormat},
        {"highest type without its value", record(5, "x"), ModuloFS::ErrInvalidFileFormat},
        {"embedded user table with a computed column",
         record(4, embeddedDatabase("CREATE TABLE TabUTENTE (IndiceOrdinamento INTEGER, big BLOB AS (zeroblob(900000000)));"
                                    "INSERT INTO TabUTENTE (IndiceOrdinamento) VALUES (1)")),
         ModuloFS::ErrInvalidFileFormat},
        {"embedded user table that is an endless view",
         record(4, embeddedDatabase("CREATE VIEW TabUTENTE AS WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) "
                                    "SELECT x AS IndiceOrdinamento FROM c")),
         ModuloFS::ErrInvalidFileFormat},
    };
    dir.write(QStringLiteral("Vostek/KR480x1/DefVar.h"), "kept DefVar\n");
    addUserRow(QStringLiteral("DatiKR480x1_ita.mdb"), 1, QStringLiteral("kept"), 40001);
    addUserRow(QStringLiteral("DBswap.mdb"), 1, QStringLiteral("swap"), 40002);
    Modulo_SchedaVar::VarTable().push_back(Modulo_SchedaVar::NewVarEntry(QStringLiteral("Name"), QStringLiteral("Q1"), {}, 0, 4));
    const auto varTable = Modulo_SchedaVar::VarTable();
    core::InizializzaFoglioVariabili();
    const QByteArray digest = sheetDigest();

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        core::project().ProjectFile = writeFile(QStringLiteral("bad.lxp"), goodStart + c.tail);
        try {
            ModuloFS::LoadFileLxp();
            ADD_FAILURE() << "the file was taken";
        } catch (const vb::Error& e) {
            EXPECT_EQ(e.number(), c.error);
            EXPECT_FALSE(e.description().isEmpty());
        }
        EXPECT_EQ(sheetDigest(), digest);
        EXPECT_EQ(Modulo_SchedaVar::VarTable(), varTable);
        EXPECT_EQ(core::settings().PlcType, QStringLiteral("KR470A"));
        EXPECT_EQ(core::project().IdPlc, 2);
        EXPECT_EQ(userRows(QStringLiteral("DatiKR480x1_ita.mdb")), QStringList{QStringLiteral("kept@40001")});
        EXPECT_EQ(userRows(QStringLiteral("DBswap.mdb")), QStringList{QStringLiteral("swap@40002")});
        EXPECT_EQ(dir.read(QStringLiteral("Vostek/KR480x1/DefVar.h")), QByteArray("kept DefVar\n"));
    }
}

// A file broken off loads up to where it ends: the record cut short is read with zeros for its
// missing bytes (or left out when they make it unreadable), the user learns which record was
// read last, and the project stays modified so that a save writes it whole.
TEST_F(ProjectFormat, FileCutShortLoadsUpToItsLastRecord)
{
    const QByteArray start = magic() + record(7, le16(474)) + record(0, cellData(2, 3, core::WIRE));
    const qsizetype secondAt = start.size() - (ModuloFS::RecordHeaderLength + ModuloFS::CellRecordLength);
    const QByteArray commented = cellData(4, 1, core::NA, "I7", 4, 6, "", "door open");
    auto lastRead = [](int n, int type, qsizetype at) {
        return Variabili_A::LangText(ModuloFS::TextLastRecordRead).arg(n).arg(type).arg(at);
    };
    struct Case {
        const char* what;
        QByteArray file;
        QString comment41; // of the cell at row 4, column 1; null when that cell stays blank
        int16_t fate;      // what the warning says became of the record cut short
        QString last;
    };
    const QByteArray userTable = embeddedDatabase("CREATE TABLE TabUTENTE (IndiceOrdinamento INTEGER)");
    const Case cases[] = {
        {"cell record cut inside its parameter slots", start + record(0, commented).left(7 + 170), QStringLiteral("door open"),
         ModuloFS::TextCutRecordZeros, lastRead(3, 0, start.size())},
        {"cell record cut after its header", start + record(0, commented).left(7), QString(), ModuloFS::TextCutRecordZeros,
         lastRead(3, 0, start.size())},
        {"header cut short", start + record(0, commented).left(5), QString(), ModuloFS::TextCutRecordLeftOut,
         lastRead(2, 0, secondAt)},
        {"embedded database cut short", start + record(4, userTable).left(300), QString(), ModuloFS::TextCutUserTableLeftOut,
         lastRead(2, 0, secondAt)},
        {"embedded database cut short after a whole one",
         start + record(4, vb::readWholeFile(fileInc(QStringLiteral("UserTable.mdb")))) + record(4, userTable).left(300), QString(),
         ModuloFS::TextCutRecordLeftOut, lastRead(3, 4, start.size())},
        {"model file cut short", start + record(10, "#define CHANGED 1\n").left(7 + 15), QString(),
         ModuloFS::TextCutModelFileLeftOut, lastRead(2, 0, secondAt)},
        {"first record cut short", magic() + record(7, le16(474)).left(4), QString(), ModuloFS::TextCutRecordLeftOut,
         Variabili_A::LangText(ModuloFS::TextNoRecordRead)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        scripted->answerMsgBox(dialogs::vbOK);
        const auto callsBefore = scripted->calls().size();
        core::project().SheetModified = false;
        core::project().BuildState = core::Built;
        addUserRow(userDb(), 1, QStringLiteral("open project"), 40001);
        load(writeFile(QStringLiteral("broken.lxp"), c.file));
        if (c.fate == ModuloFS::TextCutUserTableLeftOut) {
            EXPECT_EQ(userRows(userDb()), QStringList()) << "the warning says the user table is empty";
        }

        const bool secondRead = c.file.startsWith(start);
        EXPECT_EQ(core::sheet().IndiceBitMapCella_RC(2, 3), secondRead ? core::WIRE : core::BLANK);
        if (c.comment41.isNull()) {
            EXPECT_NE(core::sheet().IndiceBitMapCella_RC(4, 1), core::NA);
        } else {
            EXPECT_EQ(core::sheet().IndiceBitMapCella_RC(4, 1), core::NA);
            EXPECT_EQ(core::sheet().TestoFunzioneLogicaEnumero_RC(4, 1).trimmed(), QStringLiteral("I7"));
            EXPECT_EQ(core::sheet().TestoDescrizioneCella_RC(4, 1).trimmed(), c.comment41);
            EXPECT_EQ(core::sheet().AuxALParametro_NRC0(1, 4, 1), -1);
            EXPECT_EQ(core::sheet().AuxALParametro_NRC0(2, 4, 1), 0) << "missing bytes are zeros";
        }
        EXPECT_FALSE(dir.read(QStringLiteral("Vostek/KR470A/DefVar.h")).contains("CHANGED")) << "no damaged model file";
        EXPECT_TRUE(core::project().SheetModified);
        EXPECT_EQ(core::project().BuildState, core::NotBuilt) << "the finishing steps ran";
        ASSERT_EQ(scripted->calls().size(), callsBefore + 1);
        EXPECT_EQ(scripted->calls().back().prompt,
                  Variabili_A::LangText(ModuloFS::TextFileCutShort).arg(Variabili_A::LangText(c.fate)) + QLatin1Char(' ') + c.last);
        EXPECT_EQ(scripted->calls().back().buttons, int(dialogs::vbExclamation));
    }

    // A whole file, closed by its highest-type record, tells nothing and leaves the modified
    // flag to the caller.
    const auto callsBefore = scripted->calls().size();
    core::project().SheetModified = false;
    load(writeFile(QStringLiteral("whole.lxp"), start + record(5, le16(10))));
    EXPECT_FALSE(core::project().SheetModified);
    EXPECT_EQ(scripted->calls().size(), callsBefore);
}

// A project file whose records stop before the record that closes every file this program
// writes (a damaged record tag, or a cut exactly between two records) loads as far as it was
// read, with the warning of a file cut short saying where reading stopped; nothing of the open
// project stays: its user table is emptied and its model files start from the templates.
TEST_F(ProjectFormat, RecordsThatStopBeforeTheClosingRecordWarnAndKeepNothingOfTheOpenProject)
{
    // The project to open, as this program saves it: 18 contacts, a variable, a user-table row
    // and its model files.
    selectModel(QStringLiteral("KR470A"));
    for (int i = 0; i < 18; ++i)
        core::sheet().IndiceBitMapCella_RC(20 + i, 1) = core::NA;
    Modulo_SchedaVar::VarTable().push_back(Modulo_SchedaVar::NewVarEntry(QStringLiteral("Pump"), QStringLiteral("Q3"), {}, 0, 3));
    addUserRow(userDb(), 1, QStringLiteral("saved project"), 40100);
    dir.write(QStringLiteral("Vostek/KR470A/Utente.c"), "int saved_project;\n");
    dir.write(QStringLiteral("Vostek/KR470A/DefVar.h"), "#define SAVED_PROJECT 1\n");
    core::project().ProjectFile = dir.file(QStringLiteral("saved.lxp"));
    ModuloFS::SaveFileLxp();
    const QByteArray saved = dir.read(QStringLiteral("saved.lxp"));
    std::vector<std::pair<int, qsizetype>> starts; // type and position of each record
    for (qsizetype pos = ModuloFS::MagicLength; pos < saved.size(); pos += 7 + ModuloFS::GetInt32(saved, pos + 3))
        starts.emplace_back(ModuloFS::GetInt16(saved, pos + 1), pos);
    auto nth = [&](int type, int n) { // position of the n-th record of a type, 1-based
        for (const auto& [t, at] : starts)
            if (t == type && --n == 0)
                return at;
        ADD_FAILURE() << "no record " << n << " of type " << type;
        return qsizetype(0);
    };
    auto after = [&](int type) { // the end of the last record of a type
        const qsizetype at = nth(type, 1);
        return at + 7 + ModuloFS::GetInt32(saved, at + 3);
    };
    const qsizetype eleventhCell = nth(ModuloFS::CellRecord, 11);
    QByteArray badTag = saved;
    badTag[eleventhCell] = '$';
    auto lastRead = [&](qsizetype end) { // the warning's account of the last whole record
        int n = 0;
        qsizetype at = 0;
        int type = 0;
        for (const auto& [t, start] : starts)
            if (start < end) {
                ++n;
                at = start;
                type = t;
            }
        return Variabili_A::LangText(ModuloFS::TextLastRecordRead).arg(n).arg(type).arg(at);
    };

    struct Case {
        const char* what;
        QByteArray file;
        QString warning;
        int cells;
        QString plcType;      // the controller type after the load
        QStringList userRows; // of that type's user table
        int variables;
    };
    const Case cases[] = {
        {"damaged tag of the 11th cell record", badTag,
         Variabili_A::LangText(ModuloFS::TextBadRecordTag).arg(eleventhCell) + QLatin1Char(' ') + lastRead(eleventhCell), 10,
         QStringLiteral("KR480x1"), {}, 0},
        {"cut between the cells and the controller record", saved.left(nth(ModuloFS::PlcRecord, 1)),
         Variabili_A::LangText(ModuloFS::TextNoClosingRecord).arg(nth(ModuloFS::PlcRecord, 1)) + QLatin1Char(' ')
             + lastRead(nth(ModuloFS::PlcRecord, 1)),
         18, QStringLiteral("KR480x1"), {}, 0},
        {"cut after the user table", saved.left(after(ModuloFS::UserDbRecord)),
         Variabili_A::LangText(ModuloFS::TextNoClosingRecord).arg(after(ModuloFS::UserDbRecord)) + QLatin1Char(' ')
             + lastRead(after(ModuloFS::UserDbRecord)),
         18, QStringLiteral("KR470A"), {QStringLiteral("saved project@40100")}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The open project: another model, its own rows, variable, cell and model files; the
        // saved project's model folder holds files an earlier project left.
        selectModel(QStringLiteral("KR480x1"));
        for (const QString& db : {fileInc(userDb()), fileInc(core::userDatabaseNameOf(QStringLiteral("KR470A")))})
            dao::Database::Open(db)->Execute(QStringLiteral("DELETE FROM TabUTENTE"));
        addUserRow(userDb(), 1, QStringLiteral("open project"), 40001);
        for (const QString& model : {QStringLiteral("KR480x1"), QStringLiteral("KR470A")}) {
            dir.write(QStringLiteral("Vostek/%1/Utente.c").arg(model), "int left_behind;\n");
            dir.write(QStringLiteral("Vostek/%1/DefVar.h").arg(model), "#define LEFT_BEHIND 1\n");
        }
        Modulo_SchedaVar::ResetVarTable();
        Modulo_SchedaVar::VarTable().push_back(Modulo_SchedaVar::NewVarEntry(QStringLiteral("Lamp"), QStringLiteral("Q7"), {}, 0, 7));
        core::project().SheetModified = false;
        scripted->answerMsgBox(dialogs::vbOK);
        const auto callsBefore = scripted->calls().size();

        load(writeFile(QStringLiteral("broken.lxp"), c.file));

        ASSERT_EQ(scripted->calls().size(), callsBefore + 1);
        EXPECT_EQ(scripted->calls().back().prompt, c.warning);
        EXPECT_EQ(scripted->calls().back().buttons, int(dialogs::vbExclamation));
        EXPECT_TRUE(core::project().SheetModified);
        int cells = 0;
        for (int i = 0; i < 18; ++i)
            cells += core::sheet().IndiceBitMapCella_RC(20 + i, 1) == core::NA;
        EXPECT_EQ(cells, c.cells);
        EXPECT_EQ(core::settings().PlcType, c.plcType);
        EXPECT_EQ(Modulo_SchedaVar::VarTable().size(), size_t(c.variables + 1));
        EXPECT_EQ(userRows(core::userDatabaseNameOf(c.plcType)), c.userRows);
        EXPECT_EQ(dir.read(QStringLiteral("Vostek/%1/Utente.c").arg(c.plcType)),
                  dir.read(QStringLiteral("Vostek/%1/Default").arg(c.plcType)));
        EXPECT_EQ(dir.read(QStringLiteral("Vostek/%1/DefVar.h").arg(c.plcType)),
                  dir.read(QStringLiteral("Vostek/%1/Prototypes").arg(c.plcType)));
    }
}

// Model files are written only into the folder of a model the catalogue has.
TEST_F(ProjectFormat, ModelFilesNeedAModelOfTheCatalogue)
{
    core::settings().PlcType = QStringLiteral("NOPE"); // left by something else; the file names none
    core::project().ProjectFile = writeFile(QStringLiteral("m.lxp"), magic() + record(10, "#define EVIL\n"));
    EXPECT_THROW(ModuloFS::LoadFileLxp(), vb::Error);
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("Vostek/NOPE/DefVar.h"))));
}

// A user table saved as an Access database by an older installation: everything else loads,
// and the user is told.
TEST_F(ProjectFormat, EmbeddedAccessDatabaseIsNotImported)
{
    addUserRow(userDb(), 1, QStringLiteral("previous project"), 40001);
    QByteArray access = QByteArray("\0\x01\0\0", 4) + "Standard Jet DB" + QByteArray(300, '\0');
    scripted->answerMsgBox(dialogs::vbOK);
    load(writeFile(QStringLiteral("a.lxp"), magic() + record(7, le16(474)) + record(2, plcData("KR470A", "MODBUS-SLAVE", "", ""))
                                                 + record(0, cellData(3, 2, core::BOB)) + record(4, access) + record(5, le16(10))));
    EXPECT_EQ(core::sheet().IndiceBitMapCella_RC(3, 2), core::BOB);
    EXPECT_EQ(userRows(userDb()), QStringList());
    ASSERT_EQ(scripted->calls().size(), 1u);
    EXPECT_EQ(scripted->calls()[0].prompt, Variabili_A::LangText(903));
}

// The model files: an older panel project's type-8 record holds its messages; a project that
// carries no model files starts them from the model's templates.
TEST_F(ProjectFormat, ModelFilesGoToTheModelFolder)
{
    load(writeFile(QStringLiteral("panel.lxp"), magic() + record(2, plcData("MT560", "MODBUS-SLAVE", "", "")) + record(8, "; old messages\n")));
    EXPECT_EQ(dir.read(QStringLiteral("Vostek/MT560/messaggi.s20")), QByteArray("; old messages\n"));
    EXPECT_EQ(dir.read(QStringLiteral("Vostek/MT560/Utente.c")), dir.read(QStringLiteral("Vostek/MT560/Default")));

    load(writeFile(QStringLiteral("panel2.lxp"), magic() + record(2, plcData("MT560", "", "", "")) + record(9, "; messages\n")
                                                      + record(8, "int panel;\n") + record(10, "")));
    EXPECT_EQ(dir.read(QStringLiteral("Vostek/MT560/messaggi.s20")), QByteArray("; messages\n"));
    EXPECT_EQ(dir.read(QStringLiteral("Vostek/MT560/Utente.c")), QByteArray("int panel;\n"));
    EXPECT_EQ(dir.read(QStringLiteral("Vostek/MT560/DefVar.h")), QByteArray()) << "an empty file travels as an empty record";

    dir.write(QStringLiteral("Vostek/KR470A/Utente.c"), "previous project's code\n");
    dir.write(QStringLiteral("Vostek/KR470A/DefVar.h"), "previous project's variables\n");
    load(writeFile(QStringLiteral("plain.lxp"), magic() + record(2, plcData("KR470A", "MODBUS-SLAVE", "", ""))));
    EXPECT_EQ(dir.read(QStringLiteral("Vostek/KR470A/Utente.c")), dir.read(QStringLiteral("Vostek/KR470A/Default")));
    EXPECT_EQ(dir.read(QStringLiteral("Vostek/KR470A/DefVar.h")), dir.read(QStringLiteral("Vostek/KR470A/Prototypes")));
}

// A file without the magic goes to the older-format reader: a file that fits its layout is read
// as a ladder of the older format, any other is refused with the reason and changes nothing.
TEST_F(ProjectFormat, FilesWithoutTheMagicGoToTheOlderFormatReader)
{
    QByteArray olderFile(182 * (200 * 18 + 20), '\0');
    olderFile[182 * 20] = char(core::NA); // the cell (1, 2)
    struct Case {
        const char* what;
        QByteArray bytes;
        bool fits;
    };
    const Case cases[] = {
        {"text file", "hello, this is no ladder", false},
        {"a cut last record", QByteArray(182 * 40 + 1, '\0'), true},
        {"too short for a trailer", QByteArray(182 * 20, '\0'), true},
        {"too long", QByteArray(182 * 16500, '\0'), false},
        {"foreign cell kinds", QByteArray(182 * 40, '\x7f'), false},
        {"older ladder file", olderFile, true},
    };
    core::sheet().IndiceBitMapCella_RC(7, 3) = core::BOB;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(C_File::FitsLegacyLayout(c.bytes), c.fits);
        const QByteArray digest = sheetDigest();
        core::project().ProjectFile = writeFile(QStringLiteral("plant.lx5"), c.bytes);
        try {
            ModuloFS::LoadFileLxp();
            EXPECT_TRUE(c.fits) << "the file was taken";
        } catch (const vb::Error& e) {
            EXPECT_FALSE(c.fits) << e.description().toStdString();
            EXPECT_EQ(e.number(), ModuloFS::ErrInvalidFileFormat);
            EXPECT_TRUE(e.description().contains(QStringLiteral("plant.lx5"))) << e.description().toStdString();
            EXPECT_EQ(sheetDigest(), digest);
        }
    }
    EXPECT_EQ(core::sheet().IndiceBitMapCella_RC(1, 2), core::NA);
}

// The writer's naming rules, and a new file that is complete before it replaces the old one.
TEST_F(ProjectFormat, SaveNamesTheFileAndReplacesItOnlyWhenComplete)
{
    dir.write(QStringLiteral("plant.lx5"), "older file");
    core::project().ProjectFile = dir.file(QStringLiteral("plant.lx5"));
    ModuloFS::SaveFileLxp();
    EXPECT_EQ(core::project().ProjectFile, dir.file(QStringLiteral("plant.lxp")));
    EXPECT_EQ(dir.read(QStringLiteral("plant_old.lx5")), QByteArray("older file"));
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("plant.lx5"))));
    EXPECT_TRUE(dir.read(QStringLiteral("plant.lxp")).startsWith("VARNOX LADRIX"));

    // The "_old" name is taken: nothing is written and nothing renamed.
    dir.write(QStringLiteral("mill.lx5"), "mill");
    dir.write(QStringLiteral("mill_old.lx5"), "older mill");
    core::project().ProjectFile = dir.file(QStringLiteral("mill.lx5"));
    EXPECT_THROW(ModuloFS::SaveFileLxp(), vb::Error);
    EXPECT_EQ(core::project().ProjectFile, dir.file(QStringLiteral("mill.lx5")));
    EXPECT_EQ(dir.read(QStringLiteral("mill.lx5")), QByteArray("mill"));
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("mill.lxp"))));

    // An lx4 file stays as it is.
    dir.write(QStringLiteral("press.lx4"), "lx4");
    core::project().ProjectFile = dir.file(QStringLiteral("press.lx4"));
    ModuloFS::SaveFileLxp();
    EXPECT_EQ(dir.read(QStringLiteral("press.lx4")), QByteArray("lx4"));
    EXPECT_EQ(core::project().ProjectFile, dir.file(QStringLiteral("press.lxp")));

    // Over a longer file: nothing of it remains.
    dir.write(QStringLiteral("press.lxp"), QByteArray(100000, 'z'));
    ModuloFS::SaveFileLxp();
    const QByteArray saved = dir.read(QStringLiteral("press.lxp"));
    EXPECT_EQ(saved, ModuloFS::BuildProjectFile());
    EXPECT_EQ(splitRecords(saved).back().first, 5);

    // A failure while the file is being made leaves the previous file as it was.
    QDir(dir.file(QStringLiteral("Vostek/KR470A"))).removeRecursively();
    EXPECT_THROW(ModuloFS::SaveFileLxp(), vb::Error);
    EXPECT_EQ(dir.read(QStringLiteral("press.lxp")), saved);
}

// A file that cannot be written: the box says why (no folder of that name), and the error reaches
// the caller.
TEST_F(ProjectFormat, UnwritableFileShowsTheWriteMessage)
{
    dir.write(QStringLiteral("blocker"), "a file, not a folder");
    core::project().ProjectFile = dir.file(QStringLiteral("blocker/plant.lxp"));
    scripted->answerMsgBox(dialogs::vbOK);
    try {
        ModuloFS::SaveFileLxp();
        ADD_FAILURE() << "reported as saved";
    } catch (const vb::Error& e) {
        EXPECT_TRUE(ModuloFS::IsWriteRefused(e));
    }
    ASSERT_EQ(scripted->calls().size(), 1u);
    EXPECT_EQ(scripted->calls()[0].prompt, Variabili_A::LangText(963).arg(QDir::toNativeSeparators(dir.file(QStringLiteral("blocker")))));
    EXPECT_EQ(core::project().ProjectFile, dir.file(QStringLiteral("blocker/plant.lxp")));
}

// A project of many rows goes to the file in pieces as it is made. When a file-size limit stops
// the write after some of them went out (no full disk: the disk has room), the earlier file stays
// byte for byte, nothing is left beside it, and the user sees text 946, the file too large for
// the limit; with room, the file holds exactly what the writer makes.
TEST_F(ProjectFormat, ALargeSaveStoppedByAFileSizeLimitKeepsTheEarlierFile)
{
    core::Sheet& s = core::sheet();
    ASSERT_GE(s.SheetRows, 400);
    for (int row = 0; row < 400; ++row)
        for (int col = 0; col < core::SheetColumns; ++col)
            s.IndiceBitMapCella_RC(row, col) = core::WIRE;
    core::project().ProjectFile = dir.file(QStringLiteral("plant.lxp"));
    ModuloFS::SaveFileLxp();
    const QByteArray saved = dir.read(QStringLiteral("plant.lxp"));
    ASSERT_GT(saved.size(), 1000000);
    EXPECT_EQ(saved, ModuloFS::BuildProjectFile());

    s.IndiceBitMapCella_RC(399, 17) = core::BOB;
    const std::optional<QByteArray> outcome = testsupport::runUnderFileSizeLimit(saved.size() / 2, [&] {
        scripted->answerMsgBox(dialogs::vbOK);
        try {
            ModuloFS::SaveFileLxp();
            return QByteArray("saved");
        } catch (const vb::Error& e) {
            return QByteArray(ModuloFS::IsWriteRefused(e) ? "refused|" : "other|")
                + (scripted->calls().empty() ? QByteArray() : scripted->calls().back().prompt.toUtf8());
        }
    });
    ASSERT_TRUE(outcome.has_value());
    EXPECT_EQ(QString::fromUtf8(*outcome),
              QStringLiteral("refused|") + Variabili_A::LangText(946).arg(QDir::toNativeSeparators(dir.file(QStringLiteral("plant.lxp")))));
    EXPECT_EQ(dir.read(QStringLiteral("plant.lxp")), saved);
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("plant*")}, QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("plant.lxp")});
}

// A large save onto a disk that fills while the pieces go out: the box says the disk is full
// (text 966) although the failed write gave its room back, the earlier file stays byte for byte,
// and nothing is left beside it.
TEST_F(ProjectFormat, ALargeSaveOntoAFullDiskSaysTheDiskIsFull)
{
    const QString disk = dir.file(QStringLiteral("disk"));
    ASSERT_TRUE(QDir().mkpath(disk));
    const QString plant = disk + QStringLiteral("/plant.lxp");
    constexpr qint64 diskBytes = 1280 * 1024; // more than a megabyte free once the write failed
    core::Sheet& s = core::sheet();
    ASSERT_GE(s.SheetRows, 400);
    for (int row = 0; row < 400; ++row)
        for (int col = 0; col < core::SheetColumns; ++col)
            s.IndiceBitMapCella_RC(row, col) = core::WIRE;
    ASSERT_GT(ModuloFS::BuildProjectFile().size(), diskBytes);
    core::project().ProjectFile = plant;
    const std::optional<QByteArray> outcome = testsupport::runOnASmallDisk(disk, diskBytes, [&] {
        const QByteArray earlier = "an earlier project file";
        vb::writeFileAtomically(plant, earlier);
        scripted->answerMsgBox(dialogs::vbOK);
        QByteArray report;
        try {
            ModuloFS::SaveFileLxp();
            report = "saved";
        } catch (const vb::Error& e) {
            report = (ModuloFS::IsWriteRefused(e) ? "refused|" : "other|")
                + (scripted->calls().empty() ? QByteArray() : scripted->calls().back().prompt.toUtf8());
        }
        return report + (vb::readWholeFile(plant) == earlier ? "|kept|" : "|changed|")
            + QDir(disk).entryList(QDir::Files | QDir::Hidden).join(',').toUtf8();
    });
    ASSERT_TRUE(outcome.has_value());
    if (*outcome == testsupport::kNoSmallDisk)
        SKIP_CASE(ThisMachine) << "this machine mounts no disk for a test";
    EXPECT_EQ(QString::fromUtf8(*outcome),
              QStringLiteral("refused|") + Variabili_A::LangText(966).arg(core::ShownProjectFile(plant)) + QStringLiteral("|kept|plant.lxp"));
}

// Two screenfuls that would pass the row limit stop at it.
TEST_F(ProjectFormat, GrowthStopsAtTheRowLimit)
{
    core::sheetView().VisibleRows = 20000;
    load(writeFile(QStringLiteral("big.lxp"), magic() + record(0, cellData(800, 2, core::WIRE))));
    EXPECT_EQ(core::sheet().SheetRows, core::MaxSheetRows);
    EXPECT_EQ(core::sheet().IndiceBitMapCella_RC(800, 2), core::WIRE);
}

// A file of a few hundred bytes may place a cell near the row limit: the sheet grows to it with
// blank rows between, and the saved project opens again as it was.
TEST_F(ProjectFormat, CellFarDownOpensAndSavesBackTheSame)
{
    const QByteArray file = magic() + record(7, le16(471)) + record(0, cellData(23296, 0, core::WIRE))
                          + record(0, cellData(0, 1, core::NA, "I1"));
    load(writeFile(QStringLiteral("far.lxp"), file));
    const core::Sheet& s = core::sheet();
    ASSERT_EQ(s.SheetRows, 23297);
    EXPECT_EQ(s.IndiceBitMapCella_RC(23296, 0), core::WIRE);
    EXPECT_EQ(s.TestoFunzioneLogicaEnumero_RC(0, 1).trimmed(), QStringLiteral("I1"));
    EXPECT_EQ(s.IndiceBitMapCella_RC(12000, 5), core::BLANK);
    EXPECT_EQ(s.ValoreParametro_NRC0(0, 12000, 5), -1);

    const QByteArray saved = ModuloFS::BuildProjectFile();
    load(writeFile(QStringLiteral("again.lxp"), saved));
    EXPECT_EQ(core::sheet().SheetRows, 23297);
    EXPECT_EQ(core::sheet().IndiceBitMapCella_RC(23296, 0), core::WIRE);
    EXPECT_EQ(ModuloFS::BuildProjectFile(), saved);
}

// A panel project carries its message source before its user file.
TEST_F(ProjectFormat, PanelProjectCarriesItsMessages)
{
    selectModel(QStringLiteral("MT560"));
    dir.write(QStringLiteral("Vostek/MT560/messaggi.s20"), "; panel messages\n");
    dir.write(QStringLiteral("Vostek/MT560/Utente.c"), "int panel;\n");
    std::vector<int> types;
    std::vector<std::pair<int, QByteArray>> files;
    for (const auto& [type, data] : splitRecords(ModuloFS::BuildProjectFile())) {
        types.push_back(type);
        if (type >= 8)
            files.emplace_back(type, data);
    }
    EXPECT_EQ(types, (std::vector<int>{7, 2, 4, 6, 9, 8, 5}));
    EXPECT_EQ(files, (std::vector<std::pair<int, QByteArray>>{{9, "; panel messages\n"}, {8, "int panel;\n"}}));
}

} // namespace
