// The poll tick on a scripted link: active cells from flags, nodes, bits of words and
// comparisons, and the live values of comparison, move and format cells.
#include "core/plc_ids.h"
#include "tests/monitor/monitortest.h"

using namespace monitortest;
using testsupport::putRow;

namespace {

class TickTest : public MonitorTest {
protected:
    void SetUp() override
    {
        MonitorTest::SetUp();
        startFor(QStringLiteral("KR480x1"));
    }
    // The cells of sheet row r, columns given.
    static monitor::CellList cells(int r, std::initializer_list<int> cols)
    {
        monitor::CellList out;
        for (int c : cols)
            out.push_back(r * 18 + c);
        return out;
    }
};

TEST_F(TickTest, AnEmptyPlanReadsNothingAndLeavesNothingActive)
{
    drawPage();
    form->ActiveCells = {19, 20};
    form->TimerDebug_Timer();
    EXPECT_TRUE(reader.requests.empty());
    EXPECT_TRUE(form->ActiveCells.empty());
    EXPECT_EQ(form->PreviousActiveCells, (std::vector<int32_t>{19, 20}));
}

TEST_F(TickTest, FlagWordsMarkTheCellsThatUseTheirVariables)
{
    putRow(1, QStringLiteral("VCC NA:I16 NA:I21 NC:II21 NA:M21 WIRE BOB:Q1"));
    putRow(2, QStringLiteral("VCC NA:M16 NA:I1 WIRE WIRE WIRE BOB:M21"));
    rebuildVarTable();
    drawPage();
    form->NodeItems.clear(); // the rail's node would always be active
    form->ModbusReg();
    struct Case {
        const char* name;
        std::map<uint16_t, uint16_t> regs;
        std::vector<int32_t> active;
    };
    const Case cases[] = {
        {"nothing set", {}, {}},
        {"bit 15 only", {{100, 0x8000}, {250, 0x8000}}, {19, 37}},
        {"all bits of a word", {{100, 0xFFFF}}, {38, 19}},
        // Bit 4 of the second input word is I21 and II21; of the markers only M21, whose coil
        // is not marked outside the sequential mode.
        {"bit 4 of word 1", {{101, 0x0010}, {251, 0x0010}}, {20, 21, 22}},
        {"output coil", {{150, 0x0001}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reader.regs = c.regs;
        reader.requests.clear();
        form->TimerDebug_Timer();
        EXPECT_EQ(form->ActiveCells, c.active);
        EXPECT_EQ(reader.requests.size(), form->FlagRegisters.size() + form->NodeRegisters.size());
    }
    form->SequentialMode = true;
    reader.regs = {{251, 0x0010}};
    form->TimerDebug_Timer();
    EXPECT_EQ(form->ActiveCells, (std::vector<int32_t>{22, 42}));
}

TEST_F(TickTest, VariablesWithoutEntryOrPositionsOffTheSheetMarkNothing)
{
    putRow(1, QStringLiteral("VCC NA:M1 NA:M2"));
    rebuildVarTable();
    auto& table = Modulo_SchedaVar::VarTable();
    table[1].Posizioni.push_back(core::sheet().IndiceBitMapCella_RC.rows() * 18);
    table[1].Posizioni.push_back(-40);
    form->VarTableLast = 1; // the second entry lies past the table the start took
    drawPage();
    form->NodeItems.clear();
    form->ModbusReg();
    reader.regs = {{250, 0x0003}};
    form->TimerDebug_Timer();
    EXPECT_EQ(form->ActiveCells, (std::vector<int32_t>{19}));
}

TEST_F(TickTest, NodeWords)
{
    for (int16_t node : {0, 1, 2, 3, 17})
        core::sheet().NumeroNodo(1, node) = node, form->InsertNode(1, node, 0);
    form->ModbusReg();
    struct Case {
        uint16_t base;
        uint16_t next;
        std::vector<int32_t> active;
    };
    const Case cases[] = {
        {0, 0, {18}},                  // node 0 always conducts
        {6, 0, {18, 19, 20}},
        {0, 2, {18, 35}},
    };
    for (const Case& c : cases) {
        reader.regs = {{500, c.base}, {501, c.next}};
        form->TimerDebug_Timer();
        EXPECT_EQ(form->ActiveCells, c.active);
    }
    form->SequentialMode = true;
    reader.requests.clear();
    form->TimerDebug_Timer();
    EXPECT_TRUE(reader.requests.empty());
    EXPECT_TRUE(form->ActiveCells.empty());
}

TEST_F(TickTest, BitsOfWordsAndOfConstants)
{
    putBitContact(1, 1, 1, 10, 3);   // VW10, one register
    putBitContact(1, 2, 12, 4, 17);  // PMV4, two registers: bit 1 of the first
    putBitContact(1, 3, 12, 4, 0);
    putBitContact(1, 4, 0, 5, 2);    // constant 5: bit 2 set
    putBitContact(1, 5, 0, 5, 1);
    for (int c = 1; c <= 5; ++c)
        form->InsertBIT(1, c);
    form->ModbusReg();
    reader.regs = {{3010, 0x0008}, {7004, 0x0002}, {7005, 0x0000}};
    form->TimerDebug_Timer();
    EXPECT_EQ(form->ActiveCells, cells(1, {1, 2, 4}));
    EXPECT_EQ(reader.requests.size(), 2u);
    reader.regs = {{3010, 0x0004}, {7004, 0x0000}, {7005, 0x0001}};
    form->TimerDebug_Timer();
    EXPECT_EQ(form->ActiveCells, cells(1, {3, 4}));
}

TEST_F(TickTest, ComparisonsAreSignedAndLabelledWithBothValues)
{
    putCompare(1, 1, 1, 3, 3, 0, 65535);  // VW3 < 65535
    putCompare(1, 2, 1, 3, 2, 1, 4);      // VW3 > VW4
    putCompare(1, 3, 1, 3, 6, 0, 0);      // no such comparison
    putCompare(2, 2, 1, 3, 2, 1, 4);
    for (int c = 1; c <= 3; ++c)
        form->InsertIF(1, c);
    form->InsertIF(2, 2);
    form->ModbusReg();
    reader.regs = {{3003, 0xFFFF}, {3004, 0xFFFD}};
    form->TimerDebug_Timer();
    EXPECT_EQ(form->ActiveCells, (std::vector<int32_t>{19, 20, 38}));
    EXPECT_EQ(view.captions[19], QStringLiteral("-1 <  65535"));
    EXPECT_EQ(view.captions[20], QStringLiteral("-1 > -3"));
    EXPECT_EQ(view.captions[38], QStringLiteral("-1 > -3"));
    EXPECT_EQ(view.captions.count(21), 0u);
    EXPECT_EQ(reader.requests.size(), 2u);

    // A caption that differs only by blanks at its ends is left alone.
    view.captions[19] = QStringLiteral("  -1 <  65535 ");
    const int writes = view.captionWrites;
    form->TimerDebug_Timer();
    EXPECT_EQ(view.captionWrites, writes);
    EXPECT_EQ(view.captions[19], QStringLiteral("  -1 <  65535 "));
}

TEST_F(TickTest, MoveAndFormatCellsShowTheirOperand)
{
    putBlock(1, 5, QStringLiteral("MOV"), 1, 3, QStringLiteral(" (VW3=PMV4) "));
    putBlock(2, 5, QStringLiteral("FM"), 12, 4, QStringLiteral("PMV4"));
    putBlock(3, 17, QStringLiteral("MOV"), 1, 7, QStringLiteral("VW7=1"));
    putBlock(4, 5, QStringLiteral("FM"), 0, 42, QStringLiteral("K=42"));
    for (int r = 1; r <= 4; ++r)
        form->InsertCoil(r, r == 3 ? 17 : 5);
    FormDebug::values().ValoreScroll = 1;
    form->ModbusReg();
    reader.regs = {{3003, 123}, {7004, 0xFFFF}, {7005, 0x0000}, {3007, 0xFFFB}};
    form->TimerDebug_Timer();
    EXPECT_EQ(view.captions[5], QStringLiteral("MOV(VW3= 123)"));
    EXPECT_EQ(view.captions[18 + 5], QStringLiteral("FM-65536)"));
    EXPECT_EQ(view.captions[36 + 17], QStringLiteral("MOVVW7=-5)"));
    EXPECT_EQ(view.lefts[36 + 17], 480 * 17 - 10 * 8 + 400);
    EXPECT_EQ(view.captions[54 + 5], QStringLiteral("FMK= 42)"));
    EXPECT_EQ(reader.requests.size(), 3u); // the constant is never read

    const int writes = view.captionWrites;
    form->TimerDebug_Timer();
    EXPECT_EQ(view.captionWrites, writes);
}

TEST_F(TickTest, WithoutBlocksNothingIsReadOrWritten)
{
    form->ModbusReg();
    EXPECT_TRUE(form->UpdateBlockValues());
    EXPECT_TRUE(reader.requests.empty());
    EXPECT_EQ(view.captionWrites, 0);
}

} // namespace

namespace {

TEST_F(TickTest, AnOperandInRegisterZeroIsRead)
{
    form->AreaMap.MBstart[1] = 0; // an area that starts at register 0
    putBitContact(1, 1, 1, 0, 2);
    form->InsertBIT(1, 1);
    form->ModbusReg();
    // Register 0 is the controller's identifier (5, KR480x1: bit 2 set): its one read is the
    // operand's and the monitor's look at the identifier at once.
    ASSERT_EQ(reader.identifier, 5);
    form->TimerDebug_Timer();
    EXPECT_TRUE(reader.requests.empty());
    EXPECT_EQ(reader.identifierReads, (std::vector<ScriptedReader::Request>{{255, 0, 1}}));
    EXPECT_EQ(form->ActiveCells, (std::vector<int32_t>{19}));
}

// The same operand on a controller exchanged for a KR480-x2 (identifier 6, bit 2 set as well):
// its one read shows another model, so the operand is not shown as live; the monitor ends with
// one box (303) and reads nothing more.
TEST_F(TickTest, AnOperandInRegisterZeroOfAnotherModelEndsMonitoring)
{
    form->AreaMap.MBstart[1] = 0;
    putBitContact(1, 1, 1, 0, 2);
    form->InsertBIT(1, 1);
    form->ModbusReg();
    reader.identifier = plc_ids::KR480x2;
    form->TimerDebug_Timer();
    afterTick();
    EXPECT_TRUE(form->ActiveCells.empty());
    EXPECT_EQ(scripted->msgBoxPrompts(), QStringList{Variabili_A::LangText(303)});
    EXPECT_EQ(ui.releases, 1);
    EXPECT_FALSE(form->TimerDebug.Enabled());
    reader.identifierReads.clear();
    form->TimerDebug_Timer();
    EXPECT_TRUE(reader.identifierReads.empty());
    EXPECT_TRUE(reader.requests.empty());
}

TEST_F(TickTest, LiveValuesOnTheSheetGrid)
{
    render::SheetGrid grid;
    monitor::SheetGridView gridView(grid);
    monitor::setPageView(&gridView);
    putBlock(1, 17, QStringLiteral("MOV"), 1, 3, QStringLiteral("VW3=1"));
    form->InsertCoil(1, 17);
    form->ModbusReg();
    reader.regs = {{3003, 4711}};
    form->TimerDebug_Timer();
    const render::GridLabel& label = grid.CasellaText(18 + 17);
    EXPECT_EQ(label.caption(), QStringLiteral("MOVVW3= 4711)"));
    EXPECT_GT(label.width(), 0);
    EXPECT_EQ(label.left(), 480 * 17 - label.width() + 400);
}

} // namespace

namespace {

TEST_F(TickTest, InTheProgramTheTimerRunsWhileThePlanStands)
{
    monitor::PollTimer::setFiresForTests(true);
    form->ModbusReg();
    EXPECT_TRUE(form->TimerDebug.timer().isActive());
    EXPECT_EQ(form->TimerDebug.timer().interval(), 10);
    form->EmptyWatchLists();
    form->TimerDebug.setEnabled(false); // a page draw begins
    EXPECT_FALSE(form->TimerDebug.timer().isActive());
    form->ModbusReg();
    form->ModBusOK(-1);
    EXPECT_FALSE(form->TimerDebug.timer().isActive());
    afterTick();
    EXPECT_EQ(ui.releases, 1);
}

} // namespace
