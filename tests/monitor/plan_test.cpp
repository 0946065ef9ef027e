// The poll plan: which registers a tick reads for the drawn page, and which items each serves.
#include "tests/monitor/monitortest.h"

#include <QDir>
#include <QFile>

using namespace monitortest;
using testsupport::putRow;

namespace {

// Checks the poll plan a drawn page yields: which flag words, node words and register groups a
// tick reads, and which watch items and cells each read serves. planTable prints FormDebug's plan
// lists as a fixed-width table, which keep also saves to the test output folder. The other tests
// set FlagNames or insert single items, call ModbusReg, and check the registers per model, the
// operands the maps cannot place, and constants, which get negative registers and are never read.
QString cellsText(const monitor::CellList& cells)
{
    QStringList out;
    // Cells are row times 18 plus column, so cell 93 prints as 5/3.
    for (int32_t c : cells)
        out << QStringLiteral("%1/%2").arg(c / 18).arg(c % 18);
    return out.join(QLatin1Char(' '));
}

// One line per read of the plan: list, register, registers read, what it serves, cells.
QString planTable(const FormDebug& f)
{
    QStringList lines{QStringLiteral("list  register width serves               cells")};
    // A negative field width left-aligns, padding list and serves on the right; trimmed drops that
    // padding on rows with no cells, as on every flag row.
    const auto line = [&lines](const char* list, int32_t reg, int width, const QString& serves, const QString& cells) {
        lines << QStringLiteral("%1 %2 %3 %4 %5")
                     .arg(QLatin1String(list), -5)
                     .arg(reg, 8)
                     .arg(width, 5)
                     .arg(serves, -20)
                     .arg(cells)
                     .trimmed();
    };
    // The three flag lists are parallel: index i of each describes one read, one register wide and
    // serving no cells.
    for (size_t i = 0; i < f.FlagRegisters.size(); ++i)
        line("flag", f.FlagRegisters[i], 1,
             QStringLiteral("%1 word %2").arg(f.FlagAreas[static_cast<qsizetype>(i)]).arg(f.FlagWordIndexes[i]), QString());
    // Sixteen nodes share a word at NodeBase plus Node/16: with base 500, nodes 0 to 15 fall in
    // 500 and node 37 in 502.
    for (int32_t reg : f.NodeRegisters) {
        QStringList nodes;
        monitor::CellList cells;
        for (const monitor::NodeItem& n : f.NodeItems)
            if (reg == *f.ModelAreaBases.NodeBase + n.Node / 16) {
                nodes << QString::number(n.Node);
                cells.insert(cells.end(), n.Cells.begin(), n.Cells.end());
            }
        line("node", reg, 1, QStringLiteral("nodes ") + nodes.join(QLatin1Char(',')), cellsText(cells));
    }
    const auto groups = [&line](const char* list, const std::vector<monitor::RegisterGroup>& gs, auto cellsOf) {
        for (const monitor::RegisterGroup& g : gs) {
            QStringList items;
            monitor::CellList cells;
            for (int32_t k : g.Items) {
                items << QString::number(k + 1);
                const monitor::CellList& c = cellsOf(k);
                cells.insert(cells.end(), c.begin(), c.end());
            }
            // Negative registers hold constants, which are never read, so they show width 0; a
            // two-word group, such as the MOV on area 12 at 7004, reads two.
            line(list, g.Register, g.Register < 0 ? 0 : (g.TwoWords ? 2 : 1), QStringLiteral("items ") + items.join(QLatin1Char(',')),
                 cellsText(cells));
        }
    };
    groups("bit", f.BitContactGroups, [&f](int32_t k) -> const monitor::CellList& { return f.BitContactItems[size_t(k)].Cells; });
    groups("if", f.IfGroups, [&f](int32_t k) -> const monitor::CellList& { return f.IfItems[size_t(k)].Cells; });
    groups("block", f.BlockGroups, [&f](int32_t k) -> const monitor::CellList& { return f.BlockItems[size_t(k)].Cells; });
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

// Truncate replaces a table left by an earlier run; ASSERT_TRUE only leaves this helper when the
// file cannot be opened.
void keep(const QString& name, const QString& table)
{
    QDir().mkpath(QStringLiteral(LADRIX_TEST_OUTPUT_DIR));
    QFile out(QStringLiteral(LADRIX_TEST_OUTPUT_DIR "/") + name);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(table.toUtf8());
}

class PlanTest : public MonitorTest {
protected:
    // Inputs over two words, an inverted input, output and marker coils, bit contacts on a word
    // and on a constant, comparisons (one of a word with itself), MOV on a two-word area and
    // FM on a counter.
    void fixturePage()
    {
        testsupport::putSeparator(0, QStringLiteral("(Main)"));
        putRow(1, QStringLiteral("VCC NA:I1 NA:I20 NC:II3 WIRE BOB:Q1"));
        putRow(2, QStringLiteral("VCC NA:I17 WIRE WIRE WIRE BOB:M17"));
        // Arguments are row, column, area, word and bit: area 1 word 10 is register 3010, which
        // rows 2 and 5 share though they test bits 3 and 4.
        putBitContact(2, 2, 1, 10, 3);
        putBitContact(2, 3, 0, 5, 0);
        putRow(3, QStringLiteral("VCC WIRE WIRE WIRE WIRE BOB:Q2"));
        // Arguments are row, column, first area and number, comparison type, then second area and
        // number; area 10 number 2 is register 1801, the same word the FM below reads.
        putCompare(3, 1, 1, 3, 2, 0, 100);
        putCompare(3, 2, 10, 2, 0, 1, 3);
        putBlock(3, 5, QStringLiteral("MOV"), 12, 4, QStringLiteral("(PMV4=VW3)"));
        putRow(4, QStringLiteral("VCC NA:I2 WIRE WIRE WIRE WIRE"));
        putBlock(4, 5, QStringLiteral("FM"), 10, 2, QStringLiteral("(CVW2=12)"));
        putRow(5, QStringLiteral("VCC WIRE WIRE WIRE WIRE BOB:M5"));
        putCompare(5, 1, 1, 3, 3, 1, 3);
        putBitContact(5, 2, 1, 10, 4);
        B_Compiler::NumberNodes();
    }
};

TEST_F(PlanTest, FixturePageOnAKr480)
{
    startFor(QStringLiteral("KR480x1"));
    fixturePage();
    drawPage();
    const QString table = planTable(*form);
    keep(QStringLiteral("monitor_plan_KR480x1.txt"), table);
    // Flag words follow first use on the page: M17 on row 2 gives M word 1 (251) before M5 gives
    // word 0 (250). If item 3 is listed twice because both of its operands are VW3.
    EXPECT_EQ(table.toStdString(), R"(list  register width serves               cells
flag       100     1 I word 0
flag       101     1 I word 1
flag       150     1 Q word 0
flag       251     1 M word 1
flag       250     1 M word 0
node       500     1 nodes 0,1,2,3,4,5    1/0 2/0 3/0 4/0 5/0 1/5 2/5 3/5 4/5 5/5
bit       3010     1 items 1,3            2/2 5/2
bit         -1     0 items 2              2/3
if        3003     1 items 1,2,3,3        3/1 3/2 5/1 5/1
if          -1     0 items 1              3/1
if        1801     1 items 2              3/2
block     7004     2 items 1              3/5
block     1801     1 items 2              4/5
)");
    EXPECT_TRUE(form->TimerDebug.Enabled());
}

TEST_F(PlanTest, FixturePageOnOtherModels)
{
    startFor(QStringLiteral("KR470A"));
    fixturePage();
    drawPage();
    keep(QStringLiteral("monitor_plan_KR470A.txt"), planTable(*form));
    EXPECT_EQ(form->FlagRegisters, (std::vector<int32_t>{100, 101, 110, 171, 170}));
    EXPECT_EQ(form->NodeRegisters, (std::vector<int32_t>{500}));

    // A model without bases reads no flag and no node, only what the area table places.
    startFor(QStringLiteral("ZELTON"));
    drawPage();
    keep(QStringLiteral("monitor_plan_ZELTON.txt"), planTable(*form));
    EXPECT_TRUE(form->FlagRegisters.empty());
    EXPECT_TRUE(form->NodeRegisters.empty());
    EXPECT_FALSE(form->IfGroups.empty());
}

TEST_F(PlanTest, FlagNamesToRegisters)
{
    struct Case {
        const char* model;
        QStringList names;
        std::vector<int32_t> registers;
        QStringList areas;
        std::vector<int32_t> words;
    };
    const auto L = [](std::initializer_list<const char*> l) {
        QStringList out;
        for (const char* s : l)
            out << QString::fromLatin1(s);
        return out;
    };
    // Sixteen names share a word: I1 and I16 are word 0 and I17 is word 1, so three names read two
    // registers; QI33 is Q word (33-1)/16 = 2, a bare M is word 0, and C16 is still word 0.
    const Case cases[] = {
        {"KR480x1", L({"I1", "I16", "I17"}), {100, 101}, L({"I", "I"}), {0, 1}},
        {"KR480x1", L({"Q17"}), {151}, L({"Q"}), {1}},
        {"KR480x1", L({"QI33", "II3"}), {152, 100}, L({"Q", "I"}), {2, 0}},
        {"KR480x1", L({"TunePOS3", "T3"}), {95, 300}, L({"TunePOS", "T"}), {0, 0}},
        {"KR480x1", L({"POS17", "B1", "C1", "M1"}), {91, 200, 350, 250}, L({"POS", "B", "C", "M"}), {1, 0, 0, 0}},
        {"KR480x1", L({"AX1", "PX1", "X1", "AL1"}), {}, L({}), {}}, // AL has no base on this model
        {"RCQ900", L({"AL1"}), {165}, L({"AL"}), {0}},
        {"JB700", L({"POS1", "TunePOS1", "M1"}), {170}, L({"M"}), {0}},
        {"KR480x1", L({"M99999999"}), {}, L({}), {}}, // beyond register 65535
        {"KR480x1", L({"M", "M 17"}), {250, 251}, L({"M", "M"}), {0, 1}},
        {"KR480x1", L({"M1", "C16"}), {250, 350}, L({"M", "C"}), {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.names.join(QLatin1Char(',')).toStdString() + " on " + c.model);
        startFor(QString::fromLatin1(c.model));
        form->EmptyWatchLists();
        form->FlagNames = c.names;
        form->ModbusReg();
        EXPECT_EQ(form->FlagRegisters, c.registers);
        EXPECT_EQ(form->FlagAreas, c.areas);
        EXPECT_EQ(form->FlagWordIndexes, c.words);
    }
}

TEST_F(PlanTest, NodesShareTheirWord)
{
    startFor(QStringLiteral("KR480x1"));
    for (int16_t node : {0, 15, 16, 37}) {
        // Column node % 17 gives each node its own cell (columns 0, 15, 16 and 3); nodes 0 and 15
        // share 500, 16 is in 501 and 37 in 502.
        core::sheet().NumeroNodo(1, node % 17) = node;
        form->InsertNode(1, node % 17, 0);
    }
    form->ModbusReg();
    EXPECT_EQ(form->NodeRegisters, (std::vector<int32_t>{500, 501, 502}));
}

TEST_F(PlanTest, OperandsTheMapsCannotPlaceAreLeftOut)
{
    startFor(QStringLiteral("KR480x1"));
    putBitContact(1, 1, 13, 1, 0);     // area 13: the map ends at 12
    putBitContact(2, 1, 1, 70000, 0);  // beyond register 65535
    putCompare(3, 1, 1, 3, 0, 50, 1);  // second operand in an area with no row
    putBlock(4, 5, QStringLiteral("MOV"), 13, 1, QString());
    form->InsertBIT(1, 1);
    form->InsertBIT(2, 1);
    form->InsertIF(3, 1);
    form->InsertCoil(4, 5);
    form->ModbusReg();
    EXPECT_TRUE(form->BitContactGroups.empty());
    EXPECT_TRUE(form->IfGroups.empty());
    EXPECT_TRUE(form->BlockGroups.empty());
    // The items stay collected but out of the plan; the comparison is dropped whole, though its
    // first operand, VW3, could be placed.
    EXPECT_FALSE(form->IfItems[0].InPlan);
    EXPECT_FALSE(form->BlockItems[0].InPlan);
}

TEST_F(PlanTest, ConstantsAreNeverRead)
{
    startFor(QStringLiteral("KR480x1"));
    putBitContact(1, 1, 0, 5, 0);
    putBitContact(1, 2, 0, 6, 1);
    putCompare(2, 1, 0, 7, 0, 1, 3);
    putCompare(2, 2, 0, 8, 1, 1, 4);
    putBlock(3, 5, QStringLiteral("FM"), 0, -5, QString());
    for (int c : {1, 2})
        form->InsertBIT(1, c), form->InsertIF(2, c);
    form->InsertCoil(3, 5);
    form->ModbusReg();
    // Each bit contact on a constant gets its own register, counting down from -1, and keeps the
    // constant, so its bit needs no read.
    ASSERT_EQ(form->BitContactGroups.size(), 2u);
    EXPECT_EQ(form->BitContactGroups[0].Register, -1);
    EXPECT_EQ(form->BitContactGroups[1].Register, -2);
    EXPECT_EQ(form->BitContactItems[1].ConstantValue, 6);
    // Both comparisons' constant operands share the group of register -1.
    ASSERT_EQ(form->IfGroups.size(), 3u);
    EXPECT_EQ(form->IfGroups[0].Register, -1);
    EXPECT_EQ(form->IfGroups[0].Items, (std::vector<int32_t>{0, 1}));
    // Constant operands are loaded into the items at once: 8 here, and -5 for the FM.
    EXPECT_EQ(form->IfItems[1].CurrentValue1, 8);
    EXPECT_EQ(form->BlockItems[0].CurrentValue, -5);
    EXPECT_EQ(form->BlockGroups[0].Register, -1);
}

} // namespace
