// The older ladder files: where each generation's cells land and what their trailers set, the
// row count an lx4 file's length gives, the blank-cell rule, and the files refused untouched.
#include "legacy_records.h"

#include "core/legacy_files.h"
#include "platform/vb/err.h"

#include <limits>

using namespace projecttest;

namespace {

class LegacyFiles : public ProjectFolder {
protected:
    void SetUp() override
    {
        ProjectFolder::SetUp();
        model().ProtocolSer = {QStringLiteral("P1"), QStringLiteral("P2"), QStringLiteral("P3")};
    }

    static core::ModelState& model() { return core::model(); }

    // Reads a file as the open commands do: the sheet cleared, then the reader.
    void read(const QString& name, const QByteArray& bytes, void (*reader)())
    {
        dir.write(name, bytes);
        core::project().ProjectFile = dir.file(name);
        core::InizializzaFoglioVariabili();
        ui.calls.clear();
        reader();
    }

    // Every stored field of a cell is what the contact() record holds, as the sheet stores it.
    static void expectContact(int row, int col)
    {
        SCOPED_TRACE(testing::Message() << "cell " << row << ", " << col);
        const core::Sheet& s = core::sheet();
        EXPECT_EQ(s.IndiceBitMapCella_RC(row, col), core::NA);
        EXPECT_EQ(s.TestoFunzioneLogicaEnumero_RC(row, col).str(), QStringLiteral("I9").leftJustified(16));
        EXPECT_EQ(s.IndiceTipoFunzioneLogicaCella_RC(row, col), 0);
        EXPECT_EQ(s.NumeroFunzioneLogicaCella_RC(row, col), 8);
        EXPECT_EQ(s.TestoParametriFunzioneLogica_RC(row, col).str(), QStringLiteral("K 5").leftJustified(64));
        EXPECT_EQ(s.TestoDescrizioneCella_RC(row, col).str(), QStringLiteral("start button").leftJustified(64));
        const int32_t values[] = {2, 4, -1, std::numeric_limits<int32_t>::max()};
        const int16_t ids[] = {1, 43, 145, -1};
        const int16_t subRanges[] = {1, 0, 3, 0};
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(s.ValoreParametro_NRC0(k, row, col), values[k]) << "slot " << k;
            EXPECT_EQ(s.AuxALParametro_NRC0(k, row, col), ids[k]) << "slot " << k;
            EXPECT_EQ(s.TipoParametro_NRC0(k, row, col), subRanges[k]) << "slot " << k;
        }
    }
};

// lx2 and lx3: file row r lands in sheet row r + 12 with every field; the rows above keep what
// the caller left there; lx2 takes only the model from its trailer, lx3 the first two ports too.
TEST_F(LegacyFiles, OlderGenerationsLandTwelveRowsDown)
{
    struct Case {
        const char* name;
        void (*reader)();
        int rows;
        std::array<QString, 3> protocols;
    };
    const Case cases[] = {
        {"plant.lx2", C_File::LoadFileLx2, 110, {QStringLiteral("P1"), QStringLiteral("P2"), QStringLiteral("P3")}},
        {"plant.lx3", C_File::LoadFileLx3, 200, {QStringLiteral("FREE-PORT"), QStringLiteral("MODBUS-MASTER"), QStringLiteral("P3")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        selectModel(QStringLiteral("KR470A"));
        model().ProtocolSer = {QStringLiteral("P1"), QStringLiteral("P2"), QStringLiteral("P3")};
        LegacyFile file;
        file.cell(0, 3, contact()).cell(c.rows - 1, 17, contact()).cell(5, 4, LegacyRecord{});
        file.put(trailerRecord(c.rows), legacyTrailer("  MT560 ", " FREE-PORT", "MODBUS-MASTER ", "SER3"));
        core::InizializzaFoglioVariabili();
        core::sheet().IndiceBitMapCella_RC(11, 1) = core::BOB; // the template's rows stay
        dir.write(QString::fromLatin1(c.name), file.bytes());
        core::project().ProjectFile = dir.file(QString::fromLatin1(c.name));
        c.reader();

        expectContact(12, 3);
        expectContact(c.rows - 1 + 12, 17);
        EXPECT_EQ(core::sheet().IndiceBitMapCella_RC(11, 1), core::BOB);
        EXPECT_EQ(core::sheet().IndiceBitMapCella_RC(17, 4), core::BLANK) << "a blank record stays blank";
        EXPECT_EQ(core::sheet().IndiceBitMapCella_RC(12, 4), core::BLANK) << "a record never written reads as blank";
        EXPECT_EQ(core::sheet().IndiceTipoFunzioneLogicaCella_RC(12, 4), -1);
        EXPECT_EQ(core::sheet().TestoFunzioneLogicaEnumero_RC(12, 4).str(), QString(16, QLatin1Char(' ')));
        EXPECT_EQ(core::settings().PlcType, QStringLiteral("MT560"));
        EXPECT_EQ(core::project().IdPlc, 41);
        EXPECT_EQ(model().ProtocolSer, c.protocols);
        EXPECT_EQ(core::project().BuildState, core::NotBuilt);
        EXPECT_TRUE(ui.calls.contains(QStringLiteral("redraw")));
    }
}

// The row count of an lx4 file by its length: the bands up to 2,000,000 bytes, then the file's
// own count when the length is exactly a whole file's (the sheet grows to fit), else the sheet's.
// Each file has its last row's marker, a contact in the first unread record and the trailer
// where a file of the expected row count has them; a wrong count misses or misreads them.
TEST_F(LegacyFiles, Lx4RowCountFollowsTheFileLength)
{
    struct Case {
        qsizetype length;
        int rows;
    };
    const Case cases[] = {
        {855000, 200},  {855001, 266},  {950000, 266},         {950001, 436},          {1600000, 436},
        {1600001, 606}, {2000000, 606}, {2000001, 776},        {wholeLength(700), 700}, {3000000, 776},
        {wholeLength(1000), 1000}, // above 3,000,000 bytes: a grown sheet's file
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.length << " bytes");
        ASSERT_EQ(C_File::Lx4RowCount(c.length, core::sheet().SheetRows), c.rows);
        selectModel(QStringLiteral("KR470A"));
        LegacyFile file(c.length);
        const qsizetype wholeRecords = c.length / 182;
        const int lastRow = int(std::min<qsizetype>(c.rows, wholeRecords / 18)) - 1;
        file.cell(lastRow, 1, contact());
        file.putIfFits(cellRecord(c.rows, 0), legacyCell(contact()));
        file.putIfFits(trailerRecord(c.rows), legacyTrailer("MT560"));
        const bool trailer = trailerRecord(c.rows) * 182 <= c.length;
        ASSERT_EQ(file.bytes().size(), c.length);
        read(QStringLiteral("plant.lx4"), file.bytes(), C_File::LoadFileLx4);

        EXPECT_GE(core::sheet().SheetRows, c.rows);
        expectContact(lastRow, 1);
        if (c.rows < core::sheet().SheetRows) {
            EXPECT_EQ(core::sheet().IndiceBitMapCella_RC(c.rows, 0), core::BLANK) << "the unread records are not read";
        }
        EXPECT_EQ(core::settings().PlcType, trailer ? QStringLiteral("MT560") : QStringLiteral("KR470A"));
    }
    EXPECT_EQ(core::sheet().SheetRows, 1000);
    EXPECT_TRUE(ui.calls.contains(QStringLiteral("rows+224")));
}

// A blank cell of an lx4 file keeps its code (a long comment's end) and its comment; the rest
// of the record is not taken.
TEST_F(LegacyFiles, Lx4BlankCellsKeepOnlyCodeAndComment)
{
    LegacyRecord blank = contact();
    blank.kind = core::BLANK;
    blank.code = "ment ends here..";
    blank.comment = "  a long comment about the conveyor and the safety gate, that goes on into the code fi";
    Modulo_SchedaVar::VarTable().push_back(Modulo_SchedaVar::NewVarEntry(QStringLiteral("Lamp"), QStringLiteral("Q7"), {}, 0, 111));
    read(QStringLiteral("plant.lx4"),
         LegacyFile(wholeLength(200)).cell(4, 2, blank).cell(4, 3, contact()).put(trailerRecord(200), legacyTrailer("KR470A")).bytes(),
         C_File::LoadFileLx4);

    const core::Sheet& s = core::sheet();
    EXPECT_EQ(s.IndiceBitMapCella_RC(4, 2), core::BLANK);
    EXPECT_EQ(s.TestoFunzioneLogicaEnumero_RC(4, 2).str(), QStringLiteral("ment ends here.."));
    EXPECT_EQ(s.TestoDescrizioneCella_RC(4, 2).str(), QString::fromLatin1(blank.comment.mid(2, 62)) + QStringLiteral("  "));
    EXPECT_EQ(s.IndiceTipoFunzioneLogicaCella_RC(4, 2), -1);
    EXPECT_EQ(s.NumeroFunzioneLogicaCella_RC(4, 2), 0);
    EXPECT_EQ(s.TestoParametriFunzioneLogica_RC(4, 2).str(), QString(64, QLatin1Char(' ')));
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(s.ValoreParametro_NRC0(k, 4, 2), -1) << "slot " << k;
        EXPECT_EQ(s.AuxALParametro_NRC0(k, 4, 2), -1) << "slot " << k;
        EXPECT_EQ(s.TipoParametro_NRC0(k, 4, 2), 0) << "slot " << k;
    }
    expectContact(4, 3);
    EXPECT_EQ(Modulo_SchedaVar::VarTable().size(), 1u) << "the variable table starts again";
    EXPECT_TRUE(ui.calls.contains(QStringLiteral("unloadVariables")));
    EXPECT_EQ(ui.caption, core::model().PlcDescription + QStringLiteral(" - ") + dir.file(QStringLiteral("plant.lx4")));
}

// A blank cell whose comment is all blanks but whose code field holds the end of a comment shows
// that end on the page; saving the project keeps it.
TEST_F(LegacyFiles, CommentEndUnderABlankCommentSurvivesTheSave)
{
    LegacyRecord blank;
    blank.code = "only the end";
    read(QStringLiteral("plant.lx4"),
         LegacyFile(wholeLength(200)).cell(2, 6, blank).put(trailerRecord(200), legacyTrailer("KR470A")).bytes(),
         C_File::LoadFileLx4);
    ASSERT_EQ(core::sheet().TestoFunzioneLogicaEnumero_RC(2, 6).str(), QStringLiteral("only the end").leftJustified(16));

    core::project().ProjectFile = dir.file(QStringLiteral("plant.lxp"));
    ModuloFS::SaveFileLxp();
    load(dir.file(QStringLiteral("plant.lxp")));
    EXPECT_EQ(core::sheet().IndiceBitMapCella_RC(2, 6), core::BLANK);
    EXPECT_EQ(core::sheet().TestoFunzioneLogicaEnumero_RC(2, 6).str(), QStringLiteral("only the end").leftJustified(16));
}

// The lx4 trailer's texts lose their outer blanks; a third port's protocol of more than 30
// characters becomes MODBUS-SLAVE.
TEST_F(LegacyFiles, Lx4TrailerSetsModelAndThreePorts)
{
    const QByteArray thirty(30, 'T');
    struct Case {
        QByteArray ser3;
        QString expected;
    };
    const Case cases[] = {
        {thirty, QString::fromLatin1(thirty)},
        {" " + thirty + " ", QString::fromLatin1(thirty)},
        {thirty + "U", QStringLiteral("MODBUS-SLAVE")},
        {"  FREE-PORT", QStringLiteral("FREE-PORT")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ser3.toStdString());
        read(QStringLiteral("plant.lx4"),
             LegacyFile(wholeLength(200)).put(trailerRecord(200), legacyTrailer("KR480x1", " MODBUS-MASTER", "FREE-PORT  ", c.ser3)).bytes(),
             C_File::LoadFileLx4);
        EXPECT_EQ(core::settings().PlcType, QStringLiteral("KR480x1"));
        EXPECT_EQ(model().ProtocolSer,
                  (std::array<QString, 3>{QStringLiteral("MODBUS-MASTER"), QStringLiteral("FREE-PORT"), c.expected}));
    }
}

// A model the catalogue lacks leaves its first model selected.
TEST_F(LegacyFiles, UnknownModelSelectsTheFirstCatalogueModel)
{
    selectModel(QStringLiteral("MT560"));
    read(QStringLiteral("plant.lx4"), LegacyFile(wholeLength(200)).put(trailerRecord(200), legacyTrailer("KR999")).bytes(),
         C_File::LoadFileLx4);
    EXPECT_EQ(core::settings().PlcType, QStringLiteral("KR470A"));
    EXPECT_EQ(core::project().IdPlc, 2);
}

// A file the readers refuse changes nothing: error 321 with the reason, the sheet, the model,
// the ports and the variable table as they were, no window asked to redraw.
TEST_F(LegacyFiles, RefusedFilesChangeNothing)
{
    struct Case {
        const char* name;
        void (*reader)();
        QByteArray bytes;
        const char* reason;
    };
    const Case cases[] = {
        {"empty.lx4", C_File::LoadFileLx4, QByteArray(), "empty"},
        {"text.lx4", C_File::LoadFileLx4, "hello, this is no ladder", "no whole record"},
        {"long.lx4", C_File::LoadFileLx4, QByteArray(3000001, '\0'), "no row count"},
        {"kind.lx4", C_File::LoadFileLx4, LegacyFile(wholeLength(200)).cell(0, 1, contact()).cell(2, 3, ofKind(24)).bytes(),
         "record 40 holds the cell kind 24"},
        {"negative.lx4", C_File::LoadFileLx4, LegacyFile(wholeLength(200)).cell(0, 0, ofKind(-3)).bytes(), "record 1 holds the cell kind -3"},
        {"parameter.lx4", C_File::LoadFileLx4, LegacyFile(wholeLength(200)).cell(1, 0, withUnknownParameter(1, 77)).bytes(),
         "record 19 has the parameter identifier 77"},
        {"short.lx2", C_File::LoadFileLx2, LegacyFile(110 * 18 * 182 - 1).cell(0, 1, contact()).bytes(), "fewer than the 1980 cell records"},
        {"short.lx3", C_File::LoadFileLx3, LegacyFile(wholeLength(110)).cell(0, 1, contact()).bytes(), "fewer than the 3600 cell records"},
        {"kind.lx3", C_File::LoadFileLx3, LegacyFile(200 * 18 * 182).cell(199, 17, ofKind(24)).bytes(), "record 3600 holds the cell kind 24"},
    };
    core::sheet().IndiceBitMapCella_RC(7, 3) = core::BOB;
    core::settings().PlcType = QStringLiteral("KR470A");
    Modulo_SchedaVar::VarTable().push_back(Modulo_SchedaVar::NewVarEntry(QStringLiteral("Lamp"), QStringLiteral("Q7"), {}, 0, 111));
    const QByteArray digest = sheetDigest();
    const std::vector<VarTableEntry> table = Modulo_SchedaVar::VarTable();
    const std::array<QString, 3> protocols = model().ProtocolSer;
    core::project().BuildState = core::Built;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dir.write(QString::fromLatin1(c.name), c.bytes);
        core::project().ProjectFile = dir.file(QString::fromLatin1(c.name));
        ui.calls.clear();
        try {
            c.reader();
            ADD_FAILURE() << "the file was taken";
        } catch (const vb::Error& e) {
            EXPECT_EQ(e.number(), ModuloFS::ErrInvalidFileFormat);
            EXPECT_TRUE(e.description().contains(QLatin1String(c.reason))) << e.description().toStdString();
            EXPECT_TRUE(e.description().contains(QLatin1String(c.name))) << e.description().toStdString();
        }
        EXPECT_EQ(sheetDigest(), digest);
        EXPECT_EQ(Modulo_SchedaVar::VarTable(), table);
        EXPECT_EQ(model().ProtocolSer, protocols);
        EXPECT_EQ(core::settings().PlcType, QStringLiteral("KR470A"));
        EXPECT_EQ(core::project().BuildState, core::Built);
        EXPECT_EQ(ui.calls, QStringList());
    }

    core::project().ProjectFile = dir.file(QStringLiteral("missing.lx4"));
    try {
        C_File::LoadFileLx4();
        ADD_FAILURE() << "a missing file was taken";
    } catch (const vb::Error& e) {
        EXPECT_EQ(e.number(), vb::ErrFileNotFound);
    }
    EXPECT_EQ(sheetDigest(), digest);
}

// Whole records only: a cut last record is not read, and a trailer is read only when whole.
TEST_F(LegacyFiles, PartialRecordsAreNotRead)
{
    LegacyFile file(wholeLength(200));
    file.cell(3, 5, contact()).put(trailerRecord(200), legacyTrailer("MT560"));
    file.resize(wholeLength(200) - 1);
    read(QStringLiteral("plant.lx4"), file.bytes(), C_File::LoadFileLx4);
    expectContact(3, 5);
    EXPECT_EQ(core::settings().PlcType, QStringLiteral("KR470A"));

    // A file ending inside a cell record: the cells before it are read.
    LegacyFile cut;
    cut.cell(0, 0, contact()).cell(0, 1, contact());
    cut.resize(182 + 100);
    read(QStringLiteral("cut.lx4"), cut.bytes(), C_File::LoadFileLx4);
    expectContact(0, 0);
    EXPECT_EQ(core::sheet().IndiceBitMapCella_RC(0, 1), core::BLANK);
}

} // namespace
