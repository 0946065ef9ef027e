// The ladder sheet window in the main window: keys through the real windows, what the sheet
// asks of the main window, the Windows 9x menus, and pictures of a small ladder with the cursor.
#include "fixture.h"
#include "mainwin/formnomidescrizioni.h"

#include "editor/sheet_input.h"
#include "tests/support/pageshots.h"
#include "tests/support/qstringprint.h"
#include "tests/support/sheetgrid.h"

#include <QAction>
#include <QImage>
#include <QScrollBar>
#include <QTest>
#include <QToolBar>

namespace mainwintest {
namespace {

using testsupport::pixelsNear;
using testsupport::putCell;
using testsupport::putComment;
using testsupport::putRow;

using SheetInMainWindow = ProgramFolder;

// Start, stop and a self-holding contact on a pump, with an alarm rung below.
void drawSmallLadder()
{
    putComment(1, 0, "Pump P1");
    putRow(2, "VCC NA:I1 NODO NC:I2");
    for (int c = 4; c < 17; ++c)
        putCell(2, c, "WIRE");
    putCell(2, 17, "BOB:Q1");
    putComment(2, 1, "Start");
    putComment(2, 3, "Stop");
    putRow(3, "VCC NA:Q1 CURVA1");
    putRow(5, "VCC NC:I5");
    for (int c = 2; c < 17; ++c)
        putCell(5, c, "WIRE");
    putCell(5, 17, "BOB:M1");
    putComment(5, 17, "Alarm");
}

TEST_F(SheetInMainWindow, KeysReachTheSheetThroughTheMainWindow)
{
    MDIFormMain& main = loadMainWindow();
    main.show();
    FormSheet& sheet = FormSheet::Load();
    sheet.SelezionaCasella_Click(2 * 18 + 1);
    QWidget* focus = main.focusWidget();
    ASSERT_EQ(focus, sheet.PageScrol);

    QTest::keyClick(focus, Qt::Key_Down);
    QTest::keyClick(focus, Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(main.PanelText(2), Variabili_A::LangText(335) + QStringLiteral("3  C2"));
    QTest::keyClick(focus, Qt::Key_PageDown);
    EXPECT_EQ(sheet.PageScrol->value(), 11);
    EXPECT_EQ(main.PanelText(2), Variabili_A::LangText(335) + QStringLiteral("14  C2"));
    EXPECT_EQ(main.focusWidget(), sheet.PageScrol);
}

// A tool window came and went while the main window forgot its focus: when the main window is
// active again with the sheet as its current child, the sheet's keys work at once.
TEST_F(SheetInMainWindow, TheSheetTakesTheKeysWheneverItIsActiveAgain)
{
    MDIFormMain& main = loadMainWindow();
    main.show();
    QApplication::setActiveWindow(&main);
    FormSheet& sheet = FormSheet::Load();
    sheet.SelezionaCasella_Click(2 * 18 + 1);
    ASSERT_EQ(QApplication::focusWidget(), sheet.PageScrol);

    QWidget tool;
    tool.show();
    QApplication::setActiveWindow(&tool);
    sheet.PageScrol->clearFocus(); // the main window remembers no focus widget now
    ASSERT_EQ(main.focusWidget(), nullptr);
    tool.close();
    QApplication::setActiveWindow(&main);

    EXPECT_EQ(QApplication::focusWidget(), sheet.PageScrol);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_EQ(main.PanelText(2), Variabili_A::LangText(335) + QStringLiteral("3  C1"));
}

TEST_F(SheetInMainWindow, TheSheetAsksTheMainWindowForDebugTheNamesAndThePointer)
{
    MDIFormMain& main = loadMainWindow();
    FormSheet& sheet = FormSheet::Load();
    editor::MainLink& link = editor::mainLink();
    ASSERT_EQ(&link, static_cast<editor::MainLink*>(&main));
    EXPECT_FALSE(link.debugPressed());
    main.ToolbarButton(QStringLiteral("Debug"))->setChecked(true);
    EXPECT_TRUE(link.debugPressed());
    main.ToolbarButton(QStringLiteral("Debug"))->setChecked(false);

    // The names button: the variable window comes up with the table rebuilt, and the page
    // shows names.
    core::variableWindow().VariabileModificata = false;
    QAction* names = sheet.ToolbarButton(QStringLiteral("F13"));
    names->trigger();
    EXPECT_TRUE(names->isChecked());
    EXPECT_TRUE(core::sheetView().ShowSymbolNames);
    ASSERT_TRUE(FormNomiDescrizioni::IsLoaded());
    EXPECT_TRUE(FormNomiDescrizioni::instance()->isVisible());
    EXPECT_TRUE(core::variableWindow().FormNomiDescrizioniCaricato);
    EXPECT_FALSE(core::variableWindow().VariabileModificata) << "rebuilt";
    // A project load releases it.
    main.releaseSymbolView();
    EXPECT_FALSE(names->isChecked());
    EXPECT_FALSE(core::sheetView().ShowSymbolNames);

    // The block import's pointer, given up by Escape.
    main.setSheetQueryPointer(true);
    EXPECT_EQ(sheet.MousePointer, 14);
    core::sheetView().InsertFilePending = true;
    int16_t escape = editor::vbKeyEscape;
    sheet.Form_KeyDown(escape, 0);
    EXPECT_EQ(sheet.MousePointer, 0);
    EXPECT_FALSE(core::sheetView().InsertFilePending);

    // The status bar's first panel takes the sheet's messages.
    link.setStatusText(QStringLiteral("sheet message"));
    EXPECT_EQ(main.PanelText(1), QStringLiteral("sheet message"));
}

TEST_F(SheetInMainWindow, OnWindows9xTheColourAndActiveLinesMenusAreOff)
{
    core::settings().HighlightActiveLines = true;
    qputenv("LADRIX_WIN9X", "1");
    MDIFormMain& main = loadMainWindow();
    qunsetenv("LADRIX_WIN9X");
    EXPECT_FALSE(FormSheet::Load().NtFs);
    EXPECT_FALSE(main.MenuItem(QStringLiteral("MenuBackColor"))->isEnabled());
    QAction* activeLines = main.MenuItem(QStringLiteral("MenuActiveLines"));
    EXPECT_FALSE(activeLines->isChecked());
    EXPECT_FALSE(activeLines->isEnabled());
}

// Two rungs drawn with the keys, undone step by step with the main toolbar's "Undo", drawn again.
TEST_F(SheetInMainWindow, KeyboardEditingIsUndoneSnapshotBySnapshot)
{
    MDIFormMain& main = loadMainWindow();
    main.show();
    FormSheet& sheet = FormSheet::Load();
    QAction* undo = main.ToolbarButton(QStringLiteral("Undo"));
    const auto rows = [] { return testsupport::rowWords(2) + QLatin1Char('|') + testsupport::rowWords(3); };
    const auto draw = [&] {
        std::vector<QString> states{rows()};
        const auto press = [&](Qt::Key key) {
            QTest::keyClick(main.focusWidget(), key);
            if (rows() != states.back())
                states.push_back(rows());
        };
        sheet.SelezionaCasella_Click(2 * 18);
        press(Qt::Key_F2);
        EXPECT_EQ(rows(), QStringLiteral("VCC NA:? WIRE|"));
        EXPECT_EQ(core::sheetView().CurCol, 3);
        while (core::sheetView().CurCol < 17)
            press(Qt::Key_F4);
        press(Qt::Key_F6);
        EXPECT_EQ(testsupport::rowWords(2).toStdString(), "VCC NA:? " + QStringLiteral("WIRE ").repeated(15).toStdString() + "BOB:?");
        sheet.SelezionaCasella_Click(3 * 18);
        press(Qt::Key_F2);
        press(Qt::Key_Up);
        press(Qt::Key_Left);
        EXPECT_EQ(core::sheetView().CurCellIndex, 2 * 18 + 2);
        press(Qt::Key_F5);
        EXPECT_EQ(rows().toStdString(),
                  "VCC NA:? NODO " + QStringLiteral("WIRE ").repeated(14).toStdString() + "BOB:?|VCC NA:? CURVA1");
        EXPECT_TRUE(core::project().SheetModified);
        EXPECT_EQ(core::project().BuildState, 1);
        return states;
    };
    const std::vector<QString> states = draw();
    ASSERT_EQ(states.size(), 12u) << "eleven changing keys";
    EXPECT_TRUE(undo->isEnabled());

    for (size_t k = states.size() - 1; k-- > 0;) {
        ASSERT_TRUE(undo->isEnabled()) << k;
        undo->trigger();
        EXPECT_EQ(rows(), states[k]) << k;
    }
    EXPECT_EQ(rows(), QStringLiteral("|"));
    EXPECT_FALSE(undo->isEnabled());
    EXPECT_TRUE(sheet.EmptyBuffer());

    EXPECT_EQ(draw(), states) << "the same keys again give the same sheet";
    main.resetUndo();
    EXPECT_FALSE(undo->isEnabled());
    EXPECT_TRUE(sheet.EmptyBuffer());
}

// ---------------------------------------------------------------------------------------------
// Pictures

struct Shot {
    const char* file;
    testsupport::SheetColours colours;
};

void PrintTo(const Shot& s, std::ostream* os)
{
    *os << s.file;
}

class SheetScreenshots : public ProgramFolder, public ::testing::WithParamInterface<Shot> {};

TEST_P(SheetScreenshots, ShowASmallLadderWithTheCursorOnAContact)
{
    const Shot& shot = GetParam();
    shot.colours.apply();
    MDIFormMain& main = loadMainWindow();
    main.showNormal();
    main.resize(1280, 800);
    QCoreApplication::processEvents();
    drawSmallLadder();
    FormSheet& sheet = FormSheet::Load();
    sheet.WritePage();
    // The cursor on the stop contact.
    sheet.SelezionaCasella_Click(2 * 18 + 3);
    QCoreApplication::processEvents();

    const QImage image = main.grab().toImage();
    ASSERT_TRUE(testsupport::saveScreenshot(image, shot.file));

    const QPoint grid = sheet.Grid->mapTo(&main, QPoint(0, 0));
    const QRect cursor(grid + QPoint(3 * 32, 2 * 32), QSize(32, 32));
    const bool light = sheet.ChiaroScuro;
    EXPECT_EQ(light, FormSheet::MediaRGB(shot.colours.back) > 100);
    // The cursor: a black frame on a light background, the golden mark on a dark one, on all
    // four edges of the cell.
    const QColor mark = light ? QColor(Qt::black) : QColor(255, 215, 0);
    for (const QRect& edge : {QRect(cursor.left(), cursor.top(), 32, 2), QRect(cursor.left(), cursor.bottom() - 1, 32, 2),
                              QRect(cursor.left(), cursor.top(), 2, 32), QRect(cursor.right() - 1, cursor.top(), 2, 32)})
        EXPECT_GE(pixelsNear(image, edge, mark), 28) << edge.x() << "," << edge.y();
    // The other contacts have none.
    const QRect start(grid + QPoint(1 * 32, 2 * 32), QSize(32, 2));
    EXPECT_LT(pixelsNear(image, start, mark), 8);
    // The rail, the wires and a label in its colour.
    const QColor stroke = light ? QColor(20, 20, 20) : QColor(235, 235, 235);
    EXPECT_GT(pixelsNear(image, QRect(grid + QPoint(0, 2 * 32), QSize(32, 32)), stroke), 20);
    EXPECT_GT(pixelsNear(image, QRect(grid + QPoint(9 * 32, 2 * 32), QSize(32, 32)), stroke), 20);
    EXPECT_GT(pixelsNear(image, QRect(grid + QPoint(0, 1 * 32), QSize(8 * 32, 32)), render::colorOf(shot.colours.bookmark)), 30);
    EXPECT_EQ(main.PanelText(2), Variabili_A::LangText(335) + QStringLiteral("2  C3"));
}

INSTANTIATE_TEST_SUITE_P(Backgrounds, SheetScreenshots,
                         ::testing::Values(Shot{"sheet-in-main-light.png", {0xFFFFFF, 0xA00000, 0x0000B0, 0x007000, 0x404040}},
                                           Shot{"sheet-in-main-dark.png", {0x3C2814, 0xFFFF80, 0x80E0FF, 0x80FF80, 0xFFFFFF}}),
                         [](const auto& info) { return testsupport::caseNameOfFile(info.param.file); });

} // namespace
} // namespace mainwintest
