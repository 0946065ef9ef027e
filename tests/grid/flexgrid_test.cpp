// The grid control: rows and columns counted with the heading row, the current cell and its
// events, texts, the two sorts, cell places in twips, scrolling, mouse and keyboard.
#include "platform/forms/form.h"
#include "platform/grid/flexgrid.h"
#include "tests/support/programtest.h"
#include "tests/support/qstringprint.h"
#include "tests/support/vberror.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using grid::FlexGrid;
using testsupport::errorOf;

class Grid : public testsupport::ProgramTest {
protected:
    // A column of texts from row 1 down.
    QStringList column(int col) const
    {
        QStringList out;
        for (int r = 1; r < g.Rows(); ++r)
            out << g.TextMatrix(r, col);
        return out;
    }
    void fill(const QStringList& texts, int col = 0)
    {
        // One extra row for the heading: three texts make four rows.
        g.setRows(int(texts.size()) + 1);
        for (int r = 1; r < g.Rows(); ++r)
            g.setTextMatrix(r, col, texts[r - 1]);
    }
    FlexGrid g;
};

TEST_F(Grid, CurrentCellMovesWithinTheGridAndRaisesEnterCell)
{
    // A new grid has two rows and two columns, with the current cell on the first row below the
    // heading.
    EXPECT_EQ(g.Rows(), 2);
    EXPECT_EQ(g.Cols(), 2);
    EXPECT_EQ(g.Row(), 1);
    EXPECT_EQ(g.Col(), 0);
    g.setRows(5);
    g.setCols(4);
    QSignalSpy enter(&g, &FlexGrid::EnterCell);
    g.setRow(3);
    // The second move to row 3 changes nothing, so the three distinct moves raise three EnterCell
    // events.
    g.setRow(3);
    g.setCol(2);
    g.setRow(0);
    EXPECT_EQ(enter.count(), 3) << "a move to the same cell raises nothing";
    EXPECT_EQ(g.Row(), 0);

    // With 5 rows, the valid rows are 0 to 4. The failing calls leave the current cell where it
    // was.
    EXPECT_EQ(errorOf([&] { g.setRow(5); }), grid::ErrInvalidRow);
    EXPECT_EQ(errorOf([&] { g.setCol(-1); }), grid::ErrInvalidCol);
    EXPECT_EQ(errorOf([&] { g.TextMatrix(1, 4); }), grid::ErrInvalidCol);
    EXPECT_EQ(g.Row(), 0);
    EXPECT_EQ(g.Col(), 2);

    g.setRow(4);
    enter.clear();
    // Shrinking to 3 rows pulls the current row from 4 to 2, and that move raises EnterCell once.
    g.setRows(3);
    EXPECT_EQ(g.Row(), 2) << "fewer rows move the current cell back";
    EXPECT_EQ(enter.count(), 1);
    g.setRows(0);
    EXPECT_EQ(g.Rows(), 1) << "the heading row stays";
    EXPECT_EQ(g.Row(), 0);
}

TEST_F(Grid, HeadingRowIsFixedAndEntriesFollowIt)
{
    g.setCols(3);
    g.setTextMatrix(0, 0, QStringLiteral("Name"));
    g.setTextMatrix(0, 2, QStringLiteral("Note"));
    g.setRows(1);
    // Fields beyond the three columns are dropped, and missing fields stay empty.
    g.AddItem({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("dropped")});
    g.AddItem({QStringLiteral("d")});
    EXPECT_EQ(g.Rows(), 3);
    EXPECT_EQ(column(0), (QStringList{"a", "d"}));
    EXPECT_EQ(column(2), (QStringList{"c", ""}));

    QCoreApplication::processEvents();
    const QAbstractItemModel& shown = *g.model();
    // The view's model has one row fewer than Rows(), because the heading becomes the view's
    // header.
    EXPECT_EQ(shown.rowCount(), 2) << "the heading row is the view's header";
    EXPECT_EQ(shown.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Name"));
    EXPECT_EQ(shown.headerData(2, Qt::Horizontal).toString(), QStringLiteral("Note"));
    EXPECT_EQ(shown.data(shown.index(1, 0)).toString(), QStringLiteral("d"));

    g.setRow(2);
    g.setText(QStringLiteral("typed"));
    EXPECT_EQ(g.TextMatrix(2, 0), QStringLiteral("typed"));
    EXPECT_EQ(shown.data(shown.index(1, 0)).toString(), QStringLiteral("typed"));
    // Shrinking and then growing brings the dropped rows back empty.
    g.setRows(2);
    g.setRows(3);
    EXPECT_EQ(g.TextMatrix(2, 0), QString()) << "dropped rows come back empty";
}

// Rows given in a scrambled order, the order each sort leaves them in.
TEST_F(Grid, SortsOrderTheRowsAndKeepEqualOnesInPlace)
{
    struct Case {
        grid::SortOrder order;
        QStringList given;
        QStringList sorted;
    };
    // The generic sort puts numbers first in numeric order, then texts from the empty one up. In
    // the numeric sort, "abc" and "" fall between -3 and 2.5, and "1e1" equals 10 and stays after
    // it because it was given later.
    const Case cases[] = {
        {grid::flexSortGenericAscending,
         {"M10", "b", "10", "M2", "-5", "B", "2", "_x", "007", "7", "\u00e9", "", "99999999999999999999", "-0", "0"},
         {"-5", "-0", "0", "2", "007", "7", "10", "99999999999999999999", "", "B", "M10", "M2", "_x", "b", "\u00e9"}},
        {grid::flexSortNumericAscending,
         {"10", "9", "-3", "abc", "2.5", "", "1e1"},
         {"-3", "abc", "", "2.5", "9", "10", "1e1"}},
    };
    for (const Case& c : cases) {
        fill(c.given);
        g.setCols(2);
        g.setCol(0);
        // Column 1 and the cell colour both hold each row's original position, so the test can
        // trace where every row came from after the sort.
        for (int r = 1; r < g.Rows(); ++r) {
            g.setTextMatrix(r, 1, QString::number(r));
            g.setRow(r);
            g.setCellForeColor(r);
        }
        g.setRow(2);
        g.setCol(1);
        // Sorts rows 1 to the last by column 0; the current cell (2, 1) must stay where it is.
        g.Sort(c.order, g.Rows() - 1, 1, 0);
        EXPECT_EQ(column(0), c.sorted);
        for (int r = 1; r < g.Rows(); ++r) {
            const int from = g.TextMatrix(r, 1).toInt();
            EXPECT_EQ(g.TextMatrix(r, 0), c.given[from - 1]) << "the other columns travel with the row";
            EXPECT_EQ(g.CellForeColorAt(r, 0), from) << "and so do the colours";
        }
        EXPECT_EQ(g.Row(), 2);
        EXPECT_EQ(g.Col(), 1);
    }
    // Equal keys keep their order: "007" and "7" above, "-0" and "0"; here a range within.
    fill({"z", "3", "03", "1", "a"});
    // Only rows 2 to 4 are sorted. "3" and "03" compare equal and keep their order, while "z" and
    // "a" outside the range do not move.
    g.Sort(grid::flexSortGenericAscending, 2, 4, 0);
    EXPECT_EQ(column(0), (QStringList{"z", "1", "3", "03", "a"}));
}

TEST_F(Grid, CellPlacesAreInTwipsAndComeIntoView)
{
    const double tpp = forms::screenTwipsPerPixel();
    g.resize(400, 200);
    g.setCols(3);
    g.setRows(100);
    for (int c = 0; c < 3; ++c)
        g.setColWidth(c, int32_t(qRound(900 / tpp) * tpp) * (c + 1));
    g.show();
    QCoreApplication::processEvents();

    g.setRow(1);
    g.setCol(0);
    const int32_t left0 = g.CellLeft();
    const int32_t top1 = g.CellTop();
    EXPECT_EQ(top1, qRound((g.horizontalHeader()->geometry().bottom() + 1) * tpp)) << "row 1 starts below the heading";
    g.setCol(2);
    EXPECT_EQ(g.CellLeft() - left0, g.ColWidth(0) + g.ColWidth(1));
    EXPECT_EQ(g.CellWidth(), g.ColWidth(2));
    g.setRow(3);
    EXPECT_EQ(g.CellTop() - top1, 2 * g.RowHeight(1));
    EXPECT_EQ(g.CellHeight(), g.RowHeight(3));

    QSignalSpy scrolled(&g, &FlexGrid::Scroll);
    // Setting the row alone leaves TopRow at 1; reading CellTop scrolls the cell into view and
    // raises Scroll.
    g.setRow(80);
    EXPECT_EQ(g.TopRow(), 1) << "moving the current cell alone scrolls nothing";
    const int32_t top80 = g.CellTop();
    EXPECT_GT(g.TopRow(), 1) << "reading the place brings the cell into view";
    EXPECT_GE(scrolled.count(), 1);
    EXPECT_LE(top80 + g.CellHeight(), qRound((g.viewport()->geometry().bottom() + 1) * tpp));
    // With equal row heights, row 80's top is row 1's top plus one row height for each row between
    // TopRow and 80.
    EXPECT_EQ(top80, top1 + (80 - g.TopRow()) * g.RowHeight(1));

    g.setTopRow(10);
    EXPECT_EQ(g.TopRow(), 10);
    // Row 0 is the fixed heading and cannot be the top row.
    EXPECT_EQ(errorOf([&] { g.setTopRow(0); }), grid::ErrInvalidRow);
}

TEST_F(Grid, MouseAndKeysMoveTheCurrentCell)
{
    const double tpp = forms::screenTwipsPerPixel();
    g.resize(400, 200);
    g.setCols(3);
    g.setRows(6);
    g.show();
    QCoreApplication::processEvents();
    QSignalSpy enter(&g, &FlexGrid::EnterCell);
    QSignalSpy down(&g, &FlexGrid::MouseDown);

    const QRect cell = g.cellRect(4, 1);
    // cellRect is in grid coordinates, and the click goes to the viewport, so the point is mapped
    // across.
    const QPoint at = g.viewport()->mapFrom(&g, cell.center());
    QTest::mouseClick(g.viewport(), Qt::LeftButton, Qt::ShiftModifier, at);
    EXPECT_EQ(g.Row(), 4);
    EXPECT_EQ(g.Col(), 1);
    EXPECT_EQ(enter.count(), 1);
    ASSERT_EQ(down.count(), 1);
    // MouseDown carries the button, the modifier flags, and x and y in twips of the cell centre in
    // grid coordinates.
    EXPECT_EQ(down[0][0].toInt(), 1) << "left button";
    EXPECT_EQ(down[0][1].toInt(), 1) << "shift";
    EXPECT_DOUBLE_EQ(down[0][2].toDouble(), cell.center().x() * tpp);
    EXPECT_DOUBLE_EQ(down[0][3].toDouble(), cell.center().y() * tpp);

    g.setFocus();
    QTest::keyClick(&g, Qt::Key_Down);
    QTest::keyClick(&g, Qt::Key_Right);
    EXPECT_EQ(g.Row(), 5);
    EXPECT_EQ(g.Col(), 2);
    // One EnterCell for the click and one for each of the two keys.
    EXPECT_EQ(enter.count(), 3);
}

// Thousands of rows added one by one reach the view in one go.
TEST_F(Grid, ManyRowsAreShownAtOnce)
{
    g.setCols(4);
    g.setRows(1);
    for (int i = 0; i < 20000; ++i)
        g.AddItem({QStringLiteral("n%1").arg(i), QStringLiteral("M%1").arg(i)});
    g.setRow(15000);
    // All 20000 rows reach the model at once; grid row 15000 is model row 14999, since the heading
    // is not a model row.
    EXPECT_EQ(g.model()->rowCount(), 20000);
    EXPECT_EQ(g.Text(), QStringLiteral("n14999"));
    EXPECT_EQ(g.currentIndex().row(), 14999);
}

} // namespace
