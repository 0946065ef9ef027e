// The sheet window's cursor, page scroll and fitting, decided without the window.
#include "tests/editor/editortest.h"

#include "platform/vb/programstate.h"

namespace editortest {
namespace {

// ---------------------------------------------------------------------------------------------
// Fitting

struct FitCase {
    // One row of the fitting table: the client and toolbar heights passed to fitSheet, the row
    // height in twips, and the four results the test expects back.
    const char* name;
    int32_t innerHeight;
    int32_t toolbar;
    // Holds twips despite its name: 480 twips is 32 pixels at 96 dots per inch, 15 twips a pixel.
    int32_t rowPixels; // 32 pixels in twips
    int32_t rows;
    int16_t visibleRows;
    int32_t height;
    int32_t scrollMax;
};

// Makes failure messages name the case by its name instead of printing its bytes.
void PrintTo(const FitCase& c, std::ostream* os)
{
    *os << c.name;
}

class Fitting : public ::testing::TestWithParam<FitCase> {};

TEST_P(Fitting, TheHeightGivesTheVisibleRowsTheScrollRangeAndTheWindowHeight)
{
    const FitCase& c = GetParam();
    // The 480 and core::StartSheetRows are the same in every case, so only the inner height,
    // toolbar and row height change between cases.
    const editor::SheetFit fit = editor::fitSheet(c.innerHeight, c.toolbar, 480, c.rowPixels, core::StartSheetRows);
    EXPECT_EQ(fit.rows, c.rows);
    EXPECT_EQ(fit.visibleRows, c.visibleRows);
    EXPECT_EQ(fit.height, c.height);
    EXPECT_EQ(fit.scrollMax, c.scrollMax);
}

// In every case, rows is (inner − toolbar − 35) / row height, cut toward zero, and height is
// toolbar + rows × row + 35. For the first case, (8000 − 635) / 480 = 15.3 gives 15 rows and a
// height of 600 + 7200 + 35. For an inner height of 0, −635 / 480 gives −1. Visible rows stop at
// 28 and never drop below 1, and each scrollMax plus its visible rows is 776.
INSTANTIATE_TEST_SUITE_P(
    Heights, Fitting,
    ::testing::Values(
        FitCase{"an_inner_8000_with_a_600_toolbar", 8000, 600, 480, 15, 15, 600 + 15 * 480 + 35, 761},
        FitCase{"room_for_exactly_28", 600 + 35 + 28 * 480, 600, 480, 28, 28, 600 + 28 * 480 + 35, 748},
        // The window's own height still counts the rows the height holds.
        FitCase{"room_for_40", 600 + 35 + 40 * 480, 600, 480, 40, 28, 600 + 40 * 480 + 35, 748},
        FitCase{"less_than_one_cell", 600 + 35 + 479, 600, 480, 0, 1, 600 + 35, 775},
        FitCase{"a_client_area_of_nothing", 0, 600, 480, -1, 1, 600 - 480 + 35, 775},
        // At 120 dots per inch a row of 32 pixels is 384 twips.
        FitCase{"rows_of_32_pixels_at_120_dpi", 8000, 600, 384, 15, 15, 600 + 15 * 384 + 35, 761}),
    [](const ::testing::TestParamInfo<FitCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Cursor steps

enum class Step { Right, Left, Up, Down };

// One cursor step from a page row and column, with the LastStepRight flag before and after the
// step.
struct StepCase {
    const char* name;
    int16_t pageRow;
    int16_t col;
    bool lastStepRight;
    Step step;
    int16_t pageRowAfter;
    int16_t colAfter;
    bool lastStepRightAfter;
    bool marked; // the mark and the position text moved
};

void PrintTo(const StepCase& c, std::ostream* os)
{
    *os << c.name;
}

// Joins the sheet fixture to gtest's parameter interface, since SheetUnits is already a test
// fixture.
class CursorSteps : public SheetUnits, public ::testing::WithParamInterface<StepCase> {};

TEST_P(CursorSteps, StayOnThePage)
{
    const StepCase& c = GetParam();
    // The page starts at sheet row 40, so every expected CurRow is 40 plus the page row.
    cursorAt(40, c.pageRow, c.col);
    // Set after cursorAt, which leaves this flag alone, so each case starts with its own
    // direction.
    core::sheetView().LastStepRight = c.lastStepRight;
    switch (c.step) {
    case Step::Right: editor::CursoreDestra(window); break;
    case Step::Left: editor::CursoreSinistra(window); break;
    case Step::Up: editor::CursoreSu(window); break;
    case Step::Down: editor::CursoreGiu(window); break;
    }
    const core::SheetView& v = core::sheetView();
    EXPECT_EQ(v.CurPageRow, c.pageRowAfter);
    EXPECT_EQ(v.CurCol, c.colAfter);
    EXPECT_EQ(v.CurRow, 40 + c.pageRowAfter);
    // Each page row holds 18 cells, so row 3, column 6 is cell 60.
    EXPECT_EQ(v.CurCellIndex, c.pageRowAfter * 18 + c.colAfter);
    EXPECT_EQ(v.LastStepRight, c.lastStepRightAfter);
    EXPECT_EQ(window.first, 40) << "a step never scrolls";
    // A step that cannot move logs nothing and writes no status panel. A step that moves marks the
    // new cell and writes panel 2 as the row and column.
    if (c.marked) {
        EXPECT_EQ(log, (Log{"mark " + std::to_string(v.CurCellIndex)}));
        EXPECT_EQ(v.HighlightedCellIndex, v.CurCellIndex);
        EXPECT_EQ(status.panels[2], QStringLiteral("Row %1  C%2").arg(40 + c.pageRowAfter).arg(c.colAfter));
    } else {
        EXPECT_EQ(log, Log{});
        EXPECT_TRUE(status.panels.empty());
    }
}

// Column 17 is the last and row 0 the first. Downwards, the limit is the 15 visible rows the
// fixture sets, so row 14 and a row already below it both stay put. Left and right at an edge
// still set the direction flag.
INSTANTIATE_TEST_SUITE_P(
    Steps, CursorSteps,
    ::testing::Values(StepCase{"right", 3, 5, false, Step::Right, 3, 6, true, true},
                      StepCase{"right_at_column_17_only_notes_the_way", 3, 17, false, Step::Right, 3, 17, true, false},
                      StepCase{"left", 3, 5, true, Step::Left, 3, 4, false, true},
                      StepCase{"left_at_column_0_only_notes_the_way", 3, 0, true, Step::Left, 3, 0, false, false},
                      StepCase{"up", 3, 5, true, Step::Up, 2, 5, true, true},
                      StepCase{"up_at_the_top_row", 0, 5, true, Step::Up, 0, 5, true, false},
                      StepCase{"down", 3, 5, false, Step::Down, 4, 5, false, true},
                      StepCase{"down_at_the_last_visible_row", 14, 5, false, Step::Down, 14, 5, false, false},
                      StepCase{"down_below_the_visible_rows", 20, 5, false, Step::Down, 20, 5, false, false}),
    [](const ::testing::TestParamInfo<StepCase>& info) { return std::string(info.param.name); });

TEST_F(SheetUnits, SelectingACellMakesItTheCursorAndTheRowTheCommandsActOn)
{
    // The page starts at row 7, so the clicked page row 5 becomes sheet row 12.
    cursorAt(7, 0, 0);
    core::sheetView().CellDialogOpen = true;
    // Cell 93 is page row 5, column 3, since 5 × 18 + 3 = 93.
    editor::SelezionaCasella_Click(window, 5 * 18 + 3);
    const core::SheetView& v = core::sheetView();
    EXPECT_EQ(log, (Log{"mark 93"}));
    EXPECT_EQ(v.CurPageRow, 5);
    EXPECT_EQ(v.CurCol, 3);
    EXPECT_EQ(v.CurRow, 12);
    EXPECT_EQ(v.SelRow, 12);
    EXPECT_EQ(v.CurCellIndex, 93);
    EXPECT_EQ(v.HighlightedCellIndex, 93);
    EXPECT_FALSE(v.CellDialogOpen);
    // Text 335, the row, two blanks, C and the column, with nothing else between them.
    EXPECT_EQ(status.panels[2], Variabili_A::LangText(335) + QStringLiteral("12  C3"));
    EXPECT_EQ(status.panels[2], QStringLiteral("Row 12  C3"));

    // Once the main window has loaded, the scroll bar takes the focus for the page keys.
    log.clear();
    // Once the main window is loaded, the click also focuses the scroll bar, and that is logged
    // before the mark.
    core::app().MainWindowLoaded = true;
    editor::SelezionaCasella_Click(window, 0);
    EXPECT_EQ(log, (Log{"focus", "mark 0"}));
}

// ---------------------------------------------------------------------------------------------
// Page scroll

TEST_F(SheetUnits, AScrollKeepsTheCursorsPageRowAndRedrawsThePage)
{
    // The cursor is on page row 4 of a page from row 0. Scrolling to 40 keeps page row 4, which
    // becomes sheet row 44 and cell 79.
    cursorAt(0, 4, 7);
    window.setFirstRow(40);
    const core::SheetView& v = core::sheetView();
    EXPECT_EQ(v.CurPageRow, 4);
    EXPECT_EQ(v.CurRow, 44);
    EXPECT_EQ(v.SelRow, 44);
    EXPECT_EQ(v.CurCellIndex, 4 * 18 + 7);
    // The scroll bar is off while the page changes: the monitor hears the new first row, the
    // cursor cell is marked again, the page is redrawn, and then the bar comes back on.
    EXPECT_EQ(log, (Log{"scroll off", "first row 40", "mark 79", "WritePage", "scroll on"}));
    EXPECT_EQ(status.panels[2], QStringLiteral("Row 44  C7"));
}

TEST_F(SheetUnits, AScrollRebuildsTheVariablesOnlyWhenTheirWindowIsLoadedAndAsksForIt)
{
    // Only a loaded variable window whose variables changed is rebuilt; either flag being false
    // skips the rebuild.
    struct Case {
        bool loaded;
        bool changed;
        bool rebuilt;
    } cases[] = {{true, true, true}, {true, false, false}, {false, true, false}};
    for (const Case& c : cases) {
        log.clear();
        link.variablesLoaded = c.loaded;
        link.changed = c.changed;
        // Each pass scrolls one row further, because setFirstRow ignores a row equal to the
        // current one and would log nothing.
        window.setFirstRow(window.first + 1);
        const bool rebuilt = std::find(log.begin(), log.end(), "update variables") != log.end();
        EXPECT_EQ(rebuilt, c.rebuilt) << c.loaded << c.changed;
        if (rebuilt) {
            EXPECT_EQ(log[1], "update variables") << "before the monitor hears of the row";
        }
    }
}

TEST_F(SheetUnits, WhileTheMonitorRunsAScrollDrawsWithItsWriterOfTheSystemFamily)
{
    // With the Debug button pressed, the monitor's writePage draws instead of WritePage and is
    // given the window's nt flag; 2 × 18 + 3 gives mark 39.
    link.debug = true;
    cursorAt(0, 2, 3);
    window.setFirstRow(40);
    EXPECT_EQ(log, (Log{"scroll off", "first row 40", "mark 39", "monitor page", "scroll on"}));
    log.clear();
    window.nt = false;
    // 51 differs from 40, so the second scroll runs; with nt false, the monitor is told the other
    // family.
    window.setFirstRow(51);
    EXPECT_EQ(log, (Log{"scroll off", "first row 51", "mark 39", "monitor page 9x", "scroll on"}));
}

TEST_F(SheetUnits, WhileTheMonitorRunsWithoutAWriterNothingIsDrawn)
{
    link.debug = true;
    // With no monitor installed, its two calls go to the missing-interface handler, and no
    // first-row line and no page appear in the log.
    editor::setSheetMonitor(nullptr);
    QStringList reports;
    vb::MissingInterfaceHandler previous = vb::setMissingInterfaceHandler([&](const QString& m) { reports << m; });
    window.setFirstRow(40);
    // The earlier handler is restored before the assertions, so an ASSERT that returns early
    // leaves no handler writing into this test's local list.
    vb::setMissingInterfaceHandler(std::move(previous));
    EXPECT_EQ(log, (Log{"scroll off", "mark 0", "scroll on"}));
    ASSERT_EQ(reports.size(), 2);
    EXPECT_TRUE(reports[0].contains(QStringLiteral("pageScrolled")));
    EXPECT_TRUE(reports[1].contains(QStringLiteral("writePage")));
}

TEST_F(SheetUnits, TheScrollBarComesBackOnWhenTheRedrawFails)
{
    // WritePage logs and then raises vb::Error; the scroll bar must still be turned back on as the
    // last logged step.
    window.writeFails = true;
    EXPECT_THROW(window.setFirstRow(40), vb::Error);
    EXPECT_EQ(log.back(), "scroll on");
}

// ---------------------------------------------------------------------------------------------
// A window that shrank

TEST_F(SheetUnits, AShrunkWindowTakesTheCursorOntoItsLastVisibleRow)
{
    // The cursor is on page row 14 of a page from 761. With only 10 rows visible, it moves to page
    // row 9, which is sheet row 770, and keeps column 5.
    cursorAt(761, 14, 5);
    core::sheetView().VisibleRows = 10;
    // The result is true when the cursor was moved.
    ASSERT_TRUE(editor::keepCursorOnPage(window));
    const core::SheetView& v = core::sheetView();
    EXPECT_EQ(v.CurPageRow, 9);
    EXPECT_EQ(v.CurRow, 770);
    EXPECT_EQ(v.SelRow, 770);
    EXPECT_EQ(v.CurCellIndex, 9 * 18 + 5);

    // A cursor that is still on the page stays.
    EXPECT_FALSE(editor::keepCursorOnPage(window));
    EXPECT_EQ(v.CurPageRow, 9);
}

} // namespace
} // namespace editortest
