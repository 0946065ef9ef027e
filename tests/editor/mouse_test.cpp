// The mouse on the sheet without a screen: whole strokes as handler calls with twips, checked on
// the sheet arrays, the cursor, the undo snapshots and what the window was asked to show.
#include "tests/editor/editortest.h"

#include "editor/dragdrop.h"
#include "editor/mouse_edit.h"
#include "editor/placing.h"
#include "editor/undo_ring.h"
#include "tests/support/sheetgrid.h"

#include <functional>

namespace editortest {
namespace {

using testsupport::putCell;
using testsupport::putComment;
using testsupport::putParam;
using testsupport::putRow;
using testsupport::rowWords;

// Sheet row shown at the top of the page in every case here. SetUp sets the window's first row to
// it, row() adds it to a page row, and page() reads the 15 rows that start at it.
constexpr int32_t kMouseFirst = 10;

// The sheet window with the real primitives, a real undo ring and the mouse units; the
// dialogs, the pointer, the dark mark and the drag image are recorded.
class MouseWindow : public FakeWindow {
public:
    // The log is kept a second time so that the dialog overrides can push their own entries into
    // the same record that FakeWindow writes.
    explicit MouseWindow(Log& log)
        : FakeWindow(log)
        , log_(log)
    {
    }
    // These four overrides call the real editor primitives, so a stroke changes the sheet arrays
    // as the program itself would.
    void F2ContattoNA() override { editor::F2ContattoNA(*this); }
    void F4Orizzontale() override { editor::F4Orizzontale(*this); }
    void F5Verticale() override { editor::F5Verticale(*this); }
    void CancellaCasella() override { editor::CancellaCasella(*this); }
    // Each snapshot is counted and then kept in the real ring. This lets a case assert how many
    // snapshots a stroke took and also undo them.
    void GetStillPage(int16_t rows, int16_t columns, int32_t from) override
    {
        ++snapshots;
        ring.keep(editor::StillPage::copy(rows, columns, from));
    }
    // A page the caller built already is counted the same way as a copied one, so snapshots covers
    // both ways of taking a snapshot.
    void keepStillPage(editor::StillPage&& page) override
    {
        ++snapshots;
        ring.keep(std::move(page));
    }
    void UnFa() override { ring.UnFa(*this); }
    // The mouse overrides forward to the one MouseEditing unit and pass this window as its target,
    // so the unit draws, erases and drags through the overrides above.
    void Casella_DblClick(int16_t index) override { mouse.Casella_DblClick(*this, index); }
    void Casella_MouseDown(int16_t index, int16_t button, int16_t shift, float x, float y) override
    {
        mouse.Casella_MouseDown(*this, index, button, shift, x, y);
    }
    void Casella_MouseMove(int16_t index, int16_t button, int16_t shift, float x, float y) override
    {
        mouse.Casella_MouseMove(*this, index, button, shift, x, y);
    }
    void Casella_MouseUp(int16_t index, int16_t button, int16_t shift, float x, float y) override
    {
        mouse.Casella_MouseUp(*this, index, button, shift, x, y);
    }
    // Cases set light to false to see the dark mark change. On the default light background,
    // memPicture is left unset.
    bool lightBackground() const override { return light; }
    // Pointer 99 is set together with the icon name, so a case can tell from the pointer alone
    // that an icon was asked for.
    void setMouseIcon(const QString& image) override
    {
        icon = str(image);
        setMousePointer(99);
    }
    void setMemPicture(const QString& key) override { memPicture = str(key); }
    void takeDragPicture(int16_t index) override { dragPictureOf = index; }
    void showDragImage(int16_t index) override
    {
        dragAt = index;
        dragShown = true;
    }
    void hideDragImage() override { dragShown = false; }
    // The modeless flag goes into the log text, and DoubleClick tells the two kinds apart only by
    // that text.
    void openCommentDialog(bool modeless) override { log_.push_back(modeless ? "comment dialog modeless" : "comment dialog"); }
    void openContactDialog() override { cellDialog("contact dialog"); }
    void openCoilDialog() override { cellDialog("coil dialog"); }

    // Holds the snapshots that UnFa restores. The same ring serves both snapshot overrides.
    editor::UndoRing ring;
    editor::DragDrop drag;
    // drag is declared before mouse. Members are built in declaration order, so drag already
    // exists when mouse is built with it.
    editor::MouseEditing mouse{drag};
    // Never reset inside a case. It counts every snapshot since the fixture was made, including
    // ones a case takes by hand.
    int snapshots = 0;
    bool light = true;
    std::string icon;
    std::string memPicture;
    // -1 means nothing was taken or shown yet. Otherwise it holds an index of the form row * 18 +
    // col.
    int dragPictureOf = -1;
    int dragAt = -1;
    bool dragShown = false;
    // Records CellDialogOpen as it was when a contact or coil dialog opened, so a case can check
    // that it was set before the dialog.
    bool flagAtDialog = false;
    // What the dialog does to the cell before it unloads.
    std::function<void()> dialogEdit;

private:
    // Logs the dialog, records the open flag, runs the case's edit of the cell, and then clears
    // the flag as the dialog's unload would. Because of that last step, CellDialogOpen reads false
    // after every double click.
    void cellDialog(const char* name)
    {
        log_.push_back(name);
        flagAtDialog = core::sheetView().CellDialogOpen;
        if (dialogEdit)
            dialogEdit();
        // As the dialog's unload does.
        core::sheetView().CellDialogOpen = false;
    }
    Log& log_;
};

// A point of a stroke: the page row and the column the pointer is over.
struct At {
    // A row of the page, not of the sheet: page row 0 is sheet row kMouseFirst.
    int16_t row;
    int16_t col;
};

// Base of every case here. It turns page rows and columns into the cell index and twip offsets
// that the handlers take.
class Mouse : public SheetUnits {
protected:
    // PlcChosen is true so that a press does not start a new project. The modified flag is false
    // and BuildState is 2 so that a case can see an edit set the flag and drop BuildState to 1.
    void SetUp() override
    {
        SheetUnits::SetUp();
        w.max = window.max;
        w.first = kMouseFirst;
        core::project().PlcChosen = true;
        core::project().SheetModified = false;
        core::project().BuildState = 2;
    }

    // Twips from the pressed cell's corner to the middle of the cell at `to`.
    float dx(At to) const { return float((to.col - pressed_.col) * kCellTwips + kCellTwips / 2); }
    // Offsets are measured from the pressed cell's corner because every move goes to the pressed
    // cell's handler. For example, pressed {2, 4} and to {3, 6} give dx = 2 * kCellTwips +
    // kCellTwips / 2.
    float dy(At to) const { return float((to.row - pressed_.row) * kCellTwips + kCellTwips / 2); }
    // Each page row has 18 cells, so {2, 3} gives 2 * 18 + 3 = 39.
    int16_t pressedIndex() const { return int16_t(pressed_.row * 18 + pressed_.col); }

    // pressed_ is stored before the call, so later moves and the release take their offsets from
    // this cell. The press itself lands in the middle of the cell.
    void press(At at, int16_t button)
    {
        pressed_ = at;
        w.Casella_MouseDown(pressedIndex(), button, 0, kCellTwips / 2, kCellTwips / 2);
    }
    // The moves and the release all go to the pressed cell's index, as a captured pointer would.
    // Only the twips tell which cell the pointer is over.
    void moveTo(At at, int16_t button) { w.Casella_MouseMove(pressedIndex(), button, 0, dx(at), dy(at)); }
    void releaseAt(At at, int16_t button) { w.Casella_MouseUp(pressedIndex(), button, 0, dx(at), dy(at)); }
    // With no moves, the release happens on the pressed cell itself.
    void stroke(int16_t button, At from, std::initializer_list<At> moves)
    {
        press(from, button);
        for (At m : moves)
            moveTo(m, button);
        releaseAt(moves.size() ? *(moves.end() - 1) : from, button);
    }
    // The cursor on a cell, as a click leaves it.
    void select(At at) { editor::SelezionaCasella_Click(w, int16_t(at.row * 18 + at.col)); }

    // Reads the whole 15-row page as words, so an undo can be checked against the page taken
    // before the edit.
    static QStringList page()
    {
        QStringList rows;
        for (int r = kMouseFirst; r < kMouseFirst + 15; ++r)
            rows << rowWords(r);
        return rows;
    }
    static int16_t cursorIndex() { return core::sheetView().CurCellIndex; }

    MouseWindow w{log};

private:
    At pressed_{0, 0};
};

// Turns a page row into a sheet row. For example, row(2) is 10 + 2 = 12.
int row(int16_t pageRow)
{
    return kMouseFirst + pageRow;
}

// ---------------------------------------------------------------------------------------------
// Left strokes

struct DrawCase {
    const char* name;
    At press;
    std::vector<At> moves;
    // Expected words of page row 2 after the stroke. An empty string means the row holds nothing.
    const char* row2;
    const char* row3;
    At cursor;
};

// Makes gtest print the case name when a case fails.
void PrintTo(const DrawCase& c, std::ostream* os)
{
    *os << c.name;
}

class DrawStrokes : public Mouse, public ::testing::WithParamInterface<DrawCase> {};

// Page row 2 starts with VCC, and the stroke uses the left button (1). Every case must move at
// least once, because the release happens at the last move.
TEST_P(DrawStrokes, DrawOneStepPerMoveWithOneSnapshotThatOneUndoRevertsToo)
{
    const DrawCase& c = GetParam();
    putRow(row(2), QStringLiteral("VCC"));
    const QStringList before = page();
    press(c.press, 1);
    for (At m : c.moves)
        moveTo(m, 1);
    releaseAt(c.moves.back(), 1);
    EXPECT_EQ(rowWords(row(2)), QString::fromLatin1(c.row2));
    EXPECT_EQ(rowWords(row(3)), QString::fromLatin1(c.row3));
    EXPECT_EQ(cursorIndex(), c.cursor.row * 18 + c.cursor.col);
    EXPECT_EQ(w.snapshots, 1);
    EXPECT_TRUE(core::project().SheetModified);
    // SetUp left BuildState at 2, so 1 shows that the stroke counted as an edit.
    EXPECT_EQ(core::project().BuildState, 1);
    EXPECT_EQ(w.pointer, 0) << "the release gives the default pointer back";
    w.UnFa();
    EXPECT_EQ(page(), before);
}

// The last argument names each case after its name field.
INSTANTIATE_TEST_SUITE_P(
    Table, DrawStrokes,
    ::testing::Values(
        // Down draws the vertical wire in both cells; the horizontal part then bends it.
        DrawCase{"down_then_right", {2, 4}, {{3, 4}, {3, 5}, {3, 6}}, "VCC _ _ _ WIREV", "_ _ _ _ CURVA2 WIRE WIRE", {3, 6}},
        // Once the stroke went right, down moves draw nothing.
        DrawCase{"right_then_down", {2, 4}, {{2, 5}, {2, 6}, {3, 6}, {4, 6}}, "VCC _ _ _ WIRE WIRE WIRE", "", {2, 6}},
        // A fast move over six columns is one step; an odd cell is only filled when passed.
        DrawCase{"one_fast_move", {2, 4}, {{2, 10}}, "VCC _ _ _ WIRE", "", {2, 5}},
        // Left moves only step the cursor back.
        DrawCase{"right_then_left", {2, 4}, {{2, 5}, {2, 6}, {2, 3}}, "VCC _ _ _ WIRE WIRE WIRE", "", {2, 5}}),
    [](const ::testing::TestParamInfo<DrawCase>& info) { return std::string(info.param.name); });

// The upward stroke takes no snapshot and the page stays empty. After that, one undo reverts only
// the last stroke (row 5) and leaves the first stroke's vertical wire in row 3.
TEST_F(Mouse, EachStrokeTakesItsOwnSnapshotAndAnUpMoveDrawsNothing)
{
    stroke(1, {3, 4}, {{2, 4}, {1, 4}});
    EXPECT_EQ(w.snapshots, 0) << "an upward stroke changes nothing";
    EXPECT_EQ(page(), QStringList(15, QString()));
    stroke(1, {2, 6}, {{3, 6}});
    stroke(1, {5, 2}, {{5, 3}});
    EXPECT_EQ(w.snapshots, 2);
    EXPECT_EQ(rowWords(row(5)), QStringLiteral("_ _ WIRE"));
    w.UnFa();
    EXPECT_EQ(rowWords(row(5)), QString());
    EXPECT_EQ(rowWords(row(3)), QStringLiteral("_ _ _ _ _ _ WIREV"));
}

// ---------------------------------------------------------------------------------------------
// Right strokes

struct EraseCase {
    const char* name;
    At press;
    std::vector<At> moves;
    // Expected words of page rows 2 to 5, in that order. Row 4 always holds the separator.
    std::vector<const char*> after; // page rows 2 to 5
    // Snapshots the stroke is expected to take. Zero also means the case does not try an undo.
    int snapshots;
    At cursor;
};

void PrintTo(const EraseCase& c, std::ostream* os)
{
    *os << c.name;
}

class EraseStrokes : public Mouse, public ::testing::WithParamInterface<EraseCase> {};

// Page row 2 holds a rung, page rows 3 and 5 hold vertical wires in column 4, and page row 4 is a
// separator. The strokes use the right button (2).
TEST_P(EraseStrokes, ClearTheCellsTheCursorLeaves)
{
    const EraseCase& c = GetParam();
    putRow(row(2), QStringLiteral("VCC NA:I1 WIRE NA:I2 WIREV"));
    putRow(row(3), QStringLiteral("_ _ _ _ WIREV"));
    testsupport::putSeparator(row(4), QStringLiteral("Area"));
    putRow(row(5), QStringLiteral("_ _ _ _ WIREV"));
    const QStringList before = page();
    press(c.press, 2);
    for (At m : c.moves)
        moveTo(m, 2);
    releaseAt(c.moves.empty() ? c.press : c.moves.back(), 2);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(rowWords(row(int16_t(2 + i))), QString::fromLatin1(c.after[size_t(i)])) << "page row " << 2 + i;
    EXPECT_EQ(w.snapshots, c.snapshots);
    EXPECT_EQ(cursorIndex(), c.cursor.row * 18 + c.cursor.col);
    // An undo is tried only when a snapshot exists to undo to.
    if (c.snapshots > 0) {
        w.UnFa();
        EXPECT_EQ(page(), before);
    }
}

// In press_only the pressed cell alone is cleared. In right, columns 1 and 2 are cleared while
// column 3, where the cursor stops, keeps its contact. In down_across_a_separator, the vertical
// wires in rows 2, 3 and 5 are cleared and the separator stays.
INSTANTIATE_TEST_SUITE_P(
    Table, EraseStrokes,
    ::testing::Values(
        EraseCase{"press_only", {2, 1}, {}, {"VCC _ WIRE NA:I2 WIREV", "_ _ _ _ WIREV", kSeparatorRow.c_str(), "_ _ _ _ WIREV"}, 1, {2, 1}},
        EraseCase{"right", {2, 1}, {{2, 2}, {2, 3}}, {"VCC _ _ NA:I2 WIREV", "_ _ _ _ WIREV", kSeparatorRow.c_str(), "_ _ _ _ WIREV"}, 1, {2, 3}},
        EraseCase{"left", {2, 3}, {{2, 2}, {2, 1}}, {"VCC NA:I1 _ _ WIREV", "_ _ _ _ WIREV", kSeparatorRow.c_str(), "_ _ _ _ WIREV"}, 1, {2, 1}},
        EraseCase{"down_across_a_separator", {2, 4}, {{3, 4}, {4, 4}, {5, 4}, {6, 4}},
                  {"VCC NA:I1 WIRE NA:I2", "", kSeparatorRow.c_str(), ""}, 1, {6, 4}},
        EraseCase{"up", {3, 4}, {{2, 4}, {1, 4}}, {"VCC NA:I1 WIRE NA:I2", "", kSeparatorRow.c_str(), "_ _ _ _ WIREV"}, 1, {1, 4}},
        // Started on an empty cell: the snapshot comes at the first cell that holds anything.
        EraseCase{"from_an_empty_cell", {2, 6}, {{2, 5}, {2, 4}, {2, 3}},
                  {"VCC NA:I1 WIRE NA:I2", "_ _ _ _ WIREV", kSeparatorRow.c_str(), "_ _ _ _ WIREV"}, 1, {2, 3}},
        EraseCase{"over_empty_cells_only", {7, 3}, {{7, 4}, {7, 5}}, {"VCC NA:I1 WIRE NA:I2 WIREV", "_ _ _ _ WIREV", kSeparatorRow.c_str(), "_ _ _ _ WIREV"}, 0, {7, 5}},
        // A right press on a separator erases nothing and shows no eraser.
        EraseCase{"press_on_a_separator", {4, 3}, {}, {"VCC NA:I1 WIRE NA:I2 WIREV", "_ _ _ _ WIREV", kSeparatorRow.c_str(), "_ _ _ _ WIREV"}, 0, {4, 3}}),
    [](const ::testing::TestParamInfo<EraseCase>& info) { return std::string(info.param.name); });

// A right press on a separator changes neither the pointer nor the link's changed mark. A right
// press on a cell shows the eraser and marks the variables changed. On a dark background, the
// press also sets the dark mark to NEW_BLANK.
TEST_F(Mouse, TheEraserShowsExceptOnASeparatorAndTheVariablesAreMarkedChanged)
{
    testsupport::putSeparator(row(4), QStringLiteral("Area"));
    press({4, 3}, 2);
    EXPECT_NE(w.pointer, 99);
    EXPECT_FALSE(link.changed);
    press({2, 3}, 2);
    EXPECT_EQ(w.pointer, 99);
    EXPECT_EQ(w.icon, "ImgEraser");
    EXPECT_TRUE(link.changed);
    EXPECT_EQ(w.memPicture, "") << "the dark mark is left alone on a light background";
    w.light = false;
    press({2, 5}, 2);
    EXPECT_EQ(w.memPicture, "NEW_BLANK");
}

// A right stroke over empty cells leaves the snapshot armed: the next stroke also takes one at
// its first non-empty cell after the press, even when its press took one.
TEST_F(Mouse, AnEraseStrokeOverEmptyCellsLeavesTheNextOneASecondSnapshot)
{
    putRow(row(2), QStringLiteral("VCC NA:I1 WIRE NA:I2"));
    // This stroke is over empty row 7, so it takes no snapshot and leaves the pending one armed.
    stroke(2, {7, 3}, {{7, 4}});
    EXPECT_EQ(w.snapshots, 0);
    stroke(2, {2, 1}, {{2, 2}, {2, 3}});
    // One snapshot comes at the press on column 1, and one at the first non-empty cell after the
    // press (the WIRE in column 2). The first undo therefore shows column 1 already cleared.
    EXPECT_EQ(w.snapshots, 2);
    EXPECT_EQ(rowWords(row(2)), QStringLiteral("VCC _ _ NA:I2"));
    w.UnFa();
    EXPECT_EQ(rowWords(row(2)), QStringLiteral("VCC _ WIRE NA:I2"));
    w.UnFa();
    EXPECT_EQ(rowWords(row(2)), QStringLiteral("VCC NA:I1 WIRE NA:I2"));
}

// ---------------------------------------------------------------------------------------------
// Double click

struct DblCase {
    const char* name;
    // "SEPA" puts a separator in page row 2 instead of cell words.
    const char* row; // page row 2
    int16_t col;
    // Copied into the app's DevMode before the double click.
    bool devMode;
    const char* dialog; // "" none
    // Whether the status line shows text 337 exactly once.
    bool status;
    int snapshots;
    // Expected words of page row 2 afterwards. An empty string means the row must stay as it was.
    const char* rowAfter;
    int16_t colAfter;
};

void PrintTo(const DblCase& c, std::ostream* os)
{
    *os << c.name;
}

class DoubleClick : public Mouse, public ::testing::WithParamInterface<DblCase> {};

// SelRow is cleared and the log emptied after the click, so the checks only see what the double
// click did. The index passed, 99, is not the selected cell, and the expectations follow the
// selected cell.
TEST_P(DoubleClick, ActsByTheCellsKind)
{
    const DblCase& c = GetParam();
    if (QLatin1String(c.row) == QLatin1String("SEPA"))
        testsupport::putSeparator(row(2), QStringLiteral("Area"));
    else
        putRow(row(2), QString::fromLatin1(c.row));
    const QString rowBefore = rowWords(row(2));
    core::app().DevMode = c.devMode;
    select({2, c.col});
    core::sheetView().SelRow = 0;
    log.clear();
    w.Casella_DblClick(int16_t(99));

    const core::SheetView& v = core::sheetView();
    EXPECT_EQ(v.SelRow, row(2));
    EXPECT_EQ(v.SelCol, c.col);
    EXPECT_EQ(core::project().BuildState, 1);
    // Only contact and coil dialogs go through cellDialog. Only these expect the open flag and one
    // WritePage.
    const bool cellDialog = std::string(c.dialog) == "contact dialog" || std::string(c.dialog) == "coil dialog";
    // Keeps only the log lines that name a dialog, so other entries do not disturb the comparison.
    const Log dialogs = [&] {
        Log d;
        for (const std::string& l : log)
            if (l.find("dialog") != std::string::npos)
                d.push_back(l);
        return d;
    }();
    EXPECT_EQ(dialogs, *c.dialog ? Log{c.dialog} : Log{});
    EXPECT_EQ(w.flagAtDialog, cellDialog) << "CellDialogOpen is set before a contact or coil dialog";
    EXPECT_FALSE(v.CellDialogOpen);
    EXPECT_EQ(std::count(log.begin(), log.end(), "WritePage"), cellDialog ? 1 : 0);
    EXPECT_EQ(std::count(log.begin(), log.end(), "status " + str(Variabili_A::LangText(337))), c.status ? 1 : 0);
    EXPECT_EQ(w.snapshots, c.snapshots);
    EXPECT_EQ(rowWords(row(2)), *c.rowAfter ? QString::fromLatin1(c.rowAfter) : rowBefore);
    EXPECT_EQ(v.CurCol, c.colAfter);
}

// On an odd column, a double click on a wire puts NA:? in that cell, pushes the wires right, moves
// the cursor to column 5 and takes one snapshot. On an even column, the row is left as it was.
INSTANTIATE_TEST_SUITE_P(
    Table, DoubleClick,
    ::testing::Values(
        DblCase{"blank", "VCC", 5, false, "comment dialog", false, 0, "", 5},
        DblCase{"na", "VCC NA:I1", 1, false, "contact dialog", true, 0, "", 1},
        DblCase{"nc", "VCC NC:I1", 1, false, "contact dialog", true, 0, "", 1},
        DblCase{"iff", "VCC IFF:IF", 1, false, "contact dialog", true, 0, "", 1},
        DblCase{"nott", "VCC NOTT:NOT", 1, false, "contact dialog", true, 0, "", 1},
        DblCase{"nap", "VCC NAP:P", 1, false, "contact dialog", true, 0, "", 1},
        DblCase{"nan", "VCC NAN:N", 1, false, "contact dialog", true, 0, "", 1},
        DblCase{"bob", "VCC WIRE WIRE WIRE WIRE WIRE WIRE WIRE WIRE WIRE WIRE WIRE WIRE WIRE WIRE WIRE WIRE BOB:Q1", 17, false,
                "coil dialog", true, 0, "", 17},
        DblCase{"wire_on_an_odd_column", "VCC WIRE WIRE WIRE", 3, false, "", true, 1, "VCC WIRE WIRE NA:? WIRE", 5},
        DblCase{"wire_on_an_even_column", "VCC WIRE WIRE WIRE", 2, false, "", true, 1, "", 2},
        DblCase{"rail", "VCC WIRE", 0, false, "", true, 0, "", 0},
        DblCase{"junction", "VCC WIRE NODO", 2, false, "", true, 0, "", 2},
        DblCase{"separator_in_development", "SEPA", 0, true, "comment dialog modeless", false, 0, "", 0},
        DblCase{"separator_outside_development", "SEPA", 0, false, "", true, 0, "", 0},
        DblCase{"separator_column_3_in_development", "SEPA", 3, true, "", true, 0, "", 3}),
    [](const ::testing::TestParamInfo<DblCase>& info) { return std::string(info.param.name); });

// On a dark background, the picture of the dark mark follows the cell as the dialog left it. For
// example, NA:I1 turned into NC:I1 gives NC.
TEST_F(Mouse, AfterACellDialogTheDarkMarkKeepsThePictureOfWhatTheDialogLeft)
{
    w.light = false;
    struct Case {
        const char* cell;
        const char* dialogMakes; // nullptr: the dialog changes nothing
        const char* picture;
    } cases[] = {
        {"NA:I1", "NC:I1", "NC"}, {"NA:I1", nullptr, "NA"}, {"NC:I1", "NA:I1", "NA"},
        {"IFF:IF", nullptr, "IFF"}, {"NOTT:NOT", nullptr, "NOTT"}, {"NAP:P", nullptr, "NAP"}, {"NAN:N", nullptr, "NAN"},
    };
    for (const Case& c : cases) {
        putCell(row(2), 3, QString::fromLatin1(c.cell));
        // The lambda captures c by reference. This holds because it only runs during this
        // iteration's double click.
        w.dialogEdit = c.dialogMakes ? std::function<void()>([&] { putCell(row(2), 3, QString::fromLatin1(c.dialogMakes)); })
                                     : std::function<void()>();
        select({2, 3});
        w.Casella_DblClick(0);
        EXPECT_EQ(w.memPicture, c.picture) << c.cell;
    }
    // The coil is checked on its own in column 17, after the contact cases.
    putCell(row(2), 17, QStringLiteral("BOB:Q1"));
    select({2, 17});
    w.Casella_DblClick(0);
    EXPECT_EQ(w.memPicture, "BOB");
}

// With the variable window loaded, the log must hold "update variables" ahead of the first
// WritePage.
TEST_F(Mouse, AfterACellDialogALoadedVariableWindowIsRebuiltBeforeTheRedraw)
{
    putRow(row(2), QStringLiteral("VCC NA:I1"));
    link.variablesLoaded = true;
    select({2, 1});
    log.clear();
    w.Casella_DblClick(0);
    const auto update = std::find(log.begin(), log.end(), "update variables");
    ASSERT_NE(update, log.end());
    EXPECT_LT(update, std::find(log.begin(), log.end(), "WritePage"));
}

// With link.debug set, the left stroke, the right stroke and the double click leave the page, the
// flags, the pointer and the snapshot count as they were.
TEST_F(Mouse, WhileTheMonitorRunsNoHandlerButStartEraseActs)
{
    putRow(row(2), QStringLiteral("VCC NA:I1 WIRE NA:I2"));
    select({0, 0});
    link.debug = true;
    const QStringList before = page();
    press({2, 3}, 1);
    moveTo({2, 5}, 1);
    releaseAt({2, 5}, 1);
    stroke(2, {2, 1}, {{2, 2}});
    select({0, 0});
    w.Casella_DblClick(0);
    EXPECT_EQ(page(), before);
    EXPECT_EQ(core::project().BuildState, 2);
    EXPECT_FALSE(core::sheetView().DragActive);
    EXPECT_EQ(w.pointer, 0);
    EXPECT_EQ(w.snapshots, 0);

    // The cursor is still on page cell {0, 0}. Putting VCC there gives StartErase a non-empty
    // cell, which is where the erase cases show a pending snapshot is taken.
    putRow(row(0), QStringLiteral("VCC"));
    w.mouse.EraseSnapshotPending = true;
    w.mouse.StartErase(w);
    EXPECT_EQ(w.snapshots, 1);
}

// NewProject counts the new-project commands. With PlcChosen false, the press runs one and still
// moves the cursor to the pressed cell.
TEST_F(Mouse, APressWithoutAModelStartsANewProjectFirst)
{
    struct NewProject : RowsAdded {
        using RowsAdded::RowsAdded;
        void runNewProjectCommand() override { ++runs; }
        int runs = 0;
    } ui{window};
    core::setProjectUi(&ui);
    core::project().PlcChosen = false;
    press({2, 3}, 1);
    EXPECT_EQ(ui.runs, 1);
    EXPECT_EQ(cursorIndex(), 2 * 18 + 3);
}

// ---------------------------------------------------------------------------------------------
// Pointer and drag image

TEST_F(Mouse, ThePointerFollowsTheColumnParityOrAsksWhileAnOperationWaits)
{
    // The press and release on {2, 2} fix the pressed cell, so every later move is measured from
    // it.
    select({2, 2});
    struct Case {
        bool* waiting;
        At at;
        int16_t pointer;
        const char* icon;
    } cases[] = {
        {nullptr, {2, 3}, 99, "ImgDr_cont"},
        {nullptr, {3, 4}, 99, "ImgDr_wire"},
        {&core::sheetView().InsertFilePending, {3, 5}, 14, ""},
        {&core::sheetView().BlockCopyPending, {3, 6}, 14, ""},
        {&core::sheetView().BlockCutPending, {3, 7}, 14, ""},
    };
    press({2, 2}, 1);
    releaseAt({2, 2}, 1);
    // Each case moves with no button to a different cell. Column 3 shows the contact icon and
    // column 4 the wire icon, while any pending insert, copy or cut gives pointer 14 and no icon.
    for (const Case& c : cases) {
        if (c.waiting)
            *c.waiting = true;
        w.icon.clear();
        w.pointer = 0;
        // A cell the mouse had not been over at the previous move.
        moveTo({c.at.row, int16_t(c.at.col)}, 0);
        EXPECT_EQ(w.pointer, c.pointer) << c.at.col;
        EXPECT_EQ(w.icon, c.icon) << c.at.col;
        if (c.waiting)
            *c.waiting = false;
    }
    // Within the same cell the picture is not set again.
    w.pointer = 0;
    // {3, 7} is the cell of the last case, so this move sets no pointer.
    moveTo({3, 7}, 0);
    EXPECT_EQ(w.pointer, 0);
}

// The drag picture is taken at the press. The image shows over odd columns only, and always on the
// dragged row whatever row the pointer is on.
TEST_F(Mouse, TheDragImageShowsOverOddColumnsOfTheDraggedRowAndAMoveWithoutButtonHidesIt)
{
    putRow(row(2), QStringLiteral("VCC NA:I1 WIRE NA:I2"));
    press({2, 3}, 1);
    EXPECT_EQ(w.dragPictureOf, 2 * 18 + 3);
    EXPECT_FALSE(w.dragShown);
    moveTo({2, 4}, 1);
    EXPECT_FALSE(w.dragShown) << "not over an even column";
    // The pointer row plays no part: the image stays on the dragged row.
    moveTo({5, 5}, 1);
    EXPECT_TRUE(w.dragShown);
    EXPECT_EQ(w.dragAt, 2 * 18 + 5);
    releaseAt({5, 5}, 1);
    EXPECT_FALSE(w.dragShown);
    EXPECT_EQ(rowWords(row(2)), QStringLiteral("VCC NA:I1 WIRE WIRE WIRE NA:I2"));
    w.dragShown = true;
    moveTo({5, 6}, 0);
    EXPECT_FALSE(w.dragShown);
}

// ---------------------------------------------------------------------------------------------
// Drag and drop

struct DragCase {
    const char* name;
    const char* row; // page row 2
    int16_t from;
    // Each entry is one move to that column of page row 2. The release happens at the last one, so
    // the list must not be empty.
    std::vector<int16_t> moves; // pointer columns, one move each, on page row 2
    const char* after;
    // Undos needed to get the page back. Each one must still see a changed page before it runs.
    int undos; // the undos that give the row back
};

void PrintTo(const DragCase& c, std::ostream* os)
{
    *os << c.name;
}

class DragRows : public Mouse, public ::testing::WithParamInterface<DragCase> {};

// A full rung of 18 cells, from VCC in column 0 to the coil in column 17.
const char* const kRung = "VCC NA:I1 WIRE NA:I2 WIRE WIRE WIRE WIRE WIRE WIRE WIRE WIRE WIRE WIRE WIRE WIRE WIRE BOB:Q1";

TEST_P(DragRows, MoveTheElementAlongItsRow)
{
    const DragCase& c = GetParam();
    putRow(row(2), QString::fromLatin1(c.row));
    const QStringList before = page();
    press({2, c.from}, 1);
    for (int16_t m : c.moves)
        moveTo({2, m}, 1);
    releaseAt({2, c.moves.back()}, 1);
    EXPECT_EQ(rowWords(row(2)), QString::fromLatin1(c.after));
    EXPECT_FALSE(core::sheetView().DragActive);
    EXPECT_TRUE(core::project().SheetModified);
    EXPECT_EQ(core::project().BuildState, 1);
    // Compares page rows 3 to 14 only.
    EXPECT_EQ(page().mid(3), before.mid(3)) << "no other row changes";
    for (int i = 0; i < c.undos; ++i) {
        EXPECT_NE(page(), before) << "undo " << i;
        w.UnFa();
    }
    EXPECT_EQ(page(), before);
}

// Dropping onto the NA in column 1 gives the row back unchanged and leaves nothing to undo.
INSTANTIATE_TEST_SUITE_P(
    Table, DragRows,
    ::testing::Values(
        DragCase{"na_3_to_7", kRung, 3, {4, 5, 6, 7},
                 "VCC NA:I1 WIRE WIRE WIRE WIRE WIRE NA:I2 WIRE WIRE WIRE WIRE WIRE WIRE WIRE WIRE WIRE BOB:Q1", 1},
        DragCase{"na_3_onto_the_na_in_1", kRung, 3, {2, 1}, kRung, 0},
        DragCase{"na_3_into_an_empty_row_to_7", "VCC NA:I1 WIRE NA:I2", 3, {4, 5, 6, 7},
                 "VCC NA:I1 WIRE WIRE WIRE WIRE WIRE NA:I2", 1},
        DragCase{"coil_17_to_13", "VCC NA:I1 WIRE NA:I2 WIRE WIRE WIRE WIRE WIRE WIRE WIRE WIRE WIRE WIRE WIRE WIRE WIRE BOB:Q1",
                 17, {16, 15, 14, 13}, "VCC NA:I1 WIRE NA:I2 WIRE WIRE WIRE WIRE WIRE WIRE WIRE WIRE WIRE BOB:Q1", 1},
        DragCase{"branch_junction_removed", "_ _ CURVA1 NA:I3 WIRE WIRE CURVA2", 3, {4, 5}, "_ _ CURVA1 WIRE WIRE NA:I3", 1},
        DragCase{"left_with_the_right_side_open", "VCC _ _ NA:I3", 3, {2, 1}, "VCC NA:I3", 1},
        DragCase{"released_over_an_even_column", "VCC NA:I1 WIRE NA:I2", 3, {4, 5, 6, 7, 8},
                 "VCC NA:I1 WIRE WIRE WIRE WIRE WIRE NA:I2", 1},
        DragCase{"even_column_right_of_an_element", "VCC NA:I1 WIRE NA:I2 WIRE WIRE WIRE NA:I5", 3, {4, 5, 6, 7, 8},
                 "VCC NA:I1 WIRE WIRE WIRE WIRE WIRE NA:I5 WIRE NA:I2", 1},
        DragCase{"onto_column_0_lands_in_1", "VCC _ _ NA:I3", 3, {2, 1, 0}, "VCC NA:I3", 1},
        // Past the last column and released there: the drag's changes are given back.
        DragCase{"out_past_column_17", kRung, 3, {4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18}, kRung, 0},
        // Reaching an empty column 17 drops at once; the same move's wire step then takes a
        // snapshot of the page after the drop, so the first undo shows no change.
        DragCase{"15_to_17_at_once", "VCC WIRE WIRE WIRE WIRE WIRE WIRE WIRE WIRE WIRE WIRE WIRE WIRE WIRE WIRE NA:I3", 15,
                 {16, 17}, "VCC WIRE WIRE WIRE WIRE WIRE WIRE WIRE WIRE WIRE WIRE WIRE WIRE WIRE WIRE WIRE WIRE NA:I3", 2}),
    [](const ::testing::TestParamInfo<DragCase>& info) { return std::string(info.param.name); });

// The dragged contact carries its comment, parameter text, function number and parameter slots to
// column 7. The source cell becomes a WIRE with -1 values and kinds and with types 0.
TEST_F(Mouse, TheDroppedElementCarriesItsWholeRecordAndTheSourceIsEmptied)
{
    putRow(row(2), QString::fromLatin1(kRung));
    putComment(row(2), 3, QStringLiteral("start button"));
    putParam(row(2), 3, 0, 1, 1, 42);
    putParam(row(2), 3, 1, 2, 5, -1);
    testsupport::putParameterText(row(2), 3, QStringLiteral("VW42.5"));
    // The names are set differently at both ends to show that TestoNomeFunzione_RC moves with
    // neither.
    core::sheet().TestoNomeFunzione_RC(row(2), 7) = QStringLiteral("target name");
    core::sheet().TestoNomeFunzione_RC(row(2), 3) = QStringLiteral("source name");
    stroke(1, {2, 3}, {{2, 4}, {2, 5}, {2, 6}, {2, 7}});

    const core::Sheet& s = core::sheet();
    EXPECT_EQ(s.TestoDescrizioneCella_RC(row(2), 7).trimmed(), QStringLiteral("start button"));
    EXPECT_EQ(s.TestoParametriFunzioneLogica_RC(row(2), 7).trimmed(), QStringLiteral("VW42.5"));
    EXPECT_EQ(s.NumeroFunzioneLogicaCella_RC(row(2), 7), 1);
    EXPECT_EQ(s.ValoreParametro_NRC0(0, row(2), 7), 42);
    EXPECT_EQ(s.TipoParametro_NRC0(1, row(2), 7), 5);
    EXPECT_EQ(s.AuxALParametro_NRC0(1, row(2), 7), 2);
    EXPECT_EQ(s.AuxALParametro_NRC0(2, row(2), 7), -1);
    // The displayed texts stay where they were; the variable table writes them again.
    EXPECT_EQ(s.TestoNomeFunzione_RC(row(2), 7), QStringLiteral("target name"));
    EXPECT_TRUE(link.changed);

    EXPECT_EQ(s.IndiceBitMapCella_RC(row(2), 3), core::WIRE);
    EXPECT_EQ(s.TestoFunzioneLogicaEnumero_RC(row(2), 3).trimmed(), QString());
    EXPECT_EQ(s.TestoDescrizioneCella_RC(row(2), 3).trimmed(), QString());
    EXPECT_EQ(s.IndiceTipoFunzioneLogicaCella_RC(row(2), 3), -1);
    for (int k = 0; k < core::ParamSlots; ++k) {
        EXPECT_EQ(s.ValoreParametro_NRC0(k, row(2), 3), -1);
        EXPECT_EQ(s.AuxALParametro_NRC0(k, row(2), 3), -1);
        EXPECT_EQ(s.TipoParametro_NRC0(k, row(2), 3), 0);
    }
}

// Selecting an element is no edit: a built program can still be sent afterwards.
TEST_F(Mouse, AClickOnAnElementWithoutAMoveChangesNoFlag)
{
    // A press and release on the contact with no move between them.
    putRow(row(2), QString::fromLatin1(kRung));
    const QStringList before = page();
    stroke(1, {2, 3}, {});
    EXPECT_EQ(page(), before);
    EXPECT_FALSE(core::project().SheetModified);
    EXPECT_EQ(core::project().BuildState, 2);
    EXPECT_EQ(w.snapshots, 0);
    EXPECT_FALSE(core::sheetView().DragActive);
    EXPECT_EQ(cursorIndex(), 2 * 18 + 3);
}

// Where the mouse was before the press does not count: the press is where the mouse is.
TEST_F(Mouse, APressWithoutAMoveBeforeItDragsFromThePressedCell)
{
    // A press with button 4 on page row 6, then a move over column 9 with no button. The later
    // press on {2, 3} must not take either of them as its start.
    putRow(row(2), QStringLiteral("VCC _ _ NA:I2 WIRE NA:I3"));
    putRow(row(6), QStringLiteral("VCC NA:I1"));
    // Over column 9 of another row, then a click on the contact in column 3.
    press({6, 1}, 4);
    moveTo({6, 9}, 0);
    const QStringList before = page();
    press({2, 3}, 1);
    releaseAt({2, 3}, 1);
    EXPECT_EQ(page(), before);
    // A first move to the left of the pressed cell is a move to the left.
    press({2, 3}, 1);
    moveTo({2, 2}, 1);
    moveTo({2, 1}, 1);
    releaseAt({2, 1}, 1);
    EXPECT_EQ(rowWords(row(2)), QStringLiteral("VCC NA:I2 _ WIRE WIRE NA:I3"));
}

// Out to the right gives the drag's snapshot back; the move back in and the wire steps after
// it are covered by a new one, so one undo after the drop gives exactly the page before.
TEST_F(Mouse, ADragThatLeftOnTheRightAndCameBackIsUndoneInOne)
{
    // Page row 1 is edited after a snapshot taken by hand. The second undo must then reach the
    // page from before that edit, so the drag took exactly one snapshot.
    putRow(row(2), QStringLiteral("VCC NA:I1 WIRE NA:I2"));
    const QStringList beforeEdit = page();
    // An edit before the drag, with its snapshot.
    w.GetStillPage(14, 17, kMouseFirst);
    putRow(row(1), QStringLiteral("VCC NA:I7"));
    const QStringList before = page();

    press({2, 3}, 1);
    moveTo({2, 4}, 1);
    moveTo({2, 5}, 1);
    // Column 18 lies past the last column, so this move takes the pointer out on the right. The
    // next move brings it back to column 9.
    moveTo({2, 18}, 1);
    moveTo({2, 9}, 1);
    releaseAt({2, 9}, 1);
    EXPECT_EQ(core::sheet().IndiceBitMapCella_RC(row(2), 9), core::NA);
    w.UnFa();
    EXPECT_EQ(page(), before);
    w.UnFa();
    EXPECT_EQ(page(), beforeEdit);
}

// A pending cut stops a left press from dragging, while a pending copy does not. Button 3 does not
// drag either.
TEST_F(Mouse, APendingCutKeepsALeftPressFromDraggingACopyDoesNot)
{
    putRow(row(2), QString::fromLatin1(kRung));
    core::sheetView().BlockCutPending = true;
    press({2, 3}, 1);
    EXPECT_FALSE(core::sheetView().DragActive);
    releaseAt({2, 3}, 1);
    core::sheetView().BlockCutPending = false;
    core::sheetView().BlockCopyPending = true;
    press({2, 3}, 1);
    EXPECT_TRUE(core::sheetView().DragActive);
    releaseAt({2, 3}, 1);
    // Right or both buttons never drag.
    core::sheetView().BlockCopyPending = false;
    press({2, 3}, 3);
    EXPECT_FALSE(core::sheetView().DragActive);
}

} // namespace
} // namespace editortest
