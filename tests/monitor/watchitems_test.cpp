// Collecting the watch items of a drawn page.
#include "tests/monitor/monitortest.h"

using namespace monitortest;
using testsupport::putRow;

namespace {

using WatchItemsTest = MonitorTest;

// Checks how inserting cells fills the watch lists: bit-contact, comparison and block items, node
// items and flag names. Cells that use the same operand share one item, which gathers their cells,
// numbered row times 18 plus column; a different bit, area or comparison type makes a new item.
// The last test draws whole pages and reads the lists they leave.
TEST_F(WatchItemsTest, BitContactsShareAnItemPerWordAndBit)
{
    putBitContact(3, 1, 1, 10, 3);
    putBitContact(4, 1, 1, 10, 3);
    putBitContact(5, 1, 1, 10, 4);
    putBitContact(6, 1, 0, 10, 3); // the same number as a constant
    for (int r = 3; r <= 6; ++r)
        form->InsertBIT(r, 1);
    // Rows 3 and 4 share one item; row 5 differs in bit and row 6 in area.
    ASSERT_EQ(form->BitContactItems.size(), 3u);
    EXPECT_EQ(form->BitContactItems[0].Cells, (monitor::CellList{3 * 18 + 1, 4 * 18 + 1}));
    EXPECT_EQ(form->BitContactItems[1].Bit, 4);
    EXPECT_EQ(form->BitContactItems[2].Area, 0);
}

TEST_F(WatchItemsTest, ComparisonsDifferingOnlyInTypeAreTwoItems)
{
    putCompare(1, 1, 1, 3, 2, 0, 100);
    putCompare(2, 1, 1, 3, 2, 0, 100);
    putCompare(3, 1, 1, 3, 3, 0, 100);
    for (int r = 1; r <= 3; ++r)
        form->InsertIF(r, 1);
    ASSERT_EQ(form->IfItems.size(), 2u);
    // Rows 1 and 2 are cells 19 and 37; row 3 differs only in type.
    EXPECT_EQ(form->IfItems[0].Cells, (monitor::CellList{19, 37}));
    EXPECT_EQ(form->IfItems[1].CompareType, 3);
}

TEST_F(WatchItemsTest, NodeItemsTakeTheNodeOfTheCellToTheLeftAndNameTheCellItself)
{
    core::sheet().NumeroNodo(40, 1) = 7;
    core::sheet().NumeroNodo(41, 1) = 7;
    core::sheet().NumeroNodo(40, 0) = 9;
    // Offset 1 takes the node of the cell to the left, column 1, but names the cell itself:
    // 40*18+2 = 722 and 41*18+2 = 740, both node 7.
    form->InsertNode(40, 2, 1);
    form->InsertNode(41, 2, 1);
    form->InsertNode(40, 0, 0);
    form->InsertNode(40, 0, 1); // nothing left of column 0
    ASSERT_EQ(form->NodeItems.size(), 2u);
    EXPECT_EQ(form->NodeItems[0].Node, 7);
    EXPECT_EQ(form->NodeItems[0].Cells, (monitor::CellList{722, 740}));
    EXPECT_EQ(form->NodeItems[1].Cells, (monitor::CellList{720}));
}

TEST_F(WatchItemsTest, CoilsByTheirCode)
{
    struct Case {
        const char* code;
        int flags;
        int blocks;
    };
    // TX counts as a flag without a number, while I1 and AL1 coils add nothing to either list.
    const Case cases[] = {
        {"Q1", 1, 0}, {"M17", 1, 0}, {"B2", 1, 0}, {"C3", 1, 0}, {"T4", 1, 0},
        {"MOV", 0, 1}, {"FM", 0, 1}, {"I1", 0, 0}, {"AL1", 0, 0}, {"TX", 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        form->EmptyWatchLists();
        putBlock(2, 17, QString::fromLatin1(c.code), 1, 5, QString());
        form->InsertCoil(2, 17);
        EXPECT_EQ(form->FlagNames.size(), c.flags);
        EXPECT_EQ(form->FlagNameCount, c.flags);
        EXPECT_EQ(static_cast<int>(form->BlockItems.size()), c.blocks);
    }
}

TEST_F(WatchItemsTest, APageCollectsCoilsTwiceAndNoNodesInTheSequentialMode)
{
    putRow(1, QStringLiteral("VCC NA:I1 WIRE BOB:Q1"));
    putRow(2, QStringLiteral("VCC NA:I2 CURVA2"));
    B_Compiler::NumberNodes();
    drawPage();
    EXPECT_EQ(form->FlagNames, (QStringList{QStringLiteral("I1"), QStringLiteral("Q1"), QStringLiteral("I2")}));
    ASSERT_EQ(form->NodeItems.size(), 2u);
    EXPECT_EQ(form->NodeItems[0].Cells, (monitor::CellList{18, 36, 38}));
    EXPECT_EQ(form->NodeItems[1].Cells, (monitor::CellList{21}));

    // After a second draw in this mode there are no node items and still three flag names.
    form->SequentialMode = true;
    drawPage();
    EXPECT_TRUE(form->NodeItems.empty());
    EXPECT_EQ(form->FlagNames.size(), 3);
}

} // namespace
