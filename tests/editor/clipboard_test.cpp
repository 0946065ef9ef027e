// The cell and block clipboards, the press that completes a block or inserts a block file, and
// the rung moves F7 and F8, driven through the key dispatch and the mouse handlers over a real
// undo ring, checked on the sheet arrays, the scratch block file and what the user is told.
#include "tests/editor/editortest.h"

#include "core/block_files.h"
#include "editor/cell_record.h"
#include "editor/clipboards.h"
#include "editor/dragdrop.h"
#include "editor/mouse_edit.h"
#include "editor/rowshift.h"
#include "editor/sheet_input.h"
#include "tests/editor/longsheet.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/sheetgrid.h"

#include <QDir>
#include <QFileInfo>

namespace editortest {
namespace {

using editor::CellRecord;
using testsupport::putCell;
using testsupport::putComment;
using testsupport::putParam;
using testsupport::putRow;
using testsupport::putSeparator;
using testsupport::rowWords;

// The sheet window with the real clipboards, row moves, mouse units and undo ring.
class ClipWindow : public FakeWindow {
public:
    explicit ClipWindow(Log& log)
        : FakeWindow(log)
    {
    }
    // Runs the fake window's own handling first, then keeps a StillPage copy of the same rows,
    // columns and start row in the undo ring, which UnFa later restores; the logged "snapshot"
    // lines the tests match come from this path.
    void GetStillPage(int16_t rows, int16_t columns, int32_t from) override
    {
        FakeWindow::GetStillPage(rows, columns, from);
        ring.keep(editor::StillPage::copy(rows, columns, from));
    }
    // Each override hands the call to the real editor part, mostly passing the window itself, so
    // the key dispatch and the mouse handlers drive the real clipboards, row moves and undo ring.
    void keepStillPage(editor::StillPage&& page) override { ring.keep(std::move(page)); }
    void UnFa() override { ring.UnFa(*this); }
    void F9Taglia() override { clip.F9Taglia(*this); }
    void F10Copia() override { clip.F10Copia(*this); }
    void F11Incolla() override { clip.F11Incolla(*this); }
    void CopiaBlocco(int32_t first, int32_t last) override { clip.CopiaBlocco(first, last); }
    void CancellaBlocco(int32_t first, int32_t last) override { clip.CancellaBlocco(*this, first, last); }
    void InsertButton() override { editor::InsertButton(*this); }
    void DeleteButton() override { editor::DeleteButton(*this); }
    // Presses and releases go to the mouse unit, which shares the drag state; a press completes a
    // waiting block or inserts an armed block file.
    void Casella_MouseDown(int16_t index, int16_t button, int16_t shift, float x, float y) override
    {
        mouse.Casella_MouseDown(*this, index, button, shift, x, y);
    }
    void Casella_MouseUp(int16_t index, int16_t button, int16_t shift, float x, float y) override
    {
        mouse.Casella_MouseUp(*this, index, button, shift, x, y);
    }

    // Holds the snapshots taken before edits; EmptyBuffer tells the tests whether an action can be
    // undone.
    editor::UndoRing ring;
    editor::Clipboards clip;
    editor::DragDrop drag;
    // mouse is built on drag, so drag must be declared before it, because members are initialised
    // in declaration order.
    editor::MouseEditing mouse{drag};
};

// The block-file insertion reports to the main window through the project's window link.
class InsertUi : public RowsAdded {
public:
    // Every report is pushed onto the shared log, so a test can check the status text, redraws and
    // tree rebuilds in the order they came.
    InsertUi(FakeWindow& window, Log& log)
        : RowsAdded(window)
        , log_(log)
    {
    }
    // The "status " prefix is what Clipboard::text builds, so logged(text(n)) matches a status set
    // through this link.
    void setStatusText(const QString& text) override { log_.push_back("status " + str(text)); }
    void redrawPage() override { log_.push_back("WritePage"); }
    void rebuildProjectTree() override { log_.push_back("tree"); }

private:
    Log& log_;
};

// A cell with every array and slot written, told apart by seed.
void fullCell(int row, int col, int seed, core::CellKind kind = core::NA)
{
    // Each field gets a value derived from seed, so two cells with different seeds never compare
    // equal and a misplaced cell shows up in a CellRecord comparison.
    core::Sheet& s = core::sheet();
    s.IndiceBitMapCella_RC(row, col) = kind;
    s.TestoFunzioneLogicaEnumero_RC(row, col) = QStringLiteral("I%1").arg(seed);
    // seed % 7 keeps the type index within 0 to 6 whatever the seed.
    s.IndiceTipoFunzioneLogicaCella_RC(row, col) = int16_t(seed % 7);
    s.NumeroFunzioneLogicaCella_RC(row, col) = int16_t(seed);
    s.TestoDescrizioneCella_RC(row, col) = QStringLiteral("comment %1").arg(seed);
    s.TestoParametriFunzioneLogica_RC(row, col) = QStringLiteral("K%1 V%2").arg(seed).arg(seed + 1);
    s.TestoNomeFunzione_RC(row, col) = QStringLiteral("name%1").arg(seed);
    for (int k = 0; k < core::ParamSlots; ++k) {
        // Slot k of seed 4 gets 100+k, k+1 and 4000+k, so every slot of every cell differs.
        putParam(row, col, k, int16_t(100 + k), int16_t(k + 1), 1000 * seed + k);
        s.TestoNomeParametro_NRC(k, row, col) = QStringLiteral("p%1.%2").arg(seed).arg(k);
    }
    s.NumeroNodo(row, col) = int16_t(50 + seed);
}

// A rung row: the rail, full contacts on 1 and 3, wires, a full coil on 17, node numbers.
void fullRung(int row, int seed)
{
    // Full cells then overwrite columns 1, 3 and 17 of this row picture.
    putRow(row, QStringLiteral("VCC _ WIRE _ WIRE WIRE WIRE WIRE WIRE WIRE WIRE WIRE WIRE WIRE WIRE WIRE WIRE"));
    fullCell(row, 1, seed * 10 + 1);
    fullCell(row, 3, seed * 10 + 3, core::NC);
    fullCell(row, 17, seed * 10 + 7, core::BOB);
    // Only even columns get these node numbers; odd columns 1, 3 and 17 keep 50+seed from
    // fullCell. Seed 12 gives column 4 the node 1204.
    for (int c = 0; c < core::SheetColumns; c += 2)
        core::sheet().NumeroNodo(row, c) = int16_t(seed * 100 + c);
}

// Reads every column of the row, so two rows compare equal only when every cell matches.
std::vector<CellRecord> rowRecords(int row)
{
    std::vector<CellRecord> cells;
    for (int c = 0; c < core::SheetColumns; ++c)
        cells.push_back(CellRecord::read(row, c));
    return cells;
}

std::vector<std::vector<CellRecord>> rowsRecords(int first, int count)
{
    std::vector<std::vector<CellRecord>> rows;
    for (int r = first; r < first + count; ++r)
        rows.push_back(rowRecords(r));
    return rows;
}

// A row counts as empty exactly when the editor's own free-row check says so.
bool rowEmpty(int row)
{
    return editor::VerificaSeUltimaRigaLibera(row);
}

class Clipboard : public SheetUnits {
protected:
    void SetUp() override
    {
        SheetUnits::SetUp();
        // Copies the base fixture's page limit, which cursorOn uses to clamp the page start.
        w.max = window.max;
        // Routes the project's window link to InsertUi, so status texts, redraws and tree rebuilds
        // land in the log.
        core::setProjectUi(&ui);
        core::project().PlcChosen = true;
        core::project().SheetModified = false;
        // BuildState starts at 2 and SheetModified at false, so any edit that resets them is
        // visible.
        core::project().BuildState = 2;
    }

    // The cursor on a sheet row and column; the page starts two rows above when it can.
    void cursorOn(int32_t row, int16_t col)
    {
        // Row 798 with max 789 gives first 789; row 1 gives 0, because the start cannot go above
        // row 0.
        w.first = std::clamp(row - 2, 0, w.max);
        core::SheetView& v = core::sheetView();
        v.CurPageRow = int16_t(row - w.first);
        v.CurCol = col;
        v.CurRow = row;
        // Each page row holds 18 cells: row 10 on a page starting at 8, column 3, gives index
        // 2*18+3 = 39.
        v.CurCellIndex = int16_t(v.CurPageRow * 18 + col);
        v.HighlightedCellIndex = v.CurCellIndex;
        v.SelRow = row;
    }
    void key(int16_t code)
    {
        // Form_KeyDown takes the key code by reference, so a local copy is passed.
        int16_t k = code;
        editor::Form_KeyDown(w, k, 0);
    }
    // A left press and release on column 0 of a row of the visible page.
    void clickRow(int32_t row, int16_t button = 1)
    {
        // The click can only land on a row of the visible page; otherwise the test stops here.
        ASSERT_GE(row, w.first);
        ASSERT_LT(row, w.first + core::sheetView().VisibleRows);
        // Column 0 of the row on the page; the press and release fall in the cell's middle.
        const int16_t index = int16_t((row - w.first) * 18);
        w.Casella_MouseDown(index, button, 0, kCellTwips / 2, kCellTwips / 2);
        w.Casella_MouseUp(index, button, 0, kCellTwips / 2, kCellTwips / 2);
    }
    // Block copy (F10) or cut (F9) of rows first to last with the cursor and a click.
    void takeBlock(int16_t keyCode, int32_t first, int32_t last)
    {
        // The key on the first row arms the block, and the click on the last row completes it.
        cursorOn(first, 0);
        key(keyCode);
        clickRow(last);
    }
    void pasteAt(int32_t row, int16_t col = 0)
    {
        cursorOn(row, col);
        key(editor::vbKeyF11);
    }
    bool logged(const std::string& line) const { return std::find(log.begin(), log.end(), line) != log.end(); }
    static std::string text(int n) { return "status " + str(Variabili_A::LangText(int16_t(n))); }
    // The block clipboard's scratch file in the test root, whose size the tests check.
    QString scratch() const { return QDir(root.path()).filePath(QStringLiteral("copy.lxl")); }

    // w is declared before ui because ui takes w in its constructor.
    ClipWindow w{log};
    InsertUi ui{w, log};
    // Captures message box prompts, beeps and scripted file answers for the whole test.
    dialogs::ScopedScriptedDialogs scripted;
};

// ---------------------------------------------------------------------------------------------
// The cell clipboard

struct CellCase {
    const char* name;
    int16_t keyCode;    // F9 or F10 on the source
    bool sourceIsSeparator;
    int16_t targetCol;  // on row 20
    // Separator targets get a separator on row 20; occupied ones a full contact at the target
    // column.
    const char* target; // "empty", "occupied", "separator"
    bool pasted;
    // The LangText index whose status line must follow the key on the source cell.
    int16_t statusText;
};

// Lets gtest print each case by its name.
void PrintTo(const CellCase& c, std::ostream* os)
{
    *os << c.name;
}

class CellClipboard : public Clipboard, public ::testing::WithParamInterface<CellCase> {};

TEST_P(CellClipboard, TakesTheCellAndPastesItWholeOnOddCellsAgainAndAgain)
{
    const CellCase& c = GetParam();
    // A separator on row 10 takes column 3 too, so the source record is read from (10, 3) in both
    // cases.
    if (c.sourceIsSeparator)
        putSeparator(10, QStringLiteral("(Main)"));
    else
        fullCell(10, 3, 4);
    if (QLatin1String(c.target) == QLatin1String("occupied"))
        fullCell(20, c.targetCol, 9, core::NC);
    if (QLatin1String(c.target) == QLatin1String("separator"))
        putSeparator(20, QStringLiteral("Sub"));
    const CellRecord source = CellRecord::read(10, 3);
    const CellRecord targetBefore = CellRecord::read(20, c.targetCol);

    cursorOn(10, 3);
    key(c.keyCode);
    EXPECT_TRUE(logged(text(c.statusText)));
    EXPECT_TRUE(core::sheetView().CellClipValid);
    EXPECT_FALSE(core::sheetView().BlockClipValid);
    const bool cut = c.keyCode == editor::vbKeyF9;
    if (cut && !c.sourceIsSeparator) {
        // The cut cell is empty; its parameter slots keep their values.
        const CellRecord left = CellRecord::read(10, 3);
        EXPECT_EQ(left.kind, core::BLANK);
        EXPECT_TRUE(left.code.trimmed().isEmpty());
        EXPECT_TRUE(left.comment.trimmed().isEmpty());
        EXPECT_TRUE(left.name.isEmpty());
        EXPECT_EQ(left.node, 0);
        EXPECT_EQ(left.value, source.value);
        EXPECT_EQ(left.aux, source.aux);
        EXPECT_EQ(w.ring.EmptyBuffer(), false) << "a cell cut can be undone";
    } else {
        // A copy, or a refused cut of a separator, leaves the source cell as it was.
        EXPECT_EQ(CellRecord::read(10, 3), source);
    }

    pasteAt(20, c.targetCol);
    if (c.pasted) {
        EXPECT_EQ(CellRecord::read(20, c.targetCol), source);
        // A second paste elsewhere shows the cell clipboard stays valid after a paste.
        pasteAt(30, c.targetCol);
        EXPECT_EQ(CellRecord::read(30, c.targetCol), source) << "F11 again pastes the same cell";
    } else {
        EXPECT_EQ(CellRecord::read(20, c.targetCol), targetBefore);
    }
    // The sheet counts as changed only after a paste or after a cut that really emptied a cell.
    const bool changed = c.pasted || (cut && !c.sourceIsSeparator);
    EXPECT_EQ(core::project().SheetModified, changed);
    EXPECT_EQ(core::project().BuildState, changed ? core::NotBuilt : 2)
        << "a changed cell is another program than the one built; a cell only copied is not";
}

// Column 5 is odd and takes the paste; column 4 is even and is refused, as are separator targets
// and separator sources.
INSTANTIATE_TEST_SUITE_P(
    Cases, CellClipboard,
    ::testing::Values(CellCase{"copy onto an empty odd cell", editor::vbKeyF10, false, 5, "empty", true, 341},
                      CellCase{"cut onto an empty odd cell", editor::vbKeyF9, false, 5, "empty", true, 339},
                      CellCase{"copy onto an occupied odd cell", editor::vbKeyF10, false, 5, "occupied", true, 341},
                      CellCase{"copy onto an even column", editor::vbKeyF10, false, 4, "empty", false, 341},
                      CellCase{"copy onto a separator", editor::vbKeyF10, false, 5, "separator", false, 341},
                      CellCase{"copy of a separator", editor::vbKeyF10, true, 5, "empty", false, 341},
                      CellCase{"cut of a separator", editor::vbKeyF9, true, 5, "empty", false, 339}),
    [](const auto& info) {
        // Spaces become underscores because gtest test names must be identifiers.
        std::string name = info.param.name;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

TEST_F(Clipboard, ACellCopyDropsAWaitingBlockCopyButNotAWaitingCut)
{
    fullCell(12, 3, 1);
    // F10 with the cursor on column 0 arms a block copy instead of taking a cell.
    cursorOn(10, 0);
    key(editor::vbKeyF10);
    EXPECT_TRUE(core::sheetView().BlockCopyPending);
    cursorOn(12, 3);
    key(editor::vbKeyF10);
    EXPECT_FALSE(core::sheetView().BlockCopyPending);

    // A waiting block cut, unlike a waiting block copy, survives the next cell copy.
    cursorOn(10, 0);
    key(editor::vbKeyF9);
    cursorOn(12, 3);
    key(editor::vbKeyF10);
    EXPECT_TRUE(core::sheetView().BlockCutPending);
}

// ---------------------------------------------------------------------------------------------
// Block copy and cut

TEST_F(Clipboard, BlockCopyWaitsForTheClickThenWritesTheScratchFileAndPastesElsewhere)
{
    for (int r = 10; r <= 14; ++r)
        fullRung(r, r);
    const auto block = rowsRecords(10, 5);
    cursorOn(10, 0);
    key(editor::vbKeyF10);
    // The key only arms the block: neither clipboard is valid until the click.
    EXPECT_TRUE(logged(text(340)));
    EXPECT_EQ(w.pointer, 14);
    EXPECT_TRUE(core::sheetView().BlockCopyPending);
    EXPECT_FALSE(core::sheetView().CellClipValid);
    EXPECT_FALSE(core::sheetView().BlockClipValid);

    // Escape leaves a waiting block as it is: only the click completes it.
    key(editor::vbKeyEscape);
    EXPECT_TRUE(core::sheetView().BlockCopyPending);

    clickRow(14);
    EXPECT_TRUE(logged(text(338)));
    EXPECT_FALSE(core::sheetView().BlockCopyPending);
    EXPECT_TRUE(core::sheetView().BlockClipValid);
    EXPECT_EQ(core::sheetView().BlockRows[0], 10);
    EXPECT_EQ(core::sheetView().BlockRows[1], 14);
    // 5 rows of 18 cells at 182 bytes each: 16380 bytes.
    EXPECT_EQ(QFileInfo(scratch()).size(), 5 * 18 * 182);
    EXPECT_EQ(rowsRecords(10, 5), block) << "a copy leaves its rows";
    EXPECT_TRUE(w.ring.EmptyBuffer()) << "a copy takes no snapshot";

    pasteAt(100);
    EXPECT_EQ(rowsRecords(100, 5), block);
    // A paste changes the program, so BuildState leaves 2 and SheetModified is set.
    EXPECT_EQ(core::project().BuildState, 1);
    EXPECT_TRUE(core::project().SheetModified);
    EXPECT_FALSE(logged(text(822)));
    pasteAt(200);
    EXPECT_EQ(rowsRecords(200, 5), block) << "F11 again pastes the same block";
}

TEST_F(Clipboard, BlockCutClearsItsRowsButSeparatorsAndBlanksThemOnThePage)
{
    for (int r = 10; r <= 14; ++r)
        fullRung(r, r);
    // The separator replaces rung row 12 inside the block.
    putSeparator(12, QStringLiteral("Sub 1"));
    const auto block = rowsRecords(10, 5);
    const auto separator = rowRecords(12);

    takeBlock(editor::vbKeyF9, 10, 14);
    for (int r : {10, 11, 13, 14})
        EXPECT_TRUE(rowEmpty(r)) << r;
    EXPECT_EQ(rowRecords(12), separator);
    EXPECT_EQ(core::project().BuildState, 1);
    EXPECT_TRUE(core::project().SheetModified);
    // The cleared cells of the page show blank at once; the separator's stay as drawn.
    const int pageRow = 10 - w.first;
    for (int r : {0, 1, 3, 4})
        for (int c = 0; c < 18; ++c) {
            const int16_t index = int16_t((pageRow + r) * 18 + c);
            EXPECT_EQ(w.pictures[index], "BLANK") << r << "," << c;
            EXPECT_FALSE(w.labels[index].shown);
        }
    // The separator's page row has no picture drawn in column 0, so the cut left it untouched.
    EXPECT_EQ(w.pictures.count(int16_t((pageRow + 2) * 18)), 0u);

    // The clipboard row of the separator writes nothing, the others everything.
    pasteAt(100);
    for (int i : {0, 1, 3, 4})
        EXPECT_EQ(rowRecords(100 + i), block[size_t(i)]) << i;
    EXPECT_TRUE(rowEmpty(102));

    // The ring undoes in reverse order: the first UnFa takes back the paste, the second the cut.
    w.UnFa();
    EXPECT_TRUE(rowEmpty(100)) << "one undo takes the paste back";
    w.UnFa();
    EXPECT_EQ(rowsRecords(10, 5), block) << "the next one the cut";
}

TEST_F(Clipboard, AClickAboveTheFirstRowTakesNothing)
{
    fullRung(48, 1);
    // The page starts at row 48, so the click above the cursor row still lands on the page.
    cursorOn(50, 0);
    key(editor::vbKeyF9);
    clickRow(48);
    EXPECT_EQ(scripted->beeps(), 1);
    EXPECT_TRUE(logged(text(760)));
    EXPECT_FALSE(logged(text(338)));
    EXPECT_FALSE(core::sheetView().BlockCutPending);
    EXPECT_FALSE(core::sheetView().BlockClipValid);
    EXPECT_FALSE(QFileInfo::exists(scratch()));
    EXPECT_FALSE(rowEmpty(48)) << "nothing was cut";
    pasteAt(100);
    EXPECT_TRUE(rowEmpty(100));
}

TEST_F(Clipboard, AClickOnTheFirstRowTakesAOneRowBlock)
{
    fullRung(30, 3);
    takeBlock(editor::vbKeyF10, 30, 30);
    EXPECT_TRUE(core::sheetView().BlockClipValid);
    // One row of 18 cells at 182 bytes: 3276 bytes.
    EXPECT_EQ(QFileInfo(scratch()).size(), 18 * 182);
}

TEST_F(Clipboard, AScratchFileThatCannotBeWrittenTakesNoBlockAndClearsNothing)
{
    // A folder in the way of the scratch file.
    ASSERT_TRUE(QDir(root.path()).mkdir(QStringLiteral("copy.lxl")));
    for (int r = 10; r <= 12; ++r)
        fullRung(r, r);
    const auto block = rowsRecords(10, 3);
    takeBlock(editor::vbKeyF9, 10, 12);

    ASSERT_EQ(scripted->msgBoxPrompts().size(), 1);
    // The one prompt starts with LangText 973 and a CRLF; what follows is not checked.
    EXPECT_TRUE(scripted->msgBoxPrompts()[0].startsWith(Variabili_A::LangText(973) + QStringLiteral("\r\n")));
    EXPECT_FALSE(logged(text(338)));
    EXPECT_FALSE(core::sheetView().BlockClipValid);
    EXPECT_FALSE(core::sheetView().BlockCutPending);
    // A failed cut leaves its rows, takes no snapshot and does not mark the sheet changed.
    EXPECT_EQ(rowsRecords(10, 3), block);
    EXPECT_TRUE(w.ring.EmptyBuffer());
    EXPECT_FALSE(core::project().SheetModified);
}

TEST_F(Clipboard, BothWaitingTheClickCopiesAndCuts)
{
    fullRung(10, 1);
    fullRung(11, 2);
    const auto block = rowsRecords(10, 2);
    cursorOn(10, 0);
    // With both a copy and a cut waiting, one click completes both: the rows are cleared, and the
    // pasted block holds what they had.
    key(editor::vbKeyF10);
    key(editor::vbKeyF9);
    clickRow(11);
    EXPECT_TRUE(rowEmpty(10));
    EXPECT_TRUE(rowEmpty(11));
    pasteAt(40);
    EXPECT_EQ(rowsRecords(40, 2), block);
}

struct PasteCase {
    const char* name;
    // rowsFromEnd 3 starts the paste three rows before the end, so only 3 of 6 rows fit.
    int rowsFromEnd; // the paste's first row, counted back from the sheet's end; 0: row 100
    bool contactInThirdRow;
    bool separatorTarget;
    int fullRows;      // rows pasted whole
    // Columns 0 up to partColumns-1 of the row after the full rows hold the block; the rest keep
    // what was there.
    int partColumns;   // columns of the next row pasted
    bool shortText;    // text 822
};

void PrintTo(const PasteCase& c, std::ostream* os)
{
    *os << c.name;
}

class BlockPaste : public Clipboard, public ::testing::WithParamInterface<PasteCase> {};

TEST_P(BlockPaste, PastesIntoEmptyCellsOnlyAndOneUndoTakesItAllBack)
{
    const PasteCase& c = GetParam();
    for (int r = 10; r <= 15; ++r)
        fullRung(r, r);
    const auto block = rowsRecords(10, 6);
    takeBlock(editor::vbKeyF10, 10, 15);
    const int rows = core::sheet().SheetRows;
    // With SheetRows at 1000 and rowsFromEnd 3, the paste starts at row 997.
    const int target = c.rowsFromEnd ? rows - c.rowsFromEnd : 100;
    // A contact in column 5 of the third row stops the paste there: two whole rows and columns 0
    // to 4 of the third.
    if (c.contactInThirdRow)
        putCell(target + 2, 5, QStringLiteral("NA:I9"));
    if (c.separatorTarget)
        putSeparator(target, QStringLiteral("Sub"));
    // Reads no more rows than the sheet has below target.
    const auto before = rowsRecords(target, std::min(6, rows - target));
    // Clears the log so the separator case sees only what the paste itself logged.
    log.clear();

    pasteAt(target);
    for (int i = 0; i < c.fullRows; ++i)
        EXPECT_EQ(rowRecords(target + i), block[size_t(i)]) << "row " << i;
    if (c.partColumns > 0) {
        const auto part = rowRecords(target + c.fullRows);
        for (int col = 0; col < 18; ++col)
            EXPECT_EQ(part[size_t(col)], col < c.partColumns ? block[size_t(c.fullRows)][size_t(col)]
                                                             : before[size_t(c.fullRows)][size_t(col)])
                << "column " << col;
    }
    EXPECT_EQ(logged(text(822)), c.shortText);
    if (c.separatorTarget) {
        EXPECT_EQ(rowsRecords(target, 6), before);
        // Onto a separator only the snapshot is taken, and the rows stay as they were.
        for (const std::string& line : log)
            EXPECT_TRUE(line.rfind("snapshot", 0) == 0 || line == "undo on") << "nothing but the snapshot: " << line;
    }

    // One undo restores every row the paste touched, partial rows included.
    w.UnFa();
    EXPECT_EQ(rowsRecords(target, std::min(6, rows - target)), before);
}

INSTANTIATE_TEST_SUITE_P(Cases, BlockPaste,
                         ::testing::Values(PasteCase{"into_empty_rows", 0, false, false, 6, 0, false},
                                           PasteCase{"cut_short_at_the_sheet_end", 3, false, false, 3, 0, true},
                                           PasteCase{"stopped_by_a_contact", 0, true, false, 2, 5, true},
                                           PasteCase{"onto_a_separator_row", 0, false, true, 0, 0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Clipboard, OneUndoTakesBackABlockPasteThatReachesBelowThePage)
{
    for (int r = 10; r < 40; ++r)
        fullRung(r, r);
    cursorOn(10, 0);
    key(editor::vbKeyF10);
    // The block's last row, clicked on a later page.
    w.setFirstRow(30);
    clickRow(39);
    pasteAt(200);
    EXPECT_EQ(rowsRecords(200, 30), rowsRecords(10, 30));
    // The paste spans rows 200 to 229, far below the page, yet one undo clears them all.
    w.UnFa();
    for (int r = 200; r < 230; ++r)
        ASSERT_TRUE(rowEmpty(r)) << r;
}

TEST_F(Clipboard, AnExportedBlockCannotBePastedAgain)
{
    fullRung(10, 1);
    takeBlock(editor::vbKeyF10, 10, 10);
    const QString exported = QDir(root.path()).filePath(QStringLiteral("lib.lxl"));
    scripted->answerFile(exported);
    // Saving the block as a library writes the 3276-byte file and invalidates the block clipboard,
    // so the next F11 pastes nothing.
    BlockCommands::MenuSalvaLib_Click();
    EXPECT_EQ(QFileInfo(exported).size(), 18 * 182);
    EXPECT_FALSE(core::sheetView().BlockClipValid);
    pasteAt(100);
    EXPECT_TRUE(rowEmpty(100));
}

// The cut of a block whose first row lies beyond the last page start clears exactly its rows,
// and its snapshot covers exactly them.
TEST_F(Clipboard, TheCutOfTheSheetsLastRowsClearsExactlyThemAndUndoRestoresThem)
{
    allocateBlankSheet(804);
    // 804 rows minus a 15-row page gives a last page start of 789.
    w.max = 804 - 15;
    for (int r = 785; r < 804; ++r)
        fullRung(r, r - 780);
    const auto before = rowsRecords(785, 19);
    // clamp(798-2, 0, 789) puts the page start at 789, not 796.
    cursorOn(798, 0);
    ASSERT_EQ(w.first, 789);
    key(editor::vbKeyF9);
    clickRow(803);

    for (int r = 785; r < 798; ++r)
        EXPECT_EQ(rowRecords(r), before[size_t(r - 785)]) << "row " << r << " lies above the block";
    for (int r = 798; r < 804; ++r)
        EXPECT_TRUE(rowEmpty(r)) << r;
    // The snapshot starts at row 798, the block's first row, not at the page start.
    EXPECT_TRUE(logged("snapshot 5,17,798"));

    w.UnFa();
    EXPECT_EQ(rowsRecords(785, 19), before);
    EXPECT_EQ(w.first, 789);
    // After the undo the ring holds no further snapshot.
    EXPECT_TRUE(w.ring.EmptyBuffer());
}

// ---------------------------------------------------------------------------------------------
// A block across a rung move

class RoundTrip : public Clipboard, public ::testing::WithParamInterface<int16_t> {};

TEST_P(RoundTrip, ABlockTakenBeforeARowInsertPastesAsItWas)
{
    const bool cut = GetParam() == editor::vbKeyF9;
    for (int r = 10; r <= 14; ++r)
        fullRung(r, r);
    // Node numbers of the rows the rung moves into.
    for (int c = 0; c < 18; ++c)
        core::sheet().NumeroNodo(15, c) = int16_t(900 + c);
    const auto block = rowsRecords(10, 6);
    takeBlock(GetParam(), 10, 14);
    if (cut) {
        for (int r = 10; r <= 14; ++r)
            EXPECT_TRUE(rowEmpty(r)) << r;
    }

    // F7 on the free row 8 just above the rung moves rows 10 to 14 down one row.
    cursorOn(8, 0);
    key(editor::vbKeyF7);
    if (!cut) {
        // The rung moves down a row; the node numbers stay where they were.
        for (int r = 11; r <= 15; ++r)
            for (int c = 0; c < 18; ++c) {
                CellRecord moved = CellRecord::read(r, c);
                // Each moved row keeps the node numbers of its place; everything else comes from
                // the row above.
                EXPECT_EQ(moved.node, block[size_t(r - 10)][size_t(c)].node) << r << "," << c;
                moved.node = block[size_t(r - 11)][size_t(c)].node;
                EXPECT_EQ(moved, block[size_t(r - 11)][size_t(c)]) << r << "," << c;
            }
        EXPECT_TRUE(rowEmpty(10));
    }

    // The block pastes as it was taken, before the move, whether it was copied or cut.
    pasteAt(100);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(rowRecords(100 + i), block[size_t(i)]) << "row " << 100 + i;
    w.UnFa();
    for (int r = 100; r < 105; ++r)
        EXPECT_TRUE(rowEmpty(r)) << r;
}

INSTANTIATE_TEST_SUITE_P(CopyAndCut, RoundTrip, ::testing::Values(editor::vbKeyF10, editor::vbKeyF9),
                         [](const auto& info) { return std::string(info.param == editor::vbKeyF9 ? "Cut" : "Copy"); });

// ---------------------------------------------------------------------------------------------
// The press that inserts a block file

TEST_F(Clipboard, TheArmedInsertionGoesWhereThePressIsButNotOntoASeparator)
{
    for (int r = 200; r < 240; ++r)
        putRow(r, QStringLiteral("VCC WIRE WIRE WIRE WIRE WIRE WIRE WIRE WIRE WIRE WIRE WIRE WIRE WIRE WIRE WIRE WIRE BOB:Q1"));
    const QString file = QDir(root.path()).filePath(QStringLiteral("forty.lxl"));
    // Writes rows 200 to 239 to a block file, which is then armed for insertion by a press.
    C_File::SaveBlockLxl(file, 200, 239);
    const auto lines = rowsRecords(200, 40);

    putSeparator(10, QStringLiteral("Sub"));
    core::sheetView().InsertFileName = file;
    core::sheetView().InsertFilePending = true;
    cursorOn(10, 0);
    // A press on a separator refuses the armed insertion with text 760 and disarms it; text 789 is
    // never logged.
    clickRow(10);
    EXPECT_TRUE(logged(text(760)));
    EXPECT_FALSE(core::sheetView().InsertFilePending);
    EXPECT_FALSE(logged(text(789))) << "no insertion was tried";

    core::sheetView().InsertFilePending = true;
    cursorOn(20, 0);
    clickRow(20);
    EXPECT_TRUE(logged(text(788)));
    // All 40 rows come in from the press row down, unchanged.
    for (int i = 0; i < 40; ++i)
        ASSERT_EQ(rowWords(20 + i), rowWords(200 + i)) << i;

    // One undo takes back all 40 rows, far below the page.
    w.UnFa();
    for (int r = 20; r < 60; ++r)
        EXPECT_TRUE(rowEmpty(r)) << r;
    // The undo clears rows 20 to 59 and leaves the block file's source rows as they were.
    EXPECT_EQ(rowsRecords(200, 40), lines);
}

// ---------------------------------------------------------------------------------------------
// F7 and F8 over row pictures: "." free, "S" separator, "c" a comment on an empty row, any other
// letter an occupied row showing that letter.

void drawRows(const std::string& picture)
{
    // The sheet gets exactly as many rows as the picture has characters.
    allocateBlankSheet(int(picture.size()));
    for (int r = 0; r < int(picture.size()); ++r) {
        const char ch = picture[size_t(r)];
        if (ch == 'S')
            putSeparator(r, QStringLiteral("Sub"));
        else if (ch == 'c')
            putComment(r, 0, QStringLiteral("note"));
        else if (ch != '.')
            putRow(r, QStringLiteral("VCC NA:%1 WIRE WIRE").arg(QLatin1Char(ch)));
    }
}

// Reverses drawRows: a separator in column 0 gives 'S', a contact in column 1 the first letter of
// its text, any other non-empty row 'c', and a free row '.'.
std::string rowsPicture()
{
    const core::Sheet& s = core::sheet();
    std::string picture;
    for (int r = 0; r < s.SheetRows; ++r) {
        if (s.IndiceBitMapCella_RC(r, 0) == core::SEPA)
            picture += 'S';
        else if (s.IndiceBitMapCella_RC(r, 1) == core::NA)
            picture += s.TestoFunzioneLogicaEnumero_RC(r, 1).str().toStdString()[0];
        else if (!rowEmpty(r))
            picture += 'c';
        else
            picture += '.';
    }
    return picture;
}

struct MoveCase {
    const char* name;
    int16_t keyCode;
    int row;
    const char* before;
    const char* after; // the same as before: refused
};

void PrintTo(const MoveCase& c, std::ostream* os)
{
    *os << c.name;
}

class RungMoves : public Clipboard, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(RungMoves, MoveTheBlockByOneRowOrRefuseSilently)
{
    const MoveCase& c = GetParam();
    drawRows(c.before);
    // A page limit of 0 keeps the page start at row 0 on these short sheets.
    w.max = 0;
    cursorOn(c.row, 4);
    // Clears the log so only what the move reports is compared.
    log.clear();
    key(c.keyCode);
    EXPECT_EQ(rowsPicture(), c.after);
    const bool moved = std::string(c.before) != c.after;
    EXPECT_EQ(core::project().SheetModified, moved);
    // A move keeps BuildState at 2, unlike a paste or a cut.
    EXPECT_EQ(core::project().BuildState, 2);
    EXPECT_TRUE(w.ring.EmptyBuffer()) << "a move cannot be undone";
    // A done move redraws the page and rebuilds the tree; a refused one logs nothing.
    EXPECT_EQ(log, (moved ? Log{"WritePage", "tree"} : Log{}));
    EXPECT_EQ(core::sheetView().SelRow, c.row) << "the commands act on the cursor row afterwards";
}

// In "F7_into_a_free_last_row" the rows from 3 to the end move into the free last row; with that
// row occupied, F7 is refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, RungMoves,
    ::testing::Values(
        MoveCase{"F7_moves_the_rung_down", editor::vbKeyF7, 10, "..........xxxxx.....", "...........xxxxx...."},
        MoveCase{"F7_takes_rungs_one_free_row_apart", editor::vbKeyF7, 10, "..........xxxxx.yyy.....",
                 "...........xxxxx.yyy...."},
        MoveCase{"F7_on_a_free_row_between_rungs", editor::vbKeyF7, 5, "..xxx.yyy...", "..xxx..yyy.."},
        MoveCase{"F7_moves_separators_and_comments_with_the_rung", editor::vbKeyF7, 2, "..xSc.y...",
                 "...xSc.y.."},
        MoveCase{"F7_into_a_free_last_row", editor::vbKeyF7, 3, "...xyxy.", "....xyxy"},
        MoveCase{"F7_refused_with_the_last_row_occupied", editor::vbKeyF7, 3, "...xyxyz", "...xyxyz"},
        MoveCase{"F7_refused_on_row_0", editor::vbKeyF7, 0, "x.....", "x....."},
        MoveCase{"F8_moves_the_rung_up", editor::vbKeyF8, 11, "...........xxxxx....", "..........xxxxx....."},
        MoveCase{"F8_refused_below_an_occupied_row", editor::vbKeyF8, 11, "..........yxxxxx....",
                 "..........yxxxxx...."},
        MoveCase{"F8_refused_below_a_comment", editor::vbKeyF8, 3, "..cxx...", "..cxx..."},
        MoveCase{"F8_refused_on_row_0", editor::vbKeyF8, 0, "x.....", "x....."},
        MoveCase{"F8_at_the_sheet_end_keeps_the_rung_whole", editor::vbKeyF8, 4, "....xyz", "...xyz."},
        MoveCase{"F8_on_the_last_row", editor::vbKeyF8, 6, "......x", ".....x."}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace editortest
