// The live page as a whole: what one draw hands the monitor (watch items, flag names, the poll
// plan) in both views, the page moved down to the main program area, the status bar, the
// Windows 9x writers, and the redraws that scrolls, edits and fits run while monitoring.
#include "tests/monitor/livepage.h"
#include "tests/support/pageshots.h"
#include "tests/support/scopedenv.h"

#include <QSet>
#include <algorithm>

namespace livepage {
namespace {

using monitortest::putBitContact;
using monitortest::putBlock;
using monitortest::putCompare;
using testsupport::putCell;
using testsupport::putRow;

QString cells(const monitor::CellList& list)
{
    QStringList out;
    for (int32_t c : list)
        out << QString::number(c);
    return out.join(QLatin1Char(','));
}

QString groups(const std::vector<monitor::RegisterGroup>& list)
{
    QStringList out;
    for (const monitor::RegisterGroup& g : list) {
        QStringList items;
        for (int32_t k : g.Items)
            items << QString::number(k);
        out << QStringLiteral("%1%2[%3]").arg(g.Register).arg(g.TwoWords ? "w" : "").arg(items.join(QLatin1Char(',')));
    }
    return out.join(QLatin1Char(' '));
}

// Everything a draw hands the monitor, written out so that two draws compare as text.
QString collected(const FormDebug& f)
{
    QStringList out;
    out << QStringLiteral("flags %1 (%2)").arg(f.FlagNames.join(QLatin1Char(' '))).arg(f.FlagNameCount);
    for (const monitor::NodeItem& n : f.NodeItems)
        out << QStringLiteral("node %1: %2").arg(n.Node).arg(cells(n.Cells));
    for (const monitor::BitContactItem& b : f.BitContactItems)
        out << QStringLiteral("bit %1/%2.%3: %4").arg(b.Area).arg(b.Number).arg(b.Bit).arg(cells(b.Cells));
    for (const monitor::IfItem& i : f.IfItems)
        out << QStringLiteral("if %1/%2 %3 %4/%5: %6").arg(i.Area1).arg(i.Value1).arg(i.CompareType).arg(i.Area2).arg(i.Value2).arg(cells(i.Cells));
    for (const monitor::BlockItem& b : f.BlockItems)
        out << QStringLiteral("block %1/%2: %3").arg(b.Area).arg(b.Number).arg(cells(b.Cells));
    QStringList regs;
    for (int32_t r : f.FlagRegisters)
        regs << QString::number(r);
    out << QStringLiteral("flag registers %1").arg(regs.join(QLatin1Char(',')));
    regs.clear();
    for (int32_t r : f.NodeRegisters)
        regs << QString::number(r);
    out << QStringLiteral("node registers %1").arg(regs.join(QLatin1Char(',')));
    out << QStringLiteral("bit groups %1").arg(groups(f.BitContactGroups));
    out << QStringLiteral("if groups %1").arg(groups(f.IfGroups));
    out << QStringLiteral("block groups %1").arg(groups(f.BlockGroups));
    return out.join(QLatin1Char('\n'));
}

// Every cell a draw collected, in collection order.
std::vector<int32_t> allCells(const FormDebug& f)
{
    std::vector<int32_t> out;
    for (const auto& n : f.NodeItems)
        out.insert(out.end(), n.Cells.begin(), n.Cells.end());
    for (const auto& b : f.BitContactItems)
        out.insert(out.end(), b.Cells.begin(), b.Cells.end());
    for (const auto& i : f.IfItems)
        out.insert(out.end(), i.Cells.begin(), i.Cells.end());
    for (const auto& b : f.BlockItems)
        out.insert(out.end(), b.Cells.begin(), b.Cells.end());
    return out;
}

// The pump station with bit contacts, comparisons and move and format coils below it.
void drawFixturePage()
{
    testsupport::drawPumpStation();
    putRow(17, "VCC");
    putBitContact(17, 1, 1, 10, 3);
    putBitContact(17, 3, 0, 5, 0);
    putCompare(17, 5, 1, 3, 2, 0, 100);
    putBlock(17, 17, QStringLiteral("MOV"), 12, 4, QStringLiteral("(PMV4=VW3)"));
    putRow(18, "VCC");
    putCompare(18, 1, 1, 3, 2, 0, 100);
    putBitContact(18, 3, 1, 10, 4);
    putBlock(18, 17, QStringLiteral("FM"), 10, 2, QStringLiteral("(CVW2=12)"));
    B_Compiler::NumberNodes();
}

TEST_F(LivePage, BothViewsHandTheMonitorTheSameItemsAndPlan)
{
    startFor(QStringLiteral("KR480x1"));
    drawFixturePage();
    for (const bool sequential : {false, true}) {
        form->SequentialMode = sequential;
        core::sheetView().ShowSymbolNames = false;
        drawFrom(0);
        const QString code = collected(*form);
        core::sheetView().ShowSymbolNames = true;
        drawFrom(0);
        EXPECT_EQ(collected(*form), code) << sequential;
        // Instruction codes, never symbolic names, in order of first appearance.
        EXPECT_EQ(form->FlagNames, QStringList({"I1", "I2", "Q1", "M1", "T1", "Q2", "I6", "I7", "I12", "Q3", "Q4", "Q5"}));
        EXPECT_EQ(form->FlagNameCount, 12);
        EXPECT_EQ(form->NodeItems.empty(), sequential);
        EXPECT_EQ(form->BitContactItems.size(), 3u);
        EXPECT_EQ(form->IfItems.size(), 2u); // the pump station's comparison has no operands
        EXPECT_EQ(form->BlockItems.size(), 2u);
        EXPECT_FALSE(form->FlagRegisters.empty());
        EXPECT_TRUE(form->TimerDebug.Enabled());
    }
}

// Row-major, picture first; a coil's node and a NOT's are those of the cell on their left, and
// the coil's node item comes before what the coil itself adds.
TEST_F(LivePage, CellsAreCollectedRowByRowInTheKindTablesOrder)
{
    startFor(QStringLiteral("KR480x1"));
    putRow(3, "VCC NA:I1 NODO NC:I2 WIRE NOTT WIREV CURVA1 CURVA2 NODOVD NAP:I3 NAN:I4");
    putCell(3, 17, "BOB:Q1");
    putRow(4, "VCC IFF:IF");
    B_Compiler::NumberNodes();
    const core::Sheet& s = core::sheet();
    drawFrom(0);

    std::vector<std::pair<int16_t, int32_t>> expected; // node, cell
    for (int c : {0, 2, 4, 5, 6, 7, 8, 9})
        expected.emplace_back(s.NumeroNodo(3, c - (c == 5 ? 1 : 0)), 3 * 18 + c);
    expected.emplace_back(s.NumeroNodo(3, 16), 3 * 18 + 17);
    expected.emplace_back(s.NumeroNodo(4, 0), 4 * 18);
    // Items open in order of first appearance and list their cells in the order handed over.
    std::vector<std::pair<int16_t, int32_t>> got;
    int32_t lastFirst = -1;
    for (const monitor::NodeItem& n : form->NodeItems) {
        EXPECT_GT(n.Cells.front(), lastFirst);
        lastFirst = n.Cells.front();
        EXPECT_TRUE(std::is_sorted(n.Cells.begin(), n.Cells.end()));
        for (int32_t cell : n.Cells)
            got.emplace_back(n.Node, cell);
    }
    std::sort(got.begin(), got.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    EXPECT_EQ(got, expected);
    EXPECT_EQ(form->FlagNames, QStringList({"I1", "I2", "Q1"}));
    ASSERT_EQ(form->IfItems.size(), 1u);
    EXPECT_EQ(form->IfItems[0].Cells, monitor::CellList{4 * 18 + 1});
}

TEST_F(LivePage, FlagNamesAreReducedToDistinctCodesWithCaseCounting)
{
    putRow(2, "VCC NA:I1 NA:i1 NC:I1 NA:Q1");
    putCell(2, 17, "BOB:Q1");
    putCell(3, 1, "NA:I9");
    core::sheet().TestoFunzioneLogicaEnumero_RC(3, 1) = QStringLiteral("   "); // an operand without a code
    putCell(3, 3, "NA:I3");
    core::sheet().NumeroFunzioneLogicaCella_RC(3, 3) = -1; // a code without an operand
    drawFrom(0);
    EXPECT_EQ(form->FlagNames, QStringList({"I1", "i1", "Q1"}));
    EXPECT_EQ(form->FlagNameCount, 3);
}

// A contact without an operand number is a bit of a word when its type is 12 or 13, else
// nothing to watch.
TEST_F(LivePage, BitContactsByType)
{
    for (const auto& [type, items] : {std::pair{12, 1u}, std::pair{13, 1u}, std::pair{5, 0u}, std::pair{-1, 0u}}) {
        putBitContact(2, 1, 1, 10, 3);
        core::sheet().IndiceTipoFunzioneLogicaCella_RC(2, 1) = static_cast<int16_t>(type);
        drawFrom(0);
        EXPECT_EQ(form->BitContactItems.size(), items) << type;
        EXPECT_TRUE(form->FlagNames.isEmpty()) << type;
    }
}

// A page that would start above the main program area is shown from its first row: drawn once,
// every cell collected once, one page end, the poll timer on.
TEST_F(LivePage, APageAboveTheMainAreaIsDrawnFromIt)
{
    putRow(10, "VCC NA:I1 NODO NC:I2");
    putCell(10, 17, "BOB:Q1");
    putRow(100, "VCC NA:I7 WIRE NC:I8");
    putCell(100, 17, "BOB:Q9");
    putRow(127, "VCC NA:I6");
    B_Compiler::NumberNodes();
    mainArea.mainRow = 100;
    core::sheetView().CurPageRow = 1;
    for (const bool symbols : {false, true}) {
        core::sheetView().ShowSymbolNames = symbols;
        drawFrom(40);
        EXPECT_EQ(sheet().PageScrol->value(), 100) << symbols;
        EXPECT_EQ(FormDebug::values().ValoreScroll, 100);
        EXPECT_EQ(image(1).picture().name, "NEW_BLANK+NA");
        EXPECT_EQ(label(1).caption(), symbols ? "I7" : "I7 ");
        EXPECT_EQ(form->FlagNames, QStringList({"I7", "I8", "Q9", "I6"}));
        const std::vector<int32_t> got = allCells(*form);
        EXPECT_EQ(QSet<int32_t>(got.begin(), got.end()).size(), got.size()) << "a cell collected twice";
        EXPECT_TRUE(std::all_of(got.begin(), got.end(), [](int32_t c) { return c >= 100 * 18; }));
        EXPECT_TRUE(form->TimerDebug.Enabled());
        EXPECT_EQ(status.panels[2], Variabili_A::LangText(335) + "101  C0");
    }
}

// When the main area starts below the scroll bar's reach the page goes as far as it can, and
// the rows above the main area show empty cells that collect nothing, whatever was there.
TEST_F(LivePage, RowsAboveAMainAreaOutOfReachAreDrawnEmpty)
{
    const int32_t max = core::sheet().SheetRows - 28;
    putRow(max + 2, "VCC NA:I1 NODO");
    core::sheet().TestoDescrizioneCella_RC(max + 2, 5) = QStringLiteral("old bookmark");
    putRow(max + 10, "VCC NC:I2");
    B_Compiler::NumberNodes();
    drawFrom(max); // the rows as they were before the main area moved down
    ASSERT_EQ(label(2 * 18 + 1).caption(), "I1 ");

    mainArea.mainRow = max + 10;
    drawFrom(0);
    EXPECT_EQ(sheet().PageScrol->value(), max);
    for (int c : {0, 1, 2, 5}) {
        EXPECT_EQ(image(2 * 18 + c).picture().name, "NEW_BLANK+BLANK") << c;
        EXPECT_FALSE(label(2 * 18 + c).isVisible()) << c;
        EXPECT_EQ(image(2 * 18 + c).toolTipText(), "") << c;
    }
    EXPECT_EQ(image(10 * 18 + 1).picture().name, "NEW_BLANK+NA");
    EXPECT_TRUE(mark(10 * 18 + 1).isVisible());
    EXPECT_EQ(form->FlagNames, QStringList({"I2"}));
    for (int32_t cell : allCells(*form))
        EXPECT_GE(cell, (max + 10) * 18);
}

TEST_F(LivePage, TheStatusBarShowsTheCursorsSheetRowInBothViews)
{
    core::sheetView().CurPageRow = 2;
    core::sheetView().CurCol = 5;
    for (const bool symbols : {false, true}) {
        status.panels.clear();
        core::sheetView().ShowSymbolNames = symbols;
        drawFrom(40);
        EXPECT_EQ(status.panels[2], Variabili_A::LangText(335) + "42  C5") << symbols;
        EXPECT_EQ(status.panels.count(3), 0u);
    }
}

// The next cursor mark on a dark background must not put back a picture the page replaced.
TEST_F(LivePage, ADarkPageEndsWithThePageRefreshFlagSet)
{
    kDark.apply();
    sheet().PageRefresh = false;
    drawFrom(0);
    EXPECT_TRUE(sheet().PageRefresh);
}

TEST_F(LivePage, ALightPageLeavesThePageRefreshFlag)
{
    sheet().PageRefresh = false;
    drawFrom(0);
    EXPECT_FALSE(sheet().PageRefresh);
}

// Scrolling while monitoring draws the live page: a comparison shows the editor's text, not the
// live text the cell before it got, and the active lists are emptied for a fresh marking.
TEST_F(LivePage, AScrollDrawsTheLivePageAfresh)
{
    putCell(2, 1, "NA:I4");
    putCell(32, 1, "IFF:IF");
    testsupport::putParameterText(32, 1, "(T1>100)");
    putCell(33, 3, "NC:I2");
    drawFrom(0);
    // What a tick writes into the label that will show the comparison.
    sheet().CasellaText(2 * 18 + 1).setCaption(QStringLiteral(" 5 ==  5"));
    form->ActiveCells = {2 * 18 + 1};
    form->PreviousActiveCells = {2 * 18 + 1};

    scrollTo(30);
    EXPECT_EQ(FormDebug::values().ValoreScroll, 30);
    EXPECT_EQ(label(2 * 18 + 1).caption(), "T1>100");
    EXPECT_EQ(image(2 * 18 + 1).picture().name, "NEW_BLANK+IFF");
    EXPECT_TRUE(mark(3 * 18 + 3).isVisible());
    ASSERT_EQ(form->IfItems.size(), 1u);
    EXPECT_EQ(form->IfItems[0].Cells, monitor::CellList{32 * 18 + 1});
    EXPECT_EQ(form->FlagNames, QStringList({"I2"}));
    EXPECT_TRUE(form->ActiveCells.empty());
    EXPECT_TRUE(form->PreviousActiveCells.empty());
    EXPECT_TRUE(sheet().PageScrol->isEnabled());
}

// Every redraw of the sheet window is the monitor's while it runs: an edit's redraw, and a fit
// to fewer rows, which leaves no mark on the rows it hides.
TEST_F(LivePage, TheSheetWindowsRedrawIsTheMonitorsWhileItRuns)
{
    putCell(2, 3, "NC:I2");
    putCell(20, 3, "NC:I3");
    drawFrom(0);
    ASSERT_TRUE(mark(20 * 18 + 3).isVisible());

    core::sheetView().VisibleRows = 10;
    sheet().WritePage();
    EXPECT_FALSE(mark(20 * 18 + 3).isVisible());
    EXPECT_TRUE(mark(2 * 18 + 3).isVisible());
    EXPECT_EQ(form->FlagNames, QStringList({"I2"}));
    EXPECT_EQ(image(2 * 18 + 3).picture().name, "NEW_BLANK+NA");

    mainLink.debug = false;
    sheet().WritePage();
    EXPECT_EQ(image(2 * 18 + 3).picture().name, "NEW_BLANK+NC");
}

// On Windows 9x the sheet window chooses the 9x writers: the plain pictures, no "ACTIVE" tile,
// the marks as on NT.
TEST_F(LivePage, Windows9xWritersShowThePlainPictures)
{
    const testsupport::ScopedEnv win9x("LADRIX_WIN9X", QStringLiteral("1"));
    core::settings().HighlightActiveLines = true;
    core::settings().KeepNcSymbol = true;
    putRow(2, "VCC NA:I1 NODO NC:I2");
    putCell(2, 17, "BOB:Q1");
    putCell(32, 3, "NC:I5");
    ASSERT_FALSE(sheet().NtFs);
    for (const bool symbols : {false, true}) {
        core::sheetView().ShowSymbolNames = symbols;
        // The code view shows page 0 after a round trip, the symbol view page 30.
        if (!symbols)
            scrollTo(30);
        scrollTo(symbols ? 30 : 0);
        const int nc = 2 * 18 + 3;
        EXPECT_EQ(image(nc).picture(), sheet().ImageListSheet.Item(QStringLiteral("NC"))) << symbols;
        EXPECT_TRUE(mark(nc).isVisible());
        if (!symbols) {
            EXPECT_EQ(image(2 * 18 + 1).picture().name, "NA");
            EXPECT_EQ(image(17 + 2 * 18).picture().name, "BOB");
            EXPECT_EQ(form->FlagNames, QStringList({"I1", "I2", "Q1"}));
        } else {
            EXPECT_EQ(form->FlagNames, QStringList({"I5"}));
        }
    }
}

} // namespace
} // namespace livepage
