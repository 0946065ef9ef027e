// The find window with the real sheet window: its load by F12 and unload by its close box, the
// pre-filled text, the grids a search fills and the labels it shows, the jump to a result on a
// 10,000-row sheet with 28 and 27 visible rows and after the sheet window shrank, the layout
// rules and the topmost flag.
#include "tests/editor/editortest.h"
#include "tests/editor/longsheet.h"

#include "editor/formfinde.h"
#include "editor/formsheet.h"
#include "editor/sheet_input.h"
#include "platform/shell/moduloapi.h"
#include "platform/shell/windows.h"
#include "tests/support/clipping.h"
#include "tests/support/pageshots.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/sheetgrid.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QTest>
#include <QToolBar>

namespace editortest {
namespace {

using testsupport::putCell;
using testsupport::putComment;
using testsupport::putParameterText;

// A 10,000-row sheet: M7 contacts on column 5 every 997 rows, one closed M7 contact and two M7
// coils, and on row 5000 a comment and an IF block to search for by comment and by parameter.
class FindWindowTest : public SheetUnits {
protected:
    void SetUp() override
    {
        SheetUnits::SetUp();
        allocateBlankSheet(10000);
        for (int r = 0; r < 10000; r += 997)
            putCell(r, 5, "NA:M7");
        // Odd row 3 gets the closed contact on column 3; even rows 5000 and 9998 get coils on
        // column 17.
        for (int32_t r : {3, 5000, 9998})
            putCell(r, r % 2 ? 3 : 17, r % 2 ? "NC:M7" : "BOB:M7");
        putComment(5000, 1, "level switch");
        putCell(5000, 2, "IFF:IF");
        putParameterText(5000, 2, "D7 > 10");
    }

    // Loads the sheet window into a frameless subwindow and sizes it for the given number of
    // visible rows before showing it.
    FormSheet& open(int rows)
    {
        FormSheet& form = FormSheet::Load();
        area.addSubWindow(&form, Qt::FramelessWindowHint);
        resizeTo(rows);
        area.show();
        return form;
    }
    void resizeTo(int rows)
    {
        FormSheet& form = *FormSheet::instance();
        // 32 pixels per sheet row, plus the toolbar and 3 pixels, make Form_Resize see exactly
        // that many visible rows, which jumpTo asserts through VisibleRows; 28 rows give the
        // toolbar height plus 899 pixels.
        area.resize(900, form.ToolbarSheet->sizeHint().height() + rows * 32 + 3);
        form.Form_Resize();
    }
    FormFindE& search(const QString& text, bool names, bool parameters, bool comments)
    {
        // Fills the text and the three switches on the window Show returns and presses Find, as a
        // user would.
        FormFindE& find = FormFindE::Show();
        find.Text1->setText(text);
        find.CheckIstr->setChecked(names);
        find.CheckArg->setChecked(parameters);
        find.CheckDescr->setChecked(comments);
        find.BttnFind_Click();
        return find;
    }
    // Starts at grid row 1 because row 0 holds the headings.
    static QStringList column(grid::FlexGrid& g, int col)
    {
        QStringList texts;
        for (int r = 1; r < g.Rows(); ++r)
            texts << g.TextMatrix(r, col);
        return texts;
    }

    dialogs::ScopedScriptedDialogs scripted;
    QMdiArea area;
};

TEST_F(FindWindowTest, F12LoadsItTheCloseBoxUnloadsItAndTheNextF12LoadsItAnew)
{
    FormSheet& sheet = open(28);
    // The page starts at row 4990, so page row 10 is sheet row 5000.
    sheet.PageScrol->setValue(4990);
    sheet.SelezionaCasella_Click(10 * 18 + 16); // row 5000, column 16: an empty cell
    // Form_KeyDown takes the key code by reference and may change it, so the code needs a
    // variable, which is set again before the second press.
    int16_t f12 = editor::vbKeyF12;
    sheet.Form_KeyDown(f12, 0);
    ASSERT_TRUE(FormFindE::IsLoaded());
    FormFindE& find = *FormFindE::instance();
    EXPECT_TRUE(find.isVisible());
    EXPECT_TRUE(find.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(find.Text1->text(), QString()) << "an empty cell without a comment";
    EXPECT_EQ(find.windowTitle(), QStringLiteral("Find"));
    EXPECT_EQ(find.CheckIstr->text(), QStringLiteral("Contact/Coil"));
    EXPECT_TRUE(find.CheckIstr->isChecked());
    EXPECT_FALSE(find.CheckArg->isChecked());
    EXPECT_FALSE(find.CheckDescr->isChecked());
    for (grid::FlexGrid* g : {find.MSFlexGridFind, find.MSFlexGridFind2}) {
        EXPECT_EQ(g->Rows(), 2);
        EXPECT_EQ(g->TextMatrix(0, 0), QStringLiteral("Coord"));
        EXPECT_EQ(g->TextMatrix(0, 1), QStringLiteral("Element"));
        EXPECT_EQ(g->TextMatrix(0, 2), QStringLiteral("Comment"));
        EXPECT_EQ(g->ColWidth(0) + g->ColWidth(1) + g->ColWidth(2), find.MSFlexGridFind->Width()) << "the columns fill the grid";
    }

    // Shown again, not loaded again: the text typed stays.
    find.Text1->setText(QStringLiteral("typed"));
    // Column 17 of row 5000 holds the M7 coil; the text stays "typed" because the window is only
    // shown again, and the coil's name appears only after the reload below.
    sheet.SelezionaCasella_Click(10 * 18 + 17);
    sheet.ToolbarButton(QStringLiteral("F12"))->trigger();
    EXPECT_EQ(FormFindE::instance(), &find);
    EXPECT_EQ(find.Text1->text(), QStringLiteral("typed"));

    // Closing unloads the window, so the next F12 builds a new one and fills the text from the
    // cursor cell.
    find.close();
    EXPECT_FALSE(FormFindE::IsLoaded());
    sheet.Form_KeyDown(f12 = editor::vbKeyF12, 0);
    ASSERT_TRUE(FormFindE::IsLoaded());
    EXPECT_EQ(FormFindE::instance()->Text1->text(), QStringLiteral("M7")) << "the name of the cursor cell";
}

TEST_F(FindWindowTest, ASearchFillsBothGridsAndAJumpShowsTheCellInTheSheet)
{
    FormSheet& sheet = open(28);
    FormFindE& find = search(QStringLiteral("m7"), true, false, false);
    QStringList elements;
    // Contacts on column 5 every 997 rows, with the closed contact of row 3 placed second, because
    // results come in row order.
    for (int r = 0; r < 10000; r += 997)
        elements << QStringLiteral("R%1-C5").arg(r);
    elements.insert(1, QStringLiteral("R3-C3"));
    EXPECT_EQ(column(*find.MSFlexGridFind, 0), elements);
    // Grid row 2 is the closed contact of row 3, shown with the "/" of a name match.
    EXPECT_EQ(find.MSFlexGridFind->TextMatrix(2, 1), QStringLiteral("/M7"));
    EXPECT_EQ(column(*find.MSFlexGridFind2, 0), (QStringList{QStringLiteral("R5000-C17"), QStringLiteral("R9998-C17")}));

    // The heading row is no result.
    find.MSFlexGridFind2->setRow(0);
    find.MSFlexGridFind2_Click();
    EXPECT_EQ(sheet.PageScrol->value(), 0);

    // Resizes the sheet window, clicks a coil result, and checks the page top, the cursor's page
    // row and column, and the selected row, which must be the found row.
    const auto jumpTo = [&](int visible, int gridRow, int32_t first, int16_t pageRow) {
        resizeTo(visible);
        ASSERT_EQ(core::sheetView().VisibleRows, visible);
        find.MSFlexGridFind2->setRow(gridRow);
        find.MSFlexGridFind2_Click();
        const core::SheetView& v = core::sheetView();
        EXPECT_EQ(sheet.PageScrol->value(), first) << visible << " rows, result " << gridRow;
        EXPECT_EQ(v.CurPageRow, pageRow) << visible << " rows, result " << gridRow;
        EXPECT_EQ(v.CurCol, 17);
        EXPECT_EQ(v.SelRow, first + pageRow);
    };
    // With 28 rows, row 5000 is centred on page row 14; row 9998 stops the page at the last
    // possible top, 10000 - 28, on page row 26; with 27 rows the middle is page row 13.
    jumpTo(28, 1, 5000 - 14, 14);
    jumpTo(28, 2, 10000 - 28, 26);
    jumpTo(27, 1, 5000 - 13, 13);
    jumpTo(27, 2, 10000 - 27, 25);
    // The sheet window shrank after the load: the found cell still stands on a visible row.
    jumpTo(15, 1, 5000 - 7, 7);
    // Page row 7, column 1 holds row 5000's comment, so the label shows it only if the page was
    // redrawn from row 4993.
    EXPECT_EQ(sheet.CasellaText(7 * 18 + 1).caption(), QStringLiteral("level switch")) << "the page was drawn";

    resizeTo(28);
    // Grid row 2 of the contacts is R3-C3: row 3 fits on the first page, so the page stays at 0
    // and the cursor index is 3 * 18 + 3 = 57.
    find.MSFlexGridFind->setRow(2);
    find.MSFlexGridFind_Click();
    EXPECT_EQ(sheet.PageScrol->value(), 0);
    EXPECT_EQ(core::sheetView().CurCellIndex, 3 * 18 + 3);
}

TEST_F(FindWindowTest, AClickOrEnterOnAResultJumps)
{
    FormSheet& sheet = open(28);
    FormFindE& find = search(QStringLiteral("M7"), true, false, false);
    grid::FlexGrid& coils = *find.MSFlexGridFind2;
    coils.Refresh();
    const QRect second = coils.cellRect(2, 1);
    // An empty rectangle would send the click to no result, so the test stops there.
    ASSERT_FALSE(second.isEmpty());
    // cellRect is in grid coordinates and the click goes to the viewport, hence mapFrom; grid row
    // 2 is the coil of row 9998.
    QTest::mouseClick(coils.viewport(), Qt::LeftButton, Qt::NoModifier, coils.viewport()->mapFrom(&coils, second.center()));
    EXPECT_EQ(sheet.PageScrol->value(), 10000 - 28);
    EXPECT_EQ(core::sheetView().CurRow, 9998);

    coils.setRow(1);
    // Enter on grid row 1 jumps to the coil of row 5000, the same way a click does.
    QTest::keyClick(&coils, Qt::Key_Return);
    EXPECT_EQ(core::sheetView().CurRow, 5000);
}

TEST_F(FindWindowTest, ACommentOnlySearchShowsTheCommentLabelUntilANameSearchFinds)
{
    open(28);
    FormFindE& find = search(QStringLiteral("switch"), false, false, true);
    EXPECT_EQ(column(*find.MSFlexGridFind, 0), QStringList{QStringLiteral("R5000-C1")});
    EXPECT_EQ(column(*find.MSFlexGridFind, 2), QStringList{QStringLiteral("level switch")});
    // A comment-only search uses only the first grid: the coil grid and both element labels hide,
    // and the comment label shows.
    EXPECT_FALSE(find.MSFlexGridFind2->isVisible());
    EXPECT_FALSE(find.LabelBobine->isVisible());
    EXPECT_FALSE(find.LabelContatti->isVisible());
    EXPECT_TRUE(find.LabelDescr->isVisible());

    // Nothing found: nothing changes.
    search(QStringLiteral("absent"), true, true, false);
    // An empty result leaves only the heading row, while the labels and the hidden coil grid stay
    // as the last search left them.
    EXPECT_EQ(find.MSFlexGridFind->Rows(), 1);
    EXPECT_TRUE(find.LabelDescr->isVisible());
    EXPECT_FALSE(find.MSFlexGridFind2->isVisible());

    search(QStringLiteral("d7"), false, true, false);
    // A parameter match is an element result, so the layout goes back to two grids with their
    // labels.
    EXPECT_EQ(column(*find.MSFlexGridFind, 1), QStringList{QStringLiteral("IFD7 > 10")});
    EXPECT_TRUE(find.MSFlexGridFind2->isVisible());
    EXPECT_TRUE(find.LabelBobine->isVisible());
    EXPECT_TRUE(find.LabelContatti->isVisible());
    EXPECT_FALSE(find.LabelDescr->isVisible());

    // An empty text empties both grids.
    search(QString(), true, true, true);
    EXPECT_EQ(find.MSFlexGridFind->Rows(), 1);
    EXPECT_EQ(find.MSFlexGridFind2->Rows(), 1);
}

TEST_F(FindWindowTest, TheWindowTouchesTheRightEdgeOfTheScreen)
{
    open(28);
    FormFindE& find = FormFindE::Load();
    // Positions are in twips: a screen width in pixels times this gives the screen width the
    // window must reach.
    const double tpp = forms::screenTwipsPerPixel();
    for (int screen : {1024, 1280}) {
        // Left is reset on each pass so arrange has to place the window itself.
        find.Left = 0;
        find.arrange(screen, 600);
        const int32_t screenTwips = qRound(screen * tpp);
        EXPECT_EQ(find.Left + find.Width, screenTwips) << screen;
        // Both grids take 95% of the window width, rounded.
        const int32_t gridWidth = qRound(0.95 * find.Width);
        EXPECT_EQ(find.MSFlexGridFind->Width(), gridWidth) << screen;
        EXPECT_EQ(find.MSFlexGridFind2->Width(), gridWidth) << screen;
        for (grid::FlexGrid* g : {find.MSFlexGridFind, find.MSFlexGridFind2})
            EXPECT_LE(g->Left() + g->Width(), find.Width) << screen << " the grids lie inside the window";
        // From top to bottom: first grid, coil label, coil grid, all within the window height.
        EXPECT_LT(find.MSFlexGridFind->Top() + find.MSFlexGridFind->Height(), find.LabelBobine->Top()) << screen;
        EXPECT_LT(find.LabelBobine->Top() + find.LabelBobine->Height(), find.MSFlexGridFind2->Top()) << screen;
        EXPECT_LE(find.MSFlexGridFind2->Top() + find.MSFlexGridFind2->Height(), find.Height) << screen;
    }
    // On a 1024-pixel screen the window keeps its height and stands a twentieth of the width
    // down; on others it starts level with the project tree.
    find.arrange(1024, 600);
    EXPECT_EQ(find.Top, qRound(0.05 * qRound(1024 * tpp)));
    EXPECT_EQ(find.Height, 6390);
    find.arrange(1280, 600);
    EXPECT_EQ(find.Top, 600);
}

TEST_F(FindWindowTest, IsKeptOnTopThroughTheWindowList)
{
    open(28);
    FormFindE& find = FormFindE::Show();
    // Show makes it the foreground window of the shell's window list.
    EXPECT_EQ(shell::windowList().foreground(), find.hWnd());
    // SetTopMost with 0 clears the stay-on-top hint and with -1 sets it again; Qt hides a window
    // whose flags change, so the isVisible check shows the window is shown again.
    ModuloAPI::SetTopMost(find.hWnd(), 0);
    EXPECT_FALSE(find.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(find.isVisible());
    ModuloAPI::SetTopMost(find.hWnd(), -1);
    EXPECT_TRUE(find.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}

TEST_F(FindWindowTest, Screenshot)
{
    open(28);
    // Comments on two results, so the screenshot shows the comment column filled.
    putComment(3, 3, "Stop button");
    putComment(9998, 17, "Pump P7 running");
    FormFindE& find = search(QStringLiteral("M7"), true, false, false);
    // Refresh before grab, so the image holds the current grid contents.
    find.MSFlexGridFind->Refresh();
    find.MSFlexGridFind2->Refresh();
    ASSERT_TRUE(testsupport::saveScreenshot(find.grab().toImage(), "find-window.png"));
}

TEST_F(FindWindowTest, EveryTextFitsInEachLanguage)
{
    open(28);
    for (int16_t language = 0; language < 4; ++language) {
        SCOPED_TRACE(language);
        core::settings().LanguageIndex = language;
        FormFindE& find = FormFindE::Show();
        // clipped returns an empty string when no text in the window is cut off.
        EXPECT_EQ(testsupport::clipped(find), "");
        const std::string file = "find-window-" + std::to_string(language) + ".png";
        EXPECT_TRUE(testsupport::saveScreenshot(find.grab().toImage(), file.c_str()));
        // Show reuses a loaded window, so unloading it makes each language build the window anew.
        FormFindE::Unload();
    }
}

} // namespace
} // namespace editortest
