// The mouse on the sheet window itself: real presses, moves with the button held and releases
// on the grid of an offscreen window, checked on the sheet arrays.
#include "tests/editor/editortest.h"
#include "tests/editor/windowrows.h"

#include "editor/formsheet.h"
#include "platform/shell/paths.h"
#include "tests/support/mouse.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/sheetgrid.h"

#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QToolBar>

namespace editortest {
namespace {

using testsupport::putRow;
using testsupport::rowWords;

// Each test gets a fresh temporary directory, scripted dialogs and an MDI area that holds the real
// sheet form. Members are destroyed in reverse order of declaration, so the area goes first, then
// windowRows, then the scripted dialogs and the directory.
class MouseOnTheWindow : public SheetUnits {
protected:
    void SetUp() override
    {
        SheetUnits::SetUp();
        // The executable directory points into the temporary directory, so files the form looks up
        // next to the executable come from there for this test only.
        shell::setExeDirForTests(dir.path());
        core::setProjectUi(&windowRows);
        core::project().PlcChosen = true;
        // BuildState starts at 2, so a test can tell an edit by its drop to 1 and a plain
        // selection by its staying at 2.
        core::project().BuildState = 2;
    }

    // Loads the form, puts it frameless into the area and sizes the area to the toolbar's height
    // plus 15 * 32 + 3 pixels. Form_Resize then lays the grid out for that size, and show maps it
    // so the grid can take real mouse events. MainWindowLoaded is set only after show.
    FormSheet& open()
    {
        FormSheet& form = FormSheet::Load();
        area.addSubWindow(&form, Qt::FramelessWindowHint);
        area.resize(900, form.ToolbarSheet->sizeHint().height() + 15 * 32 + 3);
        form.Form_Resize();
        area.show();
        core::app().MainWindowLoaded = true;
        return form;
    }
    // The middle of the grid cell on page row r, column c.
    QPoint cell(int r, int c) { return FormSheet::Load().Grid->pixelRect(FormSheet::Load().Casella(r * 18 + c)).center(); }
    // The first move lets the grid see the pointer arrive before the press. Each point in through
    // is sent as a move with the button held. The release happens at the last point, or at from
    // when through is empty.
    void drag(Qt::MouseButton button, QPoint from, std::initializer_list<QPoint> through)
    {
        QWidget* grid = FormSheet::Load().Grid;
        testsupport::move(grid, from);
        testsupport::press(grid, from, button);
        for (const QPoint& p : through)
            testsupport::move(grid, p, button);
        testsupport::release(grid, through.size() ? *(through.end() - 1) : from, button);
    }

    testsupport::TempDir dir;
    dialogs::ScopedScriptedDialogs scripted;
    WindowRows windowRows;
    QMdiArea area;
};

// The press at (2, 4) and the held moves down to (3, 4) and then right to (3, 6) leave a vertical
// wire in row 2 and a bend followed by two wires in row 3. After the release the pointer is back
// to 0, and a single UnFa clears both rows, so the whole stroke is one undo step.
TEST_F(MouseOnTheWindow, AStrokeDrawsAndOneUndoTakesItBack)
{
    FormSheet& form = open();
    drag(Qt::LeftButton, cell(2, 4), {cell(3, 4), cell(3, 5), cell(3, 6)});
    EXPECT_EQ(rowWords(2), QStringLiteral("_ _ _ _ WIREV"));
    EXPECT_EQ(rowWords(3), QStringLiteral("_ _ _ _ CURVA2 WIRE WIRE"));
    EXPECT_EQ(form.MousePointer, 0);
    form.UnFa();
    EXPECT_EQ(rowWords(2), QString());
    EXPECT_EQ(rowWords(3), QString());
}

TEST_F(MouseOnTheWindow, ARightDragErasesWithTheEraserPointer)
{
    putRow(2, QStringLiteral("VCC NA:I1 WIRE NA:I2"));
    FormSheet& form = open();
    QWidget* grid = form.Grid;
    testsupport::move(grid, cell(2, 1));
    testsupport::press(grid, cell(2, 1), Qt::RightButton);
    testsupport::move(grid, cell(2, 2), Qt::RightButton);
    // The first held right move is enough to switch to pointer 99 with the eraser bitmap as the
    // cursor.
    EXPECT_EQ(form.MousePointer, 99);
    EXPECT_EQ(form.MouseIcon, form.ImgEraser);
    EXPECT_EQ(form.cursor().shape(), Qt::BitmapCursor);
    testsupport::move(grid, cell(2, 3), Qt::RightButton);
    testsupport::release(grid, cell(2, 3), Qt::RightButton);
    // Columns 1 and 2 are blanked, while the rail at column 0 and the contact at column 3, where
    // the release happened, stay.
    EXPECT_EQ(rowWords(2), QStringLiteral("VCC _ _ NA:I2"));
    // A move without a button over an even column shows the wire pointer, over an odd one the
    // contact pointer.
    testsupport::move(grid, cell(4, 6));
    EXPECT_EQ(form.MouseIcon, form.ImgDr_wire);
    testsupport::move(grid, cell(4, 7));
    EXPECT_EQ(form.MouseIcon, form.ImgDr_cont);
}

TEST_F(MouseOnTheWindow, ADraggedContactShowsItsImageOverOddColumnsAndLandsWhereReleased)
{
    putRow(2, QStringLiteral("VCC NA:I1 WIRE NA:I2"));
    FormSheet& form = open();
    QWidget* grid = form.Grid;
    testsupport::move(grid, cell(2, 3));
    testsupport::press(grid, cell(2, 3));
    // The press on the contact at column 3 selects it without touching the build state; only the
    // release below changes the sheet.
    EXPECT_EQ(core::project().BuildState, 2) << "a press only selects";
    for (int c : {4, 5})
        testsupport::move(grid, cell(2, c), Qt::LeftButton);
    // The reference is taken once, so the check after the final move reads the same image's
    // visibility.
    const render::GridImage& image = form.Casella(render::DragImageIndex);
    EXPECT_TRUE(image.isVisible());
    // Index 2 * 18 + 5 = 41 is the cell under the last held move, so the image follows the pointer
    // cell by cell.
    EXPECT_EQ(image.left(), form.Casella(2 * 18 + 5).left());
    EXPECT_EQ(image.top(), form.Casella(2 * 18 + 5).top());
    EXPECT_EQ(image.picture(), form.ImageListSheetWhite.Overlay(QStringLiteral("NEW_BLANK"), QStringLiteral("NA")));
    // The image takes no mouse events: a move over it still reaches the cell below.
    EXPECT_EQ(form.Grid->hitAt(cell(2, 5)).index, 2 * 18 + 5);
    const QDir shots(QStringLiteral(LADRIX_SCREENSHOT_DIR));
    // mkpath creates the screenshot directory when it is missing; the saved picture is not
    // checked.
    shots.mkpath(QStringLiteral("."));
    form.grab().save(shots.filePath(QStringLiteral("sheet_drag.png")));

    for (int c : {6, 7})
        testsupport::move(grid, cell(2, c), Qt::LeftButton);
    testsupport::release(grid, cell(2, 7));
    // The contact lands in column 7 where the button was released, and columns 3 to 6, which it
    // left, are filled with wires.
    EXPECT_EQ(rowWords(2), QStringLiteral("VCC NA:I1 WIRE WIRE WIRE WIRE WIRE NA:I2"));
    EXPECT_EQ(form.CasellaText(2 * 18 + 7).caption().trimmed(), QStringLiteral("I2"));
    EXPECT_EQ(core::project().BuildState, 1);
    testsupport::move(grid, cell(5, 5));
    // A move without a button after the drop hides the drag image again.
    EXPECT_FALSE(image.isVisible());
}

// Double-clicking the wire in odd column 3 turns it into an unnamed open contact and puts a wire
// after it in column 4. The cursor moves on to column 5, while the selection stays on column 3.
// The LangText(337) status line is written exactly once.
TEST_F(MouseOnTheWindow, ADoubleClickOnAWireOfAnOddColumnMakesAContact)
{
    putRow(2, QStringLiteral("VCC WIRE WIRE WIRE"));
    FormSheet& form = open();
    testsupport::move(form.Grid, cell(2, 3));
    testsupport::doubleClick(form.Grid, cell(2, 3));
    EXPECT_EQ(rowWords(2), QStringLiteral("VCC WIRE WIRE NA:? WIRE"));
    EXPECT_EQ(core::sheetView().CurCol, 5);
    EXPECT_EQ(core::sheetView().SelCol, 3);
    EXPECT_EQ(std::count(log.begin(), log.end(), "status " + str(Variabili_A::LangText(337))), 1);
}

TEST_F(MouseOnTheWindow, ABlockCutFromTheToolbarAndAClickPastesElsewhereWithF11)
{
    for (int r = 2; r <= 4; ++r)
        putRow(r, QStringLiteral("VCC NA:I%1 WIRE NC:I%2 WIRE WIRE WIRE WIRE WIRE WIRE WIRE WIRE WIRE WIRE WIRE WIRE WIRE BOB:Q%1")
                      .arg(r)
                      .arg(r + 10));
    const QStringList rung{rowWords(2), rowWords(3), rowWords(4)};
    FormSheet& form = open();
    QWidget* grid = form.Grid;
    testsupport::press(grid, cell(2, 0));
    testsupport::release(grid, cell(2, 0));
    form.ToolbarButton(QStringLiteral("F9"))->trigger();
    testsupport::move(grid, cell(3, 0));
    // F9 after selecting column 0 of row 2 sets pointer 14 for the next click.
    EXPECT_EQ(form.MousePointer, 14);

    testsupport::press(grid, cell(4, 0));
    testsupport::release(grid, cell(4, 0));
    // The second click, at row 4, ends the cut: the pointer is back to 0 and rows 2 to 4 are
    // emptied in the arrays. Their contact cells show the blank picture and hide their labels.
    EXPECT_EQ(form.MousePointer, 0);
    const imagelist::Picture blank = form.ImageListSheetWhite.Overlay(QStringLiteral("NEW_BLANK"), QStringLiteral("BLANK"));
    for (int r = 2; r <= 4; ++r) {
        EXPECT_EQ(rowWords(r), QString()) << r;
        EXPECT_EQ(form.Casella(r * 18 + 1).picture(), blank) << r;
        EXPECT_FALSE(form.CasellaText(r * 18 + 1).isVisible()) << r;
    }

    testsupport::press(grid, cell(8, 0));
    testsupport::release(grid, cell(8, 0));
    form.ToolbarButton(QStringLiteral("F11"))->trigger();
    // F11 with the cursor on row 8 writes the three cut rows into rows 8 to 10 in their old order.
    // The middle one, first cut from row 3, shows I3 in column 1.
    EXPECT_EQ((QStringList{rowWords(8), rowWords(9), rowWords(10)}), rung);
    EXPECT_EQ(form.CasellaText(9 * 18 + 1).caption().trimmed(), QStringLiteral("I3"));
    const QDir shots(QStringLiteral(LADRIX_SCREENSHOT_DIR));
    shots.mkpath(QStringLiteral("."));
    form.grab().save(shots.filePath(QStringLiteral("sheet_block_paste.png")));

    // F8 on the pasted rung's first row moves it up into the free row above.
    form.ToolbarButton(QStringLiteral("F8"))->trigger();
    // Row 7 was empty, so the block moves up by one and leaves row 10 empty.
    EXPECT_EQ((QStringList{rowWords(7), rowWords(8), rowWords(9)}), rung);
    EXPECT_EQ(rowWords(10), QString());
}

} // namespace
} // namespace editortest
