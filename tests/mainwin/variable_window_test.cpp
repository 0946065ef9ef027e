// The variable window: opened from the main toolbar, docked beside the sheet below the tree,
// its grid filled by the rebuild and the filter buttons, names typed through the in-grid
// editor with its keys, a failed rebuild, the window kept out of sight for the monitor, and
// its closing.
#include "fixture.h"

#include "core/vartable.h"
#include "mainwin/formnomidescrizioni.h"
#include "platform/grid/flexgrid.h"
#include "tests/support/qstringprint.h"
#include "tests/support/sheetgrid.h"
#include "tests/support/typing.h"

#include <QAbstractButton>
#include <QAction>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QTest>

namespace mainwintest {
namespace {

using testsupport::putCell;
using testsupport::putParam;

class VariableWindow : public ProgramFolder {
protected:
    // The main window with a small sheet: markers in one area given in scrambled order, inputs,
    // outputs, a word in a coil's slot and a blinker.
    MDIFormMain& loadWithSheet()
    {
        MDIFormMain& main = loadMainWindow();
        putCell(1, 1, QStringLiteral("NA:M10"));
        putCell(2, 1, QStringLiteral("NA:M2"));
        putCell(3, 1, QStringLiteral("NC:M5"));
        putCell(4, 1, QStringLiteral("NA:I1"));
        putCell(5, 17, QStringLiteral("BOB:Q1"));
        putCell(6, 1, QStringLiteral("NA:MW5"));
        putCell(7, 1, QStringLiteral("NA:BLINK1"));
        putCell(8, 17, QStringLiteral("BOB:Q2"));
        putParam(8, 17, 0, 1, 1, 3);
        return main;
    }

    FormNomiDescrizioni& openFromToolbar(MDIFormMain& main)
    {
        main.ToolbarMDI_ButtonClick(QStringLiteral("Desc"));
        FormNomiDescrizioni* form = FormNomiDescrizioni::instance();
        EXPECT_NE(form, nullptr);
        return *form;
    }

    // The main window on a screen of its own size, the variable window open in it.
    FormNomiDescrizioni& openOnScreen(MDIFormMain& main)
    {
        main.showNormal();
        main.resize(1280, 800);
        QCoreApplication::processEvents();
        FormNomiDescrizioni& form = openFromToolbar(main);
        QCoreApplication::processEvents();
        return form;
    }

    static QStringList column(const FormNomiDescrizioni& form, int col)
    {
        QStringList out;
        const grid::FlexGrid& g = *form.GridVariabili;
        for (int r = 1; r < g.Rows(); ++r)
            out << g.TextMatrix(r, col);
        return out;
    }
    static int rowOf(const FormNomiDescrizioni& form, const QString& address)
    {
        return int(column(form, 1).indexOf(address)) + 1;
    }
    static void goTo(FormNomiDescrizioni& form, int row, int col)
    {
        form.GridVariabili->setRow(row);
        form.GridVariabili->setCol(col);
    }
    static void key(FormNomiDescrizioni& form, Qt::Key k)
    {
        QTest::keyClick(form.TxtMobile, k);
        // A Backspace at the start sends its Left arrow after itself.
        QCoreApplication::processEvents();
    }
    static QMdiSubWindow* frameOf(const FormNomiDescrizioni& form)
    {
        return qobject_cast<QMdiSubWindow*>(form.parentWidget());
    }
};

TEST_F(VariableWindow, DescShowsTheWindowAndRebuildsTheTable)
{
    MDIFormMain& main = loadWithSheet();
    EXPECT_FALSE(core::variableWindow().FormNomiDescrizioniCaricato);
    ASSERT_TRUE(main.ToolbarButton(QStringLiteral("Desc"))->isEnabled());
    FormNomiDescrizioni& form = openFromToolbar(main);

    EXPECT_TRUE(core::variableWindow().FormNomiDescrizioniCaricato);
    EXPECT_FALSE(core::variableWindow().VariabileModificata);
    ASSERT_NE(frameOf(form), nullptr);
    EXPECT_TRUE(frameOf(form)->isVisible());
    EXPECT_EQ(main.Client->activeSubWindow(), frameOf(form));
    EXPECT_EQ(form.windowTitle(), Variabili_A::LangText(672));
    const grid::FlexGrid& g = *form.GridVariabili;
    EXPECT_EQ(g.Cols(), 4);
    EXPECT_EQ(g.TextMatrix(0, 0), Variabili_A::LangText(681));
    EXPECT_EQ(g.TextMatrix(0, 1), Variabili_A::LangText(682));
    EXPECT_EQ(g.TextMatrix(0, 2), Variabili_A::LangText(683));
    EXPECT_EQ(g.ColWidth(3), 0) << "the number column is hidden";
    EXPECT_EQ(column(form, 1), (QStringList{"BLINK1", "I1", "M2", "M5", "M10", "MW5", "Q1", "Q2", "VW3"}));
    EXPECT_EQ(column(form, 3), (QStringList{"0", "0", "1", "4", "9", "4", "0", "1", "3"}));
    EXPECT_EQ(Modulo_SchedaVar::VarTable().size(), 10u);
    EXPECT_EQ(core::sheet().TestoNomeParametro_NRC(0, 8, 17), QStringLiteral("VW3"));
    EXPECT_EQ(g.Row(), 1);
    EXPECT_EQ(form.CurrentFilterKey, QStringLiteral("ALL"));

    // Shown, the grid fills the window below the filter buttons: a quarter, a quarter, a half.
    QCoreApplication::processEvents();
    EXPECT_EQ(g.x(), 0);
    EXPECT_EQ(g.y(), form.Toolbar1->height());
    EXPECT_EQ(g.width(), form.width());
    EXPECT_EQ(g.y() + g.height(), form.height());
    const int32_t gridWidth = qRound(g.width() * forms::screenTwipsPerPixel());
    EXPECT_EQ(g.ColWidth(0), gridWidth / 4);
    EXPECT_EQ(g.ColWidth(1), gridWidth / 4);
    EXPECT_EQ(g.ColWidth(2), gridWidth / 2);
    QStringList keys;
    for (const QString& k : Modulo_SchedaVar::FilterKeys())
        if (QAbstractButton* b = form.Toolbar1Button(k))
            keys << b->text();
    EXPECT_EQ(keys, Modulo_SchedaVar::FilterKeys()) << "each button's caption is its key";
}

// The window docks right of the sheet; below the tree down to the data-table window when
// that leaves more than 500 twips, else in the data-table window's place; without that
// window, as high as the sheet less the tree.
TEST_F(VariableWindow, DocksBelowTheTree)
{
    struct Case {
        const char* what;
        bool tablesOpen;
        int32_t tablesTop;
        int32_t expectedTop;    // -1: the data-table window's top
        int32_t expectedHeight; // -1: the data-table window's height; -2: the sheet's less the tree's
    };
    const Case cases[] = {
        {"data table more than 500 twips below the tree", true, 3000 + 510, 3000, 510},
        {"data table 500 twips below the tree", true, 3000 + 500, -1, -1},
        {"data table overlapping the tree", true, 2000, -1, -1},
        {"data table closed", false, 3000 + 510, 3000, -2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MDIFormMain& main = loadMainWindow();
        // The places the main window's children settle in first.
        QCoreApplication::processEvents();
        FormTreeView& tree = FormTreeView::Load();
        tree.Top = 0;
        tree.Height = 3000;
        FormLeggiDatiPLC& tables = FormLeggiDatiPLC::Load();
        tables.isOpen = c.tablesOpen;
        tables.Top = c.tablesTop;
        tables.Height = 4000;
        const FormSheet& sheet = FormSheet::Load();

        FormNomiDescrizioni& form = FormNomiDescrizioni::Load();
        EXPECT_EQ(form.Left, sheet.Left + sheet.Width);
        EXPECT_EQ(form.Width, main.ScaleWidth() - sheet.Left - sheet.Width);
        EXPECT_EQ(form.Top, c.expectedTop == -1 ? tables.Top : c.expectedTop);
        const int32_t height = c.expectedHeight == -1 ? tables.Height
            : c.expectedHeight == -2                  ? sheet.Height - tree.Height
                                                      : c.expectedHeight;
        EXPECT_EQ(form.Height, height);
        const double tpp = forms::screenTwipsPerPixel();
        EXPECT_EQ(frameOf(form)->geometry(),
                  QRect(qRound(form.Left / tpp), qRound(form.Top / tpp), qRound(form.Width / tpp), qRound(form.Height / tpp)));
        testsupport::resetProgram();
    }
}

TEST_F(VariableWindow, FilterButtonsShowOneArea)
{
    MDIFormMain& main = loadWithSheet();
    FormNomiDescrizioni& form = openFromToolbar(main);
    const grid::FlexGrid& g = *form.GridVariabili;

    form.Toolbar1Button(QStringLiteral("M"))->click();
    EXPECT_EQ(form.CurrentFilterKey, QStringLiteral("M"));
    EXPECT_EQ(column(form, 1), (QStringList{"M2", "M5", "M10", "MW5"}));
    EXPECT_EQ(g.Row(), 1);
    EXPECT_EQ(g.Col(), 0);
    EXPECT_TRUE(form.TxtMobile->isVisibleTo(&form));

    form.Toolbar1_ButtonClick(QStringLiteral("PID"));
    EXPECT_EQ(g.Rows(), 1) << "nothing matches: the heading row alone";
    EXPECT_FALSE(form.TxtMobile->isVisibleTo(&form));

    form.Toolbar1_ButtonClick(QStringLiteral("V"));
    EXPECT_EQ(column(form, 1), (QStringList{"VW3"}));

    // "ALL" rebuilds even when nothing changed: a table edited behind the window's back is
    // replaced by what the sheet holds.
    Modulo_SchedaVar::VarTable().push_back(Modulo_SchedaVar::NewVarEntry({}, QStringLiteral("M99"), {}, 98, 500));
    EXPECT_FALSE(core::variableWindow().VariabileModificata);
    form.Toolbar1_ButtonClick(QStringLiteral("ALL"));
    EXPECT_EQ(column(form, 1).size(), 9);
    EXPECT_FALSE(column(form, 1).contains(QStringLiteral("M99")));
    EXPECT_EQ(Modulo_SchedaVar::VarTable().size(), 10u);
}

// A rebuild while a filter other than "ALL" is on shows that filter again and comes back to the
// row that was current when it still exists.
TEST_F(VariableWindow, RebuildKeepsTheFilterAndTheRow)
{
    MDIFormMain& main = loadWithSheet();
    FormNomiDescrizioni& form = openFromToolbar(main);
    form.Toolbar1_ButtonClick(QStringLiteral("M"));
    goTo(form, 3, 2);

    putCell(9, 1, QStringLiteral("NA:M7"));
    core::variableWindow().VariabileModificata = true;
    FormNomiDescrizioni::UpdateIfLoaded();
    EXPECT_EQ(column(form, 1), (QStringList{"M2", "M5", "M7", "M10", "MW5"}));
    EXPECT_EQ(form.GridVariabili->Row(), 3);
    EXPECT_EQ(form.SavedGridRow, 3);
    EXPECT_FALSE(core::variableWindow().VariabileModificata);

    // The row is gone: under a filter the current cell is the filter's first row, under "ALL"
    // it stays on the heading row, the editor hidden.
    form.Toolbar1_ButtonClick(QStringLiteral("Q"));
    goTo(form, 2, 0);
    putCell(5, 17, QStringLiteral("_"));
    core::variableWindow().VariabileModificata = true;
    form.CmdUpdate_Click();
    EXPECT_EQ(column(form, 1), (QStringList{"Q2"}));
    EXPECT_EQ(form.GridVariabili->Row(), 1);
    EXPECT_EQ(form.TxtMobile->text(), QString());

    form.Toolbar1_ButtonClick(QStringLiteral("ALL"));
    goTo(form, form.GridVariabili->Rows() - 1, 2);
    putCell(9, 1, QStringLiteral("_"));
    core::variableWindow().VariabileModificata = true;
    form.CmdUpdate_Click();
    EXPECT_EQ(form.GridVariabili->Row(), 0);
    EXPECT_EQ(form.GridVariabili->Col(), 0);
    EXPECT_FALSE(form.TxtMobile->isVisibleTo(&form));
}

// The editor's keys: each case starts on a cell, types keys, and ends on a cell.
TEST_F(VariableWindow, EditorKeys)
{
    struct Case {
        const char* what;
        int row;
        int col;
        QString typed; // typed first, to leave the caret at its end
        std::vector<Qt::Key> keys;
        int endRow; // -1: the last row
        int endCol;
    };
    const Case cases[] = {
        {"the first Left at the start of an empty cell does nothing", 3, 0, {}, {Qt::Key_Left}, 3, 0},
        {"the second moves back to the description of the row above", 3, 0, {}, {Qt::Key_Left, Qt::Key_Left}, 2, 2},
        {"after a name of two characters the third Left moves", 4, 0, QStringLiteral("ab"),
         {Qt::Key_Left, Qt::Key_Left, Qt::Key_Left}, 3, 2},
        {"two of them are not enough", 5, 0, QStringLiteral("ab"), {Qt::Key_Left, Qt::Key_Left}, 5, 0},
        {"Left moves within a row: description to address, the caret through the address, to name", 3, 2, {},
         {Qt::Key_Left, Qt::Key_Left, Qt::Key_Left, Qt::Key_Left}, 3, 1},
        {"... and on to the name", 3, 2, {},
         {Qt::Key_Left, Qt::Key_Left, Qt::Key_Left, Qt::Key_Left, Qt::Key_Left}, 3, 0},
        {"on row 1 the name column stays", 1, 0, {}, {Qt::Key_Left, Qt::Key_Left}, 1, 0},
        {"Backspace at the start acts as Left", 3, 0, {}, {Qt::Key_Backspace, Qt::Key_Backspace}, 2, 2},
        {"Enter moves on to the address, the description, the next row", 2, 0, {},
         {Qt::Key_Return, Qt::Key_Return, Qt::Key_Return}, 3, 0},
        {"Tab moves as Enter", 2, 1, {}, {Qt::Key_Tab}, 2, 2},
        {"Enter in the description of the last row stays there", -1, 2, {}, {Qt::Key_Return}, -1, 2},
        {"Down and Up move a row", 2, 2, {}, {Qt::Key_Down, Qt::Key_Down, Qt::Key_Up}, 3, 2},
        {"Up stops at row 1", 1, 2, {}, {Qt::Key_Up}, 1, 2},
        {"Down stops at the last row", -1, 0, {}, {Qt::Key_Down}, -1, 0},
    };
    MDIFormMain& main = loadWithSheet();
    openFromToolbar(main);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FormNomiDescrizioni::Unload();
        FormNomiDescrizioni& form = openFromToolbar(main);
        const int last = form.GridVariabili->Rows() - 1;
        goTo(form, c.row < 0 ? last : c.row, c.col);
        QTest::keyClicks(form.TxtMobile, c.typed);
        for (Qt::Key k : c.keys)
            key(form, k);
        EXPECT_EQ(form.GridVariabili->Row(), c.endRow < 0 ? last : c.endRow);
        EXPECT_EQ(form.GridVariabili->Col(), c.endCol);
        EXPECT_TRUE(form.TxtMobile->isVisibleTo(&form));
        EXPECT_EQ(form.TxtMobile->text(), form.GridVariabili->Text()) << "the editor holds the cell it is over";
    }
}

// Typing into the address column changes no text but still marks the project changed, not
// built and the table for rebuilding.
TEST_F(VariableWindow, TypingInTheAddressColumnMarksTheProjectChanged)
{
    MDIFormMain& main = loadWithSheet();
    FormNomiDescrizioni& form = openFromToolbar(main);
    goTo(form, 2, 1);
    EXPECT_TRUE(form.TxtMobile->isReadOnly());
    core::project().SheetModified = false;
    core::project().BuildState = core::Built;
    core::variableWindow().VariabileModificata = false;

    QTest::keyClicks(form.TxtMobile, QStringLiteral("x9"));
    EXPECT_EQ(form.GridVariabili->TextMatrix(2, 1), QStringLiteral("I1"));
    EXPECT_EQ(form.TxtMobile->text(), QStringLiteral("I1"));
    EXPECT_TRUE(core::project().SheetModified);
    EXPECT_EQ(core::project().BuildState, core::NotBuilt);
    EXPECT_TRUE(core::variableWindow().VariabileModificata);
}

// A name and a description typed into the grid reach the table, the sheet's symbolic texts
// at the next rebuild, the project file and, after reopening it, the grid again.
TEST_F(VariableWindow, TypedNamesSurviveSaveAndReopen)
{
    MDIFormMain& main = loadWithSheet();
    FormNomiDescrizioni& form = openFromToolbar(main);
    goTo(form, rowOf(form, QStringLiteral("M5")), 0);
    QTest::keyClicks(form.TxtMobile, QStringLiteral("Pump"));
    key(form, Qt::Key_Tab);
    key(form, Qt::Key_Tab);
    // A character the project file cannot store is refused as it is typed.
    testsupport::typeCharacters(form.TxtMobile, QStringLiteral("main pump ") + QChar(0x03A9) + QStringLiteral("€"));
    EXPECT_EQ(form.TxtMobile->text(), QStringLiteral("main pump €"));
    EXPECT_EQ(form.GridVariabili->TextMatrix(rowOf(form, QStringLiteral("M5")), 0), QStringLiteral("Pump"));

    const QString path = dir.file(QStringLiteral("plant.lxp"));
    core::project().PlcChosen = true;
    scripted->answerFile(path);
    main.MenuSaveFileAs_Click();
    ASSERT_TRUE(QFileInfo::exists(path));
    EXPECT_FALSE(core::project().SheetModified);

    // Names gone from memory; the file brings them back.
    Modulo_SchedaVar::ResetVarTable();
    scripted->answerFile(path);
    main.MenuLoadFileLxp_Click();
    EXPECT_FALSE(FormNomiDescrizioni::IsLoaded()) << "the project reader unloads the window";
    EXPECT_EQ(scripted->unexpected().size(), 0u);

    FormNomiDescrizioni& reopened = openFromToolbar(main);
    const int row = rowOf(reopened, QStringLiteral("M5"));
    ASSERT_GT(row, 0);
    EXPECT_EQ(reopened.GridVariabili->TextMatrix(row, 0), QStringLiteral("Pump"));
    EXPECT_EQ(reopened.GridVariabili->TextMatrix(row, 2), QStringLiteral("main pump €"));
    EXPECT_EQ(core::sheet().TestoNomeFunzione_RC(3, 1), QStringLiteral("Pump"));
}

// A failed rebuild says why and changes nothing: the table, the grid and the symbolic texts
// stay, and the table is still to be rebuilt.
TEST_F(VariableWindow, FailedRebuildChangesNothing)
{
    MDIFormMain& main = loadWithSheet();
    FormNomiDescrizioni& form = openFromToolbar(main);
    form.Toolbar1_ButtonClick(QStringLiteral("M"));
    goTo(form, 2, 0);
    QTest::keyClicks(form.TxtMobile, QStringLiteral("Level"));
    const QStringList names = column(form, 0);
    const std::vector<VarTableEntry> table = Modulo_SchedaVar::VarTable();
    const QString symbol = core::sheet().TestoNomeFunzione_RC(3, 1);

    core::settings().PlcType = QStringLiteral("NOSUCH");
    putCell(9, 1, QStringLiteral("NA:M7"));
    scripted->answerMsgBox(dialogs::vbOK);
    form.Toolbar1_ButtonClick(QStringLiteral("ALL"));

    ASSERT_EQ(scripted->calls().size(), 1u);
    EXPECT_TRUE(scripted->calls()[0].prompt.startsWith(Variabili_A::LangText(972)));
    EXPECT_TRUE(scripted->calls()[0].prompt.contains(QStringLiteral("NOSUCH")));
    EXPECT_TRUE(core::variableWindow().VariabileModificata);
    EXPECT_EQ(column(form, 0), names);
    EXPECT_EQ(column(form, 1), (QStringList{"M2", "M5", "M10", "MW5"}));
    EXPECT_EQ(Modulo_SchedaVar::VarTable(), table);
    EXPECT_EQ(core::sheet().TestoNomeFunzione_RC(3, 1), symbol);
}

// While the monitor keeps it loaded out of sight, the window shrinks to nothing at the right
// edge.
TEST_F(VariableWindow, ShrinksToNothingForTheMonitor)
{
    MDIFormMain& main = loadWithSheet();
    FormDebug::values().PrecFormNDescr = false;
    core::variableWindow().VariabileModificata = true;
    FormNomiDescrizioni::CmdUpdate_Press();
    ASSERT_TRUE(FormNomiDescrizioni::IsLoaded());
    FormNomiDescrizioni& form = *FormNomiDescrizioni::instance();
    EXPECT_FALSE(frameOf(form)->isVisible()) << "loaded, not shown";
    EXPECT_EQ(Modulo_SchedaVar::VarTable().size(), 10u) << "the table is rebuilt all the same";
    form.Form_Resize();
    EXPECT_EQ(form.Width, 0);
    EXPECT_EQ(form.Height, 0);
    EXPECT_EQ(form.Left, main.ScaleWidth());
}

// Closing the window releases "F13", turns the sheet back to codes at its next redraw, and
// the window opens again afterwards.
TEST_F(VariableWindow, ClosingReleasesTheSymbolView)
{
    MDIFormMain& main = loadWithSheet();
    FormNomiDescrizioni& form = openFromToolbar(main);
    QAction* f13 = FormSheet::Load().ToolbarButton(QStringLiteral("F13"));
    ASSERT_NE(f13, nullptr);
    f13->setCheckable(true);
    f13->setChecked(true);
    core::sheetView().ShowSymbolNames = true;

    QMdiSubWindow* frame = frameOf(form);
    frame->close();
    // The window goes, then its frame.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(FormNomiDescrizioni::IsLoaded());
    EXPECT_FALSE(core::variableWindow().FormNomiDescrizioniCaricato);
    EXPECT_FALSE(core::sheetView().ShowSymbolNames);
    EXPECT_FALSE(f13->isChecked());
    EXPECT_FALSE(main.Client->subWindowList().contains(frame)) << "the frame goes with the window";

    FormNomiDescrizioni& again = openFromToolbar(main);
    EXPECT_TRUE(frameOf(again)->isVisible());
    EXPECT_TRUE(main.Client->subWindowList().contains(frameOf(again)));
}

// The sheet toolbar's "F13" going down shows the window and rebuilds; a window not loaded
// before rebuilds even when the flag was clear, a loaded one only when it is set.
TEST_F(VariableWindow, SymbolViewButtonShowsTheWindow)
{
    MDIFormMain& main = loadWithSheet();
    core::variableWindow().VariabileModificata = false;
    FormNomiDescrizioni::ShowForSymbolView();
    ASSERT_TRUE(FormNomiDescrizioni::IsLoaded());
    FormNomiDescrizioni& form = *FormNomiDescrizioni::instance();
    EXPECT_TRUE(frameOf(form)->isVisible());
    EXPECT_EQ(column(form, 1).size(), 9);
    EXPECT_EQ(core::sheet().TestoNomeFunzione_RC(1, 1), QStringLiteral("M10"));

    putCell(9, 1, QStringLiteral("NA:M7"));
    FormNomiDescrizioni::ShowForSymbolView();
    EXPECT_EQ(column(form, 1).size(), 9) << "nothing marked changed: no rebuild";
    core::variableWindow().VariabileModificata = true;
    FormNomiDescrizioni::ShowForSymbolView();
    EXPECT_EQ(column(form, 1).size(), 10);
    EXPECT_EQ(main.Client->subWindowList().count(frameOf(form)), 1);
}

// With the mouse: a press on the grid takes what was typed into the table, the editor moves
// over the cell pressed, and scrolling the grid hides it.
TEST_F(VariableWindow, MouseOnTheGrid)
{
    MDIFormMain& main = loadWithSheet();
    FormNomiDescrizioni& form = openOnScreen(main);
    grid::FlexGrid& g = *form.GridVariabili;
    goTo(form, rowOf(form, QStringLiteral("I1")), 2);
    form.TxtMobile->setText(QStringLiteral("start button"));

    const QRect pressed = g.cellRect(rowOf(form, QStringLiteral("Q1")), 0);
    QTest::mouseClick(g.viewport(), Qt::LeftButton, Qt::NoModifier, g.viewport()->mapFrom(&g, pressed.center()));
    const QRect cell = g.cellRect(rowOf(form, QStringLiteral("Q1")), 0);
    bool described = false;
    for (const VarTableEntry& e : Modulo_SchedaVar::VarTable())
        described = described || (e.Indirizzo == QLatin1String("I1") && e.Descrizione == QLatin1String("start button"));
    EXPECT_TRUE(described);
    EXPECT_EQ(g.Row(), rowOf(form, QStringLiteral("Q1")));
    EXPECT_EQ(g.Col(), 0);
    EXPECT_EQ(form.TxtMobile->geometry(), cell.translated(g.pos()));
    EXPECT_TRUE(form.TxtMobile->isVisible());
    EXPECT_TRUE(form.TxtMobile->hasFocus());

    for (int n = 0; n < 60; ++n)
        Modulo_SchedaVar::VarTable().push_back(Modulo_SchedaVar::NewVarEntry({}, QStringLiteral("M%1").arg(100 + n), {}, 99 + n, 0));
    form.Toolbar1_ButtonClick(QStringLiteral("M"));
    g.setTopRow(20);
    EXPECT_FALSE(form.TxtMobile->isVisible()) << "scrolling hides the editor";
}

// A window made narrower wraps its filter buttons into more rows; the grid starts below them
// and the editor stays over its cell.
TEST_F(VariableWindow, NarrowWindowWrapsItsFilterButtons)
{
    MDIFormMain& main = loadWithSheet();
    FormNomiDescrizioni& form = openOnScreen(main);
    const int oneRow = form.Toolbar1->height();
    goTo(form, 3, 2);

    QMdiSubWindow* frame = frameOf(form);
    frame->resize(frame->width() / 3, frame->height());
    QCoreApplication::processEvents();
    EXPECT_GT(form.Toolbar1->height(), oneRow);
    EXPECT_EQ(form.Toolbar1Height(), qRound(form.Toolbar1->height() * forms::screenTwipsPerPixel()));
    EXPECT_EQ(form.GridVariabili->y(), form.Toolbar1->height());
    EXPECT_EQ(form.GridVariabili->y() + form.GridVariabili->height(), form.height());
    EXPECT_EQ(form.Width, qRound(frame->width() * forms::screenTwipsPerPixel())) << "the user's size is kept";
    EXPECT_EQ(form.LastWidth, form.Width);
    EXPECT_EQ(form.TxtMobile->geometry(), form.GridVariabili->cellRect(3, 2).translated(form.GridVariabili->pos()));
}

TEST_F(VariableWindow, Screenshot)
{
    MDIFormMain& main = loadWithSheet();
    FormNomiDescrizioni& form = openOnScreen(main);
    form.Toolbar1_ButtonClick(QStringLiteral("M"));
    goTo(form, 2, 0);
    QTest::keyClicks(form.TxtMobile, QStringLiteral("Pump"));
    QCoreApplication::processEvents();

    EXPECT_EQ(column(form, 1), (QStringList{"M2", "M5", "M10", "MW5"}));
    EXPECT_EQ(form.TxtMobile->geometry(), form.GridVariabili->cellRect(2, 0).translated(form.GridVariabili->pos()))
        << "the editor lies over the cell";
    const QString folder = QStringLiteral(LADRIX_SCREENSHOT_DIR);
    ASSERT_TRUE(QDir().mkpath(folder));
    const QImage image = main.grab().toImage();
    ASSERT_FALSE(image.isNull());
    ASSERT_TRUE(image.save(QDir(folder).filePath(QStringLiteral("variable_window.png"))));
    ASSERT_TRUE(frameOf(form)->grab().save(QDir(folder).filePath(QStringLiteral("variable_window_alone.png"))));
}

} // namespace
} // namespace mainwintest
