// The sheet window's keys, toolbar and cell labels, decided without the window.
#include "tests/editor/editortest.h"

#include "editor/sheet_input.h"
#include "tests/support/sheetgrid.h"

namespace editortest {
namespace {

using testsupport::putCell;

// The cursor stands on sheet row 12, column 3 (page row 2 of the page from row 10); the row
// holds what a case puts there.
constexpr int32_t kKeysFirst = 10;
constexpr int16_t kKeysPageRow = 2;
// kKeysRow is 12; with 18 cells per page row, the cursor cell index is 2 * 18 + 3 = 39.
constexpr int kKeysRow = kKeysFirst + kKeysPageRow;
// The log entry that each case taking a snapshot expects.
const std::string kSnapshot = "snapshot 14,17,10";

// One key press on the cursor cell: calls is the log it must leave, consumed says whether the key
// comes back as 0, selRow is the row expected in SelRow for the keys that set it, and
// lastStepRight is the direction of the last step, which Backspace follows.
struct KeyCase {
    const char* name;
    int16_t key;
    int16_t col;
    const char* cursorCell; // word for the cursor cell; "" leaves it blank
    const char* rowStart;   // word for column 0
    Log calls;
    bool consumed;
    int32_t selRow = kKeysRow;
    bool lastStepRight = false;
};

void PrintTo(const KeyCase& c, std::ostream* os)
{
    *os << c.name;
}

class Keys : public SheetUnits, public ::testing::WithParamInterface<KeyCase> {};

// Shift and Ctrl with a key act as the key alone.
TEST_P(Keys, RunTheirOperationPlainWithShiftAndWithCtrl)
{
    const KeyCase& c = GetParam();
    // Shift values 0, 1 and 2 must all give the same result.
    for (int16_t shift : {0, 1, 2}) {
        SCOPED_TRACE(shift);
        core::InizializzaFoglioVariabili();
        if (*c.cursorCell)
            putCell(kKeysRow, c.col, QString::fromLatin1(c.cursorCell));
        if (*c.rowStart)
            putCell(kKeysRow, 0, QString::fromLatin1(c.rowStart));
        cursorAt(kKeysFirst, kKeysPageRow, c.col);
        // SelRow is cleared so the check below can tell the keys that set it (arrows, F7, F8) from
        // those that leave it at 0.
        core::sheetView().SelRow = 0;
        core::sheetView().LastStepRight = c.lastStepRight;
        log.clear();
        int16_t keyCode = c.key;
        editor::Form_KeyDown(window, keyCode, shift);
        EXPECT_EQ(log, c.calls);
        // Form_KeyDown sets a consumed key to 0 so that nothing else handles it; other keys come
        // back unchanged.
        EXPECT_EQ(keyCode, c.consumed ? 0 : c.key);
        const bool setsRow = c.key == editor::vbKeyUp || c.key == editor::vbKeyDown || c.key == editor::vbKeyF7
                             || c.key == editor::vbKeyF8;
        EXPECT_EQ(core::sheetView().SelRow, setsRow ? c.selRow : 0);
    }
}

// Indexes around 39: left 38, right 40, up 21, down 57; at column 0 or 17 the step is consumed
// without a move. F2 to F6 take a snapshot except F2 on an open contact, F3 on a closed one, F4 on
// a wire, F5 on an empty cell, F6 on a coil, and F2 or F6 on an even column; F1 takes none over a
// VCC rail, then steps right. Backspace erases, then steps the way the last step went, except at
// column 0. F7, F8, F9, F11, F12 and other keys stay unconsumed.
INSTANTIATE_TEST_SUITE_P(
    Table, Keys,
    ::testing::Values(
        KeyCase{"enter_opens_the_cursor_cell", editor::vbKeyReturn, 3, "NA", "", {"Casella_DblClick 39"}, true},
        KeyCase{"escape_without_a_waiting_import", editor::vbKeyEscape, 3, "", "", {}, false},
        KeyCase{"left", editor::vbKeyLeft, 3, "", "", {"mark 38"}, true},
        KeyCase{"right", editor::vbKeyRight, 3, "", "", {"mark 40"}, true},
        KeyCase{"right_at_the_edge", editor::vbKeyRight, 17, "", "", {}, true},
        KeyCase{"left_at_the_edge", editor::vbKeyLeft, 0, "", "", {}, true},
        KeyCase{"up", editor::vbKeyUp, 3, "", "", {"mark 21"}, true, kKeysRow - 1},
        KeyCase{"down", editor::vbKeyDown, 3, "", "", {"mark 57"}, true, kKeysRow + 1},
        KeyCase{"f1_without_a_rail", editor::vbKeyF1, 3, "", "", {"F1Vcc", kSnapshot, "mark 40"}, true},
        KeyCase{"f1_on_a_rail_takes_no_snapshot", editor::vbKeyF1, 3, "", "VCC", {"F1Vcc", "mark 40"}, true},
        KeyCase{"f2_on_an_odd_column", editor::vbKeyF2, 3, "", "", {"F2ContattoNA", kSnapshot}, true},
        KeyCase{"f2_on_an_open_contact", editor::vbKeyF2, 3, "NA", "", {"F2ContattoNA"}, true},
        KeyCase{"f2_on_an_even_column", editor::vbKeyF2, 4, "", "", {"F2ContattoNA"}, true},
        KeyCase{"f3_on_an_odd_column", editor::vbKeyF3, 3, "NA", "", {"F3ContattoNC", kSnapshot}, true},
        KeyCase{"f3_on_a_closed_contact", editor::vbKeyF3, 3, "NC", "", {"F3ContattoNC"}, true},
        KeyCase{"f4_on_an_empty_cell", editor::vbKeyF4, 4, "", "", {"F4Orizzontale", kSnapshot}, true},
        KeyCase{"f4_on_a_wire", editor::vbKeyF4, 4, "WIRE", "", {"F4Orizzontale"}, true},
        KeyCase{"f5_on_a_wire", editor::vbKeyF5, 4, "WIRE", "", {"F5Verticale", kSnapshot}, true},
        KeyCase{"f5_on_an_empty_cell", editor::vbKeyF5, 4, "", "", {"F5Verticale"}, true},
        KeyCase{"f6_on_an_odd_column", editor::vbKeyF6, 17, "WIRE", "", {"F6Bobina", kSnapshot}, true},
        KeyCase{"f6_on_a_coil", editor::vbKeyF6, 17, "BOB", "", {"F6Bobina"}, true},
        KeyCase{"f6_on_an_even_column", editor::vbKeyF6, 16, "", "", {"F6Bobina"}, true},
        KeyCase{"f7_inserts_at_the_cursor_row", editor::vbKeyF7, 3, "", "", {"InsertButton"}, false},
        KeyCase{"f8_deletes_the_cursor_row", editor::vbKeyF8, 3, "", "", {"DeleteButton"}, false},
        KeyCase{"f9", editor::vbKeyF9, 3, "", "", {"F9Taglia"}, false},
        KeyCase{"f10", editor::vbKeyF10, 3, "", "", {"F10Copia"}, true},
        KeyCase{"f11", editor::vbKeyF11, 3, "", "", {"F11Incolla"}, false},
        KeyCase{"f12", editor::vbKeyF12, 3, "", "", {"showFind"}, false},
        KeyCase{"backspace_after_a_step_right", editor::vbKeyBack, 3, "NA", "", {"CancellaCasella", "mark 40"}, true,
                kKeysRow, true},
        KeyCase{"backspace_after_a_step_left", editor::vbKeyBack, 3, "NA", "", {"CancellaCasella", "mark 38"}, true,
                kKeysRow, false},
        KeyCase{"backspace_at_the_left_edge", editor::vbKeyBack, 0, "", "", {"CancellaCasella"}, true, kKeysRow, false},
        KeyCase{"page_down_is_left_to_the_scroll_bar", 34, 3, "", "", {}, false},
        KeyCase{"a_letter", 65, 3, "", "", {}, false}),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

TEST_F(SheetUnits, EscapeCancelsAWaitingBlockImport)
{
    // A block import waits for its place; Escape drops it and resets the pointer, yet leaves the
    // key code for others to see.
    core::sheetView().InsertFilePending = true;
    window.pointer = 14;
    int16_t keyCode = editor::vbKeyEscape;
    editor::Form_KeyDown(window, keyCode, 0);
    EXPECT_FALSE(core::sheetView().InsertFilePending);
    EXPECT_EQ(window.pointer, 0);
    EXPECT_EQ(keyCode, editor::vbKeyEscape);
}

TEST_F(SheetUnits, EveryKeyIsDroppedWhileACellDialogIsOpen)
{
    // Cursor on index 39; the last check shows that no key moved it.
    cursorAt(kKeysFirst, kKeysPageRow, 3);
    core::sheetView().CellDialogOpen = true;
    core::sheetView().InsertFilePending = true;
    for (int16_t key : {editor::vbKeyEscape, editor::vbKeyLeft, editor::vbKeyRight, editor::vbKeyUp, editor::vbKeyDown,
                        editor::vbKeyReturn, editor::vbKeyF2, editor::vbKeyF7, editor::vbKeyBack}) {
        int16_t keyCode = key;
        editor::Form_KeyDown(window, keyCode, 1);
        // Used up, so that no arrow reaches the scroll bar either.
        EXPECT_EQ(keyCode, 0) << key;
    }
    EXPECT_EQ(log, Log{});
    // The waiting import survives even Escape while a dialog is open.
    EXPECT_TRUE(core::sheetView().InsertFilePending);
    EXPECT_EQ(core::sheetView().CurCellIndex, kKeysPageRow * 18 + 3);
}

// ---------------------------------------------------------------------------------------------
// Toolbar

TEST_F(SheetUnits, TheElementButtonsGoThroughTheKeyDispatch)
{
    struct Case {
        const char* button;
        Log calls;
    } cases[] = {
        {"vcc", {"F1Vcc", kSnapshot, "mark 40"}}, {"na", {"F2ContattoNA", kSnapshot}},
        {"nc", {"F3ContattoNC", kSnapshot}},      {"hor", {"F4Orizzontale", kSnapshot}},
        {"ver", {"F5Verticale"}},                 {"bob", {"F6Bobina", kSnapshot}},
    };
    // Each button leaves the log of its key: vcc, na, nc, hor and bob take a snapshot on the blank
    // cell, ver takes none, as F5 does on an empty cell, and vcc also steps right, as F1 does
    // without a rail.
    for (const Case& c : cases) {
        cursorAt(kKeysFirst, kKeysPageRow, 3);
        log.clear();
        editor::ToolbarSheet_ButtonClick(window, QString::fromLatin1(c.button));
        EXPECT_EQ(log, c.calls) << c.button;
    }
    // A contact or coil dialog open: the buttons do nothing either.
    log.clear();
    core::sheetView().CellDialogOpen = true;
    editor::ToolbarSheet_ButtonClick(window, QStringLiteral("na"));
    EXPECT_EQ(log, Log{});
}

TEST_F(SheetUnits, TheRowAndClipboardButtonsActOnTheCursorRow)
{
    struct Case {
        const char* button;
        Log calls;
        bool setsRow;
    } cases[] = {
        {"F7", {"InsertButton"}, true}, {"F8", {"DeleteButton"}, true}, {"F9", {"F9Taglia"}, false},
        {"F10", {"F10Copia"}, false},   {"F11", {"F11Incolla"}, false}, {"F12", {"showFind"}, false},
    };
    for (const Case& c : cases) {
        cursorAt(kKeysFirst, kKeysPageRow, 3);
        core::sheetView().SelRow = 0;
        log.clear();
        editor::ToolbarSheet_ButtonClick(window, QString::fromLatin1(c.button));
        EXPECT_EQ(log, c.calls) << c.button;
        // Only F7 and F8 set SelRow to the cursor row, as their keys do.
        EXPECT_EQ(core::sheetView().SelRow, c.setsRow ? kKeysRow : 0) << c.button;
    }
}

// F7 on the last visible row of the last page grows the sheet by a page and inserts nothing;
// elsewhere, also on the last row of another page, it inserts.
TEST_F(SheetUnits, F7OnTheLastRowOfTheSheetGrowsItByAPage)
{
    // rows is the sheet size before the press; cursorAt(window.max, 14, 3) puts the cursor on page
    // row 14, the last row of a 15-row page at the sheet's end.
    const int16_t rows = core::sheet().SheetRows;
    cursorAt(window.max, 14, 3);
    editor::ToolbarSheet_ButtonClick(window, QStringLiteral("F7"));
    // The two pointer entries wrap the growth, and no InsertButton is logged.
    EXPECT_EQ(log, (Log{"pointer 11", "pointer 0"}));
    EXPECT_EQ(core::sheet().SheetRows, rows + 15);
    // window.max follows the new size, SheetRows - 15, but window.first stays put, so the page
    // does not move.
    EXPECT_EQ(window.max, rows + 15 - 15);
    // The last new row, rows + 14, is blank through to column 17.
    EXPECT_EQ(core::sheet().IndiceBitMapCella_RC(rows + 14, 17), core::BLANK);
    EXPECT_EQ(window.first, rows - 15) << "the new rows appear when the user scrolls";

    log.clear();
    // With the page one row higher, page row 14 is no longer the sheet's last row, so F7 inserts.
    cursorAt(window.max - 1, 14, 3);
    editor::ToolbarSheet_ButtonClick(window, QStringLiteral("F7"));
    EXPECT_EQ(log, (Log{"InsertButton"}));

    // The key F7 in the same place as the growth inserts.
    log.clear();
    cursorAt(window.max, 14, 3);
    int16_t keyCode = editor::vbKeyF7;
    editor::Form_KeyDown(window, keyCode, 0);
    EXPECT_EQ(log, (Log{"InsertButton"}));
}

TEST_F(SheetUnits, TheSheetGrowsNoFurtherThan32767Rows)
{
    // Seven rows short of the largest sheet: the growth stops there.
    core::growSheetRows(int16_t(core::MaxSheetRows - 7 - core::sheet().SheetRows));
    // window.max is set by hand to match the grown sheet.
    window.max = core::sheet().SheetRows - 15;
    cursorAt(window.max, 14, 3);
    // A page of 15 rows is asked for but only seven fit, so the sheet stops at MaxSheetRows.
    editor::ToolbarSheet_ButtonClick(window, QStringLiteral("F7"));
    EXPECT_EQ(core::sheet().SheetRows, core::MaxSheetRows);
    EXPECT_EQ(window.max, core::MaxSheetRows - 15);

    // At the largest sheet the button says why nothing happens.
    log.clear();
    cursorAt(window.max, 14, 3);
    editor::ToolbarSheet_ButtonClick(window, QStringLiteral("F7"));
    EXPECT_EQ(core::sheet().SheetRows, core::MaxSheetRows);
    // The status message sits between the two pointer entries, in place of the growth.
    EXPECT_EQ(log, (Log{"pointer 11", "status The sheet cannot grow beyond 32767 rows", "pointer 0"}));
    EXPECT_EQ(window.max, core::MaxSheetRows - 15);
}

TEST_F(SheetUnits, TheNamesButtonShowsTheVariableWindowAndSwitchesTheView)
{
    // Pressed with the variable window not loaded: asked to rebuild, shown, rebuilt.
    window.pressed["F13"] = true;
    editor::ToolbarSheet_ButtonClick(window, QStringLiteral("F13"));
    EXPECT_EQ(log, (Log{"variables changed", "show variables", "update variables", "WritePage"}));
    EXPECT_TRUE(core::sheetView().ShowSymbolNames);

    // Released: a rebuild only if one is still asked for; the view switches back.
    log.clear();
    window.pressed["F13"] = false;
    link.changed = true;
    editor::ToolbarSheet_ButtonClick(window, QStringLiteral("F13"));
    EXPECT_EQ(log, (Log{"update variables", "WritePage"}));
    EXPECT_FALSE(core::sheetView().ShowSymbolNames);

    // A rebuild that leaves the request standing is tried once more; the view switches
    // whatever the button shows.
    log.clear();
    window.pressed["F13"] = true;
    link.changed = true;
    // rebuildClears false makes the rebuild leave link.changed set, so the second update in the
    // log is the single retry.
    link.rebuildClears = false;
    editor::ToolbarSheet_ButtonClick(window, QStringLiteral("F13"));
    EXPECT_EQ(log, (Log{"show variables", "update variables", "update variables", "WritePage"}));
    EXPECT_TRUE(core::sheetView().ShowSymbolNames);
    log.clear();
    editor::ToolbarSheet_ButtonClick(window, QStringLiteral("F13"));
    EXPECT_FALSE(core::sheetView().ShowSymbolNames);
}

TEST_F(SheetUnits, TheFontButtonChoosesTheCellFontOrTheDefaultOne)
{
    core::Settings& s = core::settings();
    s.CellFontName = QStringLiteral("DejaVu Serif");
    s.CellFontSize = 11;
    s.CellFontBold = true;
    s.CellFontUnderline = true;
    window.pressed["F14"] = true;
    // Pressed, the button sets the cell font from the settings with bold and underline; released,
    // it sets the default font at size 8; each change is followed by WritePage.
    editor::ToolbarSheet_ButtonClick(window, QStringLiteral("F14"));
    window.pressed["F14"] = false;
    editor::ToolbarSheet_ButtonClick(window, QStringLiteral("F14"));
    EXPECT_EQ(log, (Log{"CambiaFont DejaVu Serif 11 bold underline", "WritePage", "CambiaFont MS Sans Serif 8", "WritePage"}));
}

TEST_F(SheetUnits, TheCommentsButtonSwitchesThemOffAndOn)
{
    // Each press toggles HideComments, starting from shown, and rewrites the page.
    for (bool hidden : {true, false}) {
        log.clear();
        editor::ToolbarSheet_ButtonClick(window, QStringLiteral("F15"));
        EXPECT_EQ(core::sheetView().HideComments, hidden);
        EXPECT_EQ(log, (Log{"WritePage"}));
    }
}

// ---------------------------------------------------------------------------------------------
// Cell labels

TEST_F(SheetUnits, APressOnALabelSelectsItsCellTheRightButtonAlsoErases)
{
    // The right (2) and both (3) buttons also forward the press with all its arguments; while the
    // monitor runs (link.debug) nothing happens and the cursor stays on index 0, where cursorAt
    // put it.
    struct Case {
        const char* name;
        bool debug;
        int16_t button;
        Log calls;
    } cases[] = {
        {"left", false, 1, {"mark 40"}},
        {"right", false, 2, {"mark 40", "Casella_MouseDown 40 2 1 120 45"}},
        {"both", false, 3, {"mark 40", "Casella_MouseDown 40 3 1 120 45"}},
        {"left while the monitor runs", true, 1, {}},
        {"right while the monitor runs", true, 2, {}},
    };
    for (const Case& c : cases) {
        cursorAt(kKeysFirst, 0, 0);
        log.clear();
        link.debug = c.debug;
        editor::CasellaText_MouseDown(window, 40, c.button, 1, 120.f, 45.f);
        EXPECT_EQ(log, c.calls) << c.name;
        EXPECT_EQ(core::sheetView().CurCellIndex, c.debug ? 0 : 40) << c.name;
    }
}

TEST_F(SheetUnits, OnlyMovesWithTheRightButtonGoOnFromALabel)
{
    // Buttons 0 and 1 forward nothing; button 2 forwards the move with its coordinates unchanged.
    editor::CasellaText_MouseMove(window, 40, 0, 0, 10.f, 10.f);
    editor::CasellaText_MouseMove(window, 40, 1, 0, 10.f, 10.f);
    EXPECT_EQ(log, Log{});
    editor::CasellaText_MouseMove(window, 40, 2, 0, 600.f, 10.f);
    EXPECT_EQ(log, (Log{"Casella_MouseMove 40 2 0 600 10"}));
}

TEST_F(SheetUnits, ADoubleClickOnALabelSelectsAndOpensItsCell)
{
    // Selects cell 40, then opens it; while the monitor runs, neither happens.
    editor::CasellaText_DblClick(window, 40);
    EXPECT_EQ(log, (Log{"mark 40", "Casella_DblClick 40"}));
    log.clear();
    link.debug = true;
    editor::CasellaText_DblClick(window, 41);
    EXPECT_EQ(log, Log{});
}

TEST_F(SheetUnits, AClickOnACellRefreshesTheVariablesWhileTheirWindowIsLoaded)
{
    struct Case {
        bool loaded;
        bool debug;
        bool refreshed;
    } cases[] = {{true, false, true}, {false, false, false}, {true, true, false}};
    // The refresh happens only with the variable window loaded and the monitor off.
    for (const Case& c : cases) {
        log.clear();
        link.variablesLoaded = c.loaded;
        link.debug = c.debug;
        editor::Casella_Click(window);
        EXPECT_EQ(log, c.refreshed ? Log{"update variables"} : Log{}) << c.loaded << c.debug;
    }
}

} // namespace
} // namespace editortest
