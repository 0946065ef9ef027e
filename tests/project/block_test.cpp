// Block files: what a block copy writes, what an insertion takes and where it stops, the files
// an insertion refuses, failed writes, and the import and export commands.
#include "legacy_records.h"

#include "core/block_files.h"
#include "core/texts.h"
#include "platform/vb/err.h"
#include "tests/support/sheetgrid.h"

using namespace projecttest;
using testsupport::putCell;
using testsupport::putComment;
using testsupport::putParam;
using testsupport::putRow;

namespace {

const QString kWires = QStringLiteral("VCC WIRE WIRE WIRE WIRE WIRE WIRE WIRE WIRE WIRE WIRE WIRE WIRE WIRE WIRE WIRE WIRE BOB:Q1");

LegacyRecord wire()
{
    LegacyRecord w;
    w.kind = core::WIRE;
    return w;
}

// A block file of n wire records.
QByteArray wires(int n)
{
    LegacyFile file;
    for (int i = 1; i <= n; ++i)
        file.put(i, legacyCell(wire()));
    return file.bytes();
}

class BlockFiles : public ProjectFolder {
protected:
    void SetUp() override
    {
        ProjectFolder::SetUp();
        core::project().PlcChosen = true;
    }

    QString scratch() const { return dir.file(QStringLiteral("copy.lxl")); }
    QString block(const QString& name, const QByteArray& bytes)
    {
        dir.write(name, bytes);
        return dir.file(name);
    }
    static QString text(int n) { return Variabili_A::LangText(n); }
};

// A block copy writes every cell of its rows, 18 records a row; inserting it elsewhere gives the
// same cells back, comments without their outer blanks.
TEST_F(BlockFiles, ExportAndInsertionRoundTrip)
{
    putRow(10, QStringLiteral("VCC NA:I1 WIRE NC:I2 WIRE IFF:IF _ _ _ _ _ _ _ _ _ _ _ BOB:Q3"));
    putParam(10, 5, 0, 1, 1, 250);
    putParam(10, 5, 1, 103, 2, -1);
    putParam(10, 5, 2, 1, 0, -4000);
    core::sheet().TestoParametriFunzioneLogica_RC(10, 5) = QStringLiteral("VW250 > K-4000");
    putComment(10, 1, QStringLiteral("start button"));
    putComment(11, 3, QStringLiteral("   pump running  "));
    putRow(12, kWires);
    C_File::SaveBlockLxl(C_File::ScratchBlockFile(), 10, 12);
    EXPECT_EQ(dir.read(QStringLiteral("copy.lxl")).size(), 3 * 18 * 182);

    C_File::InsertBlockLxl(C_File::ScratchBlockFile(), 40);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 18; ++c) {
            if (r == 1 && c == 3)
                continue;
            EXPECT_EQ(cellText(40 + r, c), cellText(10 + r, c)) << "row " << r << ", column " << c;
        }
    EXPECT_EQ(core::sheet().TestoDescrizioneCella_RC(41, 3).str(), QStringLiteral("pump running").leftJustified(64));
    EXPECT_EQ(ui.status, text(788));
    EXPECT_EQ(scripted->beeps(), 0);
    EXPECT_EQ(core::project().BuildState, core::NotBuilt);
    EXPECT_TRUE(core::project().SheetModified) << "the inserted rows are unsaved work";
    EXPECT_TRUE(ui.calls.contains(QStringLiteral("redraw")));
    EXPECT_TRUE(ui.calls.contains(QStringLiteral("tree")));
    EXPECT_TRUE(core::variableWindow().VariabileModificata);
}

// The first separator cell ends a block: a block may end inside a row, and the insertion takes
// the cells the file holds.
TEST_F(BlockFiles, SeparatorEndsTheBlock)
{
    struct Case {
        const char* what;
        void (*separate)();
        int records;
    };
    const Case cases[] = {
        {"separator row inside the block", [] { testsupport::putSeparator(7, QStringLiteral("Area 2")); }, 36},
        {"separator as the first row", [] { testsupport::putSeparator(5, QStringLiteral("Area 1")); }, 0},
        {"separator cell inside a row", [] { core::sheet().IndiceBitMapCella_RC(6, 4) = core::SEPA; }, 22},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        core::InizializzaFoglioVariabili();
        for (int r = 5; r <= 8; ++r)
            putRow(r, kWires);
        c.separate();
        C_File::SaveBlockLxl(C_File::ScratchBlockFile(), 5, 8);
        EXPECT_EQ(dir.read(QStringLiteral("copy.lxl")).size(), c.records * 182);

        C_File::InsertBlockLxl(C_File::ScratchBlockFile(), 100);
        for (int i = 0; i < 4 * 18; ++i) {
            const int row = 100 + i / 18, col = i % 18;
            EXPECT_EQ(core::sheet().IndiceBitMapCella_RC(row, col) != core::BLANK, i < c.records) << "cell " << i;
        }
        EXPECT_EQ(ui.status, text(788));
    }
}

// The insertion stops at the first target cell that holds an element or a comment; the cells
// stored before it stay, and the project is modified once a cell was stored.
TEST_F(BlockFiles, InsertionStopsAtTheFirstTargetThatIsNotEmpty)
{
    constexpr int start = 30;
    struct Case {
        const char* what;
        QByteArray file;
        void (*prepare)();
        int stored;
        int text;
    };
    const Case cases[] = {
        {"an empty area", wires(36), [] {}, 36, 788},
        {"an element in the second row's third cell", wires(36), [] { putCell(start + 1, 2, QStringLiteral("NA:I4")); }, 20, 789},
        {"a comment on a blank target", wires(36), [] { putComment(start + 1, 5, QStringLiteral("note")); }, 23, 789},
        {"a comment of blanks only", wires(36), [] { putComment(start + 1, 5, QStringLiteral("     ")); }, 36, 788},
        {"a comment on the first target", wires(36), [] { putComment(start, 0, QStringLiteral("rung 1")); }, 0, 789},
        {"an empty file", QByteArray(), [] {}, 0, 788},
        {"a file shorter than one record", QByteArray(100, '\0'), [] {}, 0, 788},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        core::InizializzaFoglioVariabili();
        c.prepare();
        core::project().BuildState = core::Built;
        core::project().SheetModified = false;
        const int beeps = scripted->beeps();
        const QString firstUntaken = cellText(start + c.stored / 18, c.stored % 18);
        ui.calls.clear();
        C_File::InsertBlockLxl(block(QStringLiteral("lib.lxl"), c.file), start);

        for (int i = 0; i < c.stored; ++i)
            EXPECT_EQ(core::sheet().IndiceBitMapCella_RC(start + i / 18, i % 18), core::WIRE) << "cell " << i;
        EXPECT_EQ(cellText(start + c.stored / 18, c.stored % 18), firstUntaken);
        for (int i = c.stored + 1; i < 36; ++i)
            EXPECT_EQ(core::sheet().IndiceBitMapCella_RC(start + i / 18, i % 18) == core::WIRE, false) << "cell " << i;
        EXPECT_EQ(ui.status, text(c.text));
        EXPECT_EQ(scripted->beeps() - beeps, c.text == 789 ? 1 : 0);
        EXPECT_EQ(core::project().BuildState, core::NotBuilt);
        EXPECT_EQ(core::project().SheetModified, c.stored > 0);
        EXPECT_TRUE(ui.calls.contains(QStringLiteral("redraw")));
        EXPECT_TRUE(ui.calls.contains(QStringLiteral("tree")));
    }
}

// A block longer than the rows left keeps the rows that fit; the sheet does not grow.
TEST_F(BlockFiles, BlockLongerThanTheSheetKeepsTheRowsThatFit)
{
    const int rows = core::sheet().SheetRows;
    C_File::InsertBlockLxl(block(QStringLiteral("lib.lxl"), wires(3 * 18)), rows - 2);
    EXPECT_EQ(core::sheet().SheetRows, rows);
    EXPECT_EQ(core::sheet().IndiceBitMapCella_RC(rows - 2, 0), core::WIRE);
    EXPECT_EQ(core::sheet().IndiceBitMapCella_RC(rows - 1, 17), core::WIRE);
    EXPECT_EQ(ui.status, text(788));
    EXPECT_EQ(scripted->beeps(), 0);
}

// Values travel as 32-bit floats: one that a float cannot hold comes back as the nearest one
// (a tie to the even one), and the values at the ends of the range stay within it.
TEST_F(BlockFiles, ValuesComeBackAsTheNearestFloat)
{
    struct Case {
        int32_t value;
        int32_t back;
    };
    const Case cases[] = {
        {16777217, 16777216}, {16777219, 16777220}, {-1, -1}, {123456, 123456},
        {2147483647, 2147483647}, {-2147483647 - 1, -2147483647 - 1},
    };
    for (int i = 0; i < int(std::size(cases)); ++i) {
        putCell(20, i, QStringLiteral("IFF:IF"));
        putParam(20, i, 0, 1, 1, cases[i].value);
    }
    C_File::SaveBlockLxl(C_File::ScratchBlockFile(), 20, 20);
    EXPECT_EQ(dir.read(QStringLiteral("copy.lxl")).mid(150, 4), f32(16777216.0f));
    C_File::InsertBlockLxl(C_File::ScratchBlockFile(), 50);
    for (int i = 0; i < int(std::size(cases)); ++i)
        EXPECT_EQ(core::sheet().ValoreParametro_NRC0(0, 50, i), cases[i].back) << cases[i].value;
}

// A file holding a record that no sheet cell can take is no block file (or a damaged one): it
// is checked before the first cell is stored, and nothing is inserted.
TEST_F(BlockFiles, FileWithARecordNoCellTakesInsertsNothing)
{
    struct Case {
        const char* what;
        qsizetype record;
        LegacyRecord bad;
    };
    const Case cases[] = {
        {"a cell kind above 23", 20, ofKind(30)},
        {"a negative cell kind", 1, ofKind(-1)},
        {"an unknown parameter identifier", 5, withUnknownParameter(0, 99)},
    };
    core::project().BuildState = core::Built;
    const QByteArray digest = sheetDigest();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LegacyFile file;
        file.put(36, legacyCell(wire()));
        for (int i = 1; i < 36; ++i)
            file.put(i, legacyCell(wire()));
        file.put(c.record, legacyCell(c.bad));
        const int beeps = scripted->beeps();
        ui.calls.clear();
        C_File::InsertBlockLxl(block(QStringLiteral("damaged.lxl"), file.bytes()), 30);

        EXPECT_EQ(sheetDigest(), digest);
        EXPECT_EQ(ui.status, text(974) + QStringLiteral(" (record %1)").arg(c.record));
        EXPECT_EQ(scripted->beeps() - beeps, 1);
        EXPECT_EQ(core::project().BuildState, core::Built);
        EXPECT_FALSE(core::project().SheetModified);
        EXPECT_FALSE(ui.calls.contains(QStringLiteral("redraw")));
    }
}

// A block that cannot be written leaves the earlier file whole; a name of another kind never
// loses its own file; a failed copy leaves the target as it was.
TEST_F(BlockFiles, FailedWritesLeaveTheEarlierFiles)
{
    dir.write(QStringLiteral("copy.lxl"), "earlier block");
    const int rows = core::sheet().SheetRows;
    putRow(rows - 1, kWires);
    EXPECT_THROW(C_File::SaveBlockLxl(C_File::ScratchBlockFile(), rows - 1, rows + 1), vb::Error);
    EXPECT_EQ(dir.read(QStringLiteral("copy.lxl")), QByteArray("earlier block"));

    dir.write(QStringLiteral("plant.lxp"), "a project");
    C_File::SaveBlockLxl(dir.file(QStringLiteral("plant.lxp")), rows - 1, rows - 1);
    EXPECT_EQ(dir.read(QStringLiteral("plant.lxp")), QByteArray("a project"));
    EXPECT_EQ(dir.read(QStringLiteral("plant.lxl")).size(), 18 * 182);

    dir.write(QStringLiteral("lib.lxl"), "earlier library");
    QFile::remove(scratch());
    EXPECT_THROW(C_File::CopyBlockFile(dir.file(QStringLiteral("lib.lxl"))), vb::Error);
    EXPECT_EQ(dir.read(QStringLiteral("lib.lxl")), QByteArray("earlier library"));
}

// Import: the chosen file arms the sheet, whose next press inserts it; a cancelled dialog beeps.
TEST_F(BlockFiles, ImportArmsTheSheetForItsNextPress)
{
    const QString path = block(QStringLiteral("lib.lxl"), wires(18));
    scripted->answerFile(path);
    BlockCommands::menuimporta_Click();
    EXPECT_EQ(scripted->lastFileRequest().filter, QStringLiteral("File Ladder PLC (*.Lxl)|*.lxl"));
    EXPECT_EQ(scripted->lastFileRequest().flags, 4100);
    EXPECT_EQ(scripted->lastFileRequest().fileName, QString());
    EXPECT_TRUE(core::sheetView().InsertFilePending);
    EXPECT_EQ(core::sheetView().InsertFileName, path);
    EXPECT_TRUE(ui.calls.contains(QStringLiteral("queryPointer")));
    EXPECT_EQ(ui.status, QStringLiteral("Blocco disponibile, Posiziona cursore su riga di inizio"));
    EXPECT_EQ(scripted->beeps(), 0);

    core::sheetView().InsertFilePending = false;
    ui.calls.clear();
    scripted->answerFile(std::nullopt);
    BlockCommands::menuimporta_Click();
    EXPECT_FALSE(core::sheetView().InsertFilePending);
    EXPECT_EQ(ui.calls, QStringList());
    EXPECT_EQ(scripted->beeps(), 1);
    EXPECT_EQ(scripted->unexpected().size(), 0u);
}

// Export: one block copy or cut allows one export of the scratch file, to the name as chosen.
TEST_F(BlockFiles, ExportCopiesTheScratchFileOncePerBlock)
{
    putRow(3, kWires);
    C_File::SaveBlockLxl(C_File::ScratchBlockFile(), 3, 3);
    core::sheetView().BlockClipValid = true;

    scripted->answerFile(std::nullopt);
    BlockCommands::MenuSalvaLib_Click();
    EXPECT_EQ(scripted->beeps(), 1);
    EXPECT_TRUE(core::sheetView().BlockClipValid) << "a cancelled export keeps the block";

    scripted->answerFile(dir.file(QStringLiteral("missing/lib.lxl")));
    scripted->answerMsgBox(dialogs::vbOK);
    BlockCommands::MenuSalvaLib_Click();
    EXPECT_EQ(scripted->beeps(), 2);
    EXPECT_TRUE(scripted->calls().back().prompt.startsWith(text(973) + QStringLiteral("\r\n")));
    EXPECT_TRUE(core::sheetView().BlockClipValid) << "nothing was exported";

    scripted->answerFile(dir.file(QStringLiteral("mylib")));
    BlockCommands::MenuSalvaLib_Click();
    EXPECT_EQ(scripted->lastFileRequest().filter, QStringLiteral("File Libreria PLC (*.Lxl)|*.lxl"));
    EXPECT_EQ(scripted->lastFileRequest().flags, 4100);
    EXPECT_EQ(scripted->lastFileRequest().fileName, QString());
    EXPECT_EQ(dir.read(QStringLiteral("mylib")), dir.read(QStringLiteral("copy.lxl"))) << "no extension is added";
    EXPECT_EQ(dir.read(QStringLiteral("mylib")).size(), 18 * 182);
    EXPECT_FALSE(core::sheetView().BlockClipValid);
    EXPECT_EQ(ui.status, QStringLiteral("Fine Esportazione"));

    scripted->answerMsgBox(dialogs::vbOK);
    BlockCommands::MenuSalvaLib_Click();
    EXPECT_EQ(scripted->calls().back().prompt, QStringLiteral("Impossibile Esportare, blocco codice non disponibile"));
    EXPECT_EQ(scripted->calls().back().buttons, dialogs::vbOKOnly);
    EXPECT_EQ(scripted->unexpected().size(), 0u);
    EXPECT_EQ(scripted->pendingAnswers(), 0);
}

// Without a controller model both commands start a new project; cancelled, they do nothing.
TEST_F(BlockFiles, CommandsWithoutAModelStartANewProjectFirst)
{
    core::project().PlcChosen = false;
    core::sheetView().BlockClipValid = true;
    forms::setModalHookForTests([](QWidget& d) { static_cast<FormNuovoPlc&>(d).close(); });
    BlockCommands::menuimporta_Click();
    BlockCommands::MenuSalvaLib_Click();
    EXPECT_EQ(ui.calls.count(QStringLiteral("new")), 2);
    EXPECT_FALSE(core::sheetView().InsertFilePending);
    EXPECT_TRUE(core::sheetView().BlockClipValid);
    for (const auto& call : scripted->calls())
        EXPECT_NE(call.kind, QStringLiteral("ShowOpen"));
    EXPECT_EQ(scripted->unexpected().size(), 0u);
}

} // namespace
