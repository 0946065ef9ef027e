/*
 * Checks the ladder sheet held in memory. InizializzaMemoriaCelle allocates it with 776 rows,
 * InizializzaFoglioVariabili clears it, and Variabili_A::GrowSheet adds rows and tells the
 * installed ProjectUi through sheetRowsAdded. Cell accessors raise vb::Error outside the sheet.
 * Before each test the fixture installs a ScrollBarUi, then allocates and clears the sheet.
 * fillCell writes values computed from a cell's position into every per-cell array, expectFilled
 * reads them back, and expectBlank checks the cleared state, so a cell that growth or clearing
 * moves or loses fails the comparison.
 */
#include "core/project_ui.h"
#include "core/sheet.h"
#include "core/state.h"
#include "platform/vb/err.h"
#include "tests/support/programtest.h"

#include <gtest/gtest.h>

using namespace core;

namespace {

// The sheet window as far as a growth tells it.
class ScrollBarUi : public ProjectUi {
public:
    // Sums the rows announced, so a test can check the total of all notices and that a refused
    // growth sent none.
    void sheetRowsAdded(int addedRows) override { raisedBy += addedRows; }
    int raisedBy = 0;
};

class SheetTest : public testsupport::ProgramTest {
protected:
    // The UI is installed before any growth so its notices reach ui; the sheet is then allocated
    // and cleared.
    void SetUp() override
    {
        setProjectUi(&ui);
        InizializzaMemoriaCelle();
        InizializzaFoglioVariabili();
    }

    ScrollBarUi ui;

    // Every array of one cell gets values derived from its position, slot 3 included.
    static void fillCell(int r, int c)
    {
        Sheet& s = sheet();
        // k numbers the cells row by row: with 18 columns, cell (10, 5) has k = 185.
        const int k = r * SheetColumns + c;
        // An index between 1 and 23.
        s.IndiceBitMapCella_RC(r, c) = static_cast<int16_t>(k % 23 + 1);
        s.TestoFunzioneLogicaEnumero_RC(r, c) = QStringLiteral("F%1").arg(k);
        s.IndiceTipoFunzioneLogicaCella_RC(r, c) = static_cast<int16_t>(k % 7);
        s.NumeroFunzioneLogicaCella_RC(r, c) = static_cast<int16_t>(k % 1000);
        s.TestoDescrizioneCella_RC(r, c) = QStringLiteral("D%1").arg(k);
        s.TestoParametriFunzioneLogica_RC(r, c) = QStringLiteral("P%1").arg(k);
        s.NumeroNodo(r, c) = static_cast<int16_t>(k % 3000);
        s.TestoNomeFunzione_RC(r, c) = QStringLiteral("N%1").arg(k);
        for (int slot = 0; slot < ParamSlots; ++slot) {
            // Values start just above the 32-bit minimum and differ for each cell and slot: for k
            // = 185, slot 3 gives 743 - 2147483647 = -2147482904.
            s.ValoreParametro_NRC0(slot, r, c) = k * 4 + slot - 2147483647;
            s.TipoParametro_NRC0(slot, r, c) = static_cast<int16_t>(slot + 1);
            s.AuxALParametro_NRC0(slot, r, c) = static_cast<int16_t>(100 + slot);
            s.TestoNomeParametro_NRC(slot, r, c) = QStringLiteral("S%1.%2").arg(k).arg(slot);
        }
    }

    static void expectFilled(int r, int c)
    {
        const Sheet& s = sheet();
        const int k = r * SheetColumns + c;
        ASSERT_EQ(s.IndiceBitMapCella_RC(r, c), k % 23 + 1) << r << "," << c;
        // The three fixed-width texts come back padded with spaces, so they are compared trimmed;
        // the function and parameter names are compared as written.
        ASSERT_EQ(s.TestoFunzioneLogicaEnumero_RC(r, c).trimmed(), QStringLiteral("F%1").arg(k));
        ASSERT_EQ(s.IndiceTipoFunzioneLogicaCella_RC(r, c), k % 7);
        ASSERT_EQ(s.NumeroFunzioneLogicaCella_RC(r, c), k % 1000);
        ASSERT_EQ(s.TestoDescrizioneCella_RC(r, c).trimmed(), QStringLiteral("D%1").arg(k));
        ASSERT_EQ(s.TestoParametriFunzioneLogica_RC(r, c).trimmed(), QStringLiteral("P%1").arg(k));
        ASSERT_EQ(s.NumeroNodo(r, c), k % 3000);
        ASSERT_EQ(s.TestoNomeFunzione_RC(r, c), QStringLiteral("N%1").arg(k));
        for (int slot = 0; slot < ParamSlots; ++slot) {
            ASSERT_EQ(s.ValoreParametro_NRC0(slot, r, c), k * 4 + slot - 2147483647);
            ASSERT_EQ(s.TipoParametro_NRC0(slot, r, c), slot + 1);
            ASSERT_EQ(s.AuxALParametro_NRC0(slot, r, c), 100 + slot);
            ASSERT_EQ(s.TestoNomeParametro_NRC(slot, r, c), QStringLiteral("S%1.%2").arg(k).arg(slot));
        }
    }

    // The blank state; slot 3 all zero as in a sheet that was never filled.
    static void expectBlank(int r, int c)
    {
        const Sheet& s = sheet();
        ASSERT_EQ(s.IndiceBitMapCella_RC(r, c), BLANK) << r << "," << c;
        // Cleared fixed-width texts are all spaces: 16 for the function text and 64 each for the
        // description and the parameters.
        ASSERT_EQ(s.TestoFunzioneLogicaEnumero_RC(r, c).str(), QString(16, QLatin1Char(' ')));
        ASSERT_EQ(s.TestoDescrizioneCella_RC(r, c).str(), QString(64, QLatin1Char(' ')));
        ASSERT_EQ(s.TestoParametriFunzioneLogica_RC(r, c).str(), QString(64, QLatin1Char(' ')));
        ASSERT_EQ(s.IndiceTipoFunzioneLogicaCella_RC(r, c), -1);
        ASSERT_EQ(s.NumeroFunzioneLogicaCella_RC(r, c), 0);
        // Slots 0 to 2 clear to value -1, type 0 and aux -1.
        for (int slot = 0; slot < 3; ++slot) {
            ASSERT_EQ(s.ValoreParametro_NRC0(slot, r, c), -1);
            ASSERT_EQ(s.TipoParametro_NRC0(slot, r, c), 0);
            ASSERT_EQ(s.AuxALParametro_NRC0(slot, r, c), -1);
        }
        ASSERT_EQ(s.ValoreParametro_NRC0(3, r, c), 0);
        ASSERT_EQ(s.TipoParametro_NRC0(3, r, c), 0);
        ASSERT_EQ(s.AuxALParametro_NRC0(3, r, c), 0);
    }
};

// After SetUp's allocation and clearing, every cell of all 776 rows is blank.
TEST_F(SheetTest, AllocationAndClearingGiveABlankSheetOf776Rows)
{
    EXPECT_EQ(sheet().SheetRows, 776);
    // Before any growth, TreeNodeRow holds one entry more than the sheet has rows.
    EXPECT_EQ(sheet().TreeNodeRow.size(), 777u);
    for (int r = 0; r < sheet().SheetRows; ++r)
        for (int c = 0; c < SheetColumns; ++c)
            expectBlank(r, c);
}

// Clearing blanks the cell, but slot 3's three parameter arrays, the node number, the function
// name and the parameter names keep the values fillCell gave them.
TEST_F(SheetTest, ClearingKeepsSlotThreeNodeNumbersAndSymbolicTexts)
{
    fillCell(10, 5);
    InizializzaFoglioVariabili();
    const Sheet& s = sheet();
    EXPECT_EQ(s.IndiceBitMapCella_RC(10, 5), BLANK);
    EXPECT_EQ(s.ValoreParametro_NRC0(0, 10, 5), -1);
    EXPECT_EQ(s.AuxALParametro_NRC0(2, 10, 5), -1);
    // What the clearing leaves alone:
    const int k = 10 * SheetColumns + 5;
    EXPECT_EQ(s.ValoreParametro_NRC0(3, 10, 5), k * 4 + 3 - 2147483647);
    EXPECT_EQ(s.TipoParametro_NRC0(3, 10, 5), 4);
    EXPECT_EQ(s.AuxALParametro_NRC0(3, 10, 5), 103);
    EXPECT_EQ(s.NumeroNodo(10, 5), k % 3000);
    EXPECT_EQ(s.TestoNomeFunzione_RC(10, 5), QStringLiteral("N%1").arg(k));
    EXPECT_EQ(s.TestoNomeParametro_NRC(1, 10, 5), QStringLiteral("S%1.1").arg(k));
}

TEST_F(SheetTest, GrowthBy28KeepsEveryValueAndAddsBlankRows)
{
    for (int r = 0; r < 776; ++r)
        for (int c = 0; c < SheetColumns; ++c)
            fillCell(r, c);
    // Entries 0 to 776 get i + 1, so each entry that survives growth shows whether its value was
    // kept.
    for (int i = 0; i <= 776; ++i)
        sheet().TreeNodeRow[i] = static_cast<int16_t>(i + 1);
    Variabili_A::GrowSheet(28);

    EXPECT_EQ(sheet().SheetRows, 804);
    // 776 + 28 = 804 rows, and the UI is told of all 28 added rows.
    EXPECT_EQ(ui.raisedBy, 28);
    for (int r = 0; r < 776; ++r)
        for (int c = 0; c < SheetColumns; ++c)
            expectFilled(r, c);
    for (int r = 776; r < 804; ++r)
        for (int c = 0; c < SheetColumns; ++c) {
            expectBlank(r, c);
            ASSERT_EQ(sheet().NumeroNodo(r, c), 0);
            ASSERT_TRUE(sheet().TestoNomeFunzione_RC(r, c).isEmpty());
        }
    // After growth, TreeNodeRow has one entry per row, 804, rather than one more. Entries up to
    // 775 keep their values, and from 776 on they read 0, including entry 776, which held 777
    // before.
    ASSERT_EQ(sheet().TreeNodeRow.size(), 804u);
    EXPECT_EQ(sheet().TreeNodeRow[775], 776);
    EXPECT_EQ(sheet().TreeNodeRow[776], 0);
    EXPECT_EQ(sheet().TreeNodeRow[803], 0);
}

// After growth, clearing keeps all 804 rows rather than going back to 776, and it blanks the added
// rows as well.
TEST_F(SheetTest, ClearingAfterGrowthKeepsTheRowCountAndClearsEveryRow)
{
    Variabili_A::GrowSheet(28);
    fillCell(0, 0);
    fillCell(803, 17);
    InizializzaFoglioVariabili();
    EXPECT_EQ(sheet().SheetRows, 804);
    EXPECT_EQ(sheet().IndiceBitMapCella_RC(803, 17), BLANK);
    EXPECT_EQ(sheet().ValoreParametro_NRC0(0, 803, 17), -1);
    EXPECT_EQ(sheet().IndiceBitMapCella_RC(0, 0), BLANK);
}

TEST_F(SheetTest, GrowthBeyondTheRowLimitIsRefusedAndChangesNothing)
{
    // Growing by MaxSheetRows - 776 brings the sheet exactly to MaxSheetRows; the last cell is
    // then filled so the test can show later that the refusals leave it intact.
    Variabili_A::GrowSheet(static_cast<int16_t>(MaxSheetRows - 776)); // exactly the limit is fine
    EXPECT_EQ(sheet().SheetRows, MaxSheetRows);
    fillCell(MaxSheetRows - 1, 17);

    // Reset so that only the refused calls below could add to the count.
    ui.raisedBy = 0;
    // One more row, or 32767 (the largest 16-bit count), raises an overflow error; a negative
    // count raises an invalid-call error. Each error must carry a description.
    const std::pair<int16_t, int32_t> refusals[] = {{1, vb::ErrOverflow}, {32767, vb::ErrOverflow}, {-1, vb::ErrInvalidCall}};
    for (const auto& [n, number] : refusals) {
        try {
            Variabili_A::GrowSheet(n);
            ADD_FAILURE() << "grew by " << n;
        } catch (const vb::Error& e) {
            EXPECT_EQ(e.number(), number);
            EXPECT_FALSE(e.description().isEmpty());
        }
    }
    EXPECT_EQ(ui.raisedBy, 0);
    EXPECT_EQ(sheet().SheetRows, MaxSheetRows);
    expectFilled(MaxSheetRows - 1, 17);
}

TEST_F(SheetTest, CellsOutsideTheSheetRaiseSubscriptErrors)
{
    // Row 776 is one past the last row of a sheet that has not grown, and column 18 is one past
    // the last column.
    const std::pair<int, int> outside[] = {{-1, 0}, {776, 0}, {0, 18}, {0, -1}};
    for (const auto& [r, c] : outside) {
        try {
            sheet().IndiceBitMapCella_RC(r, c) = 2;
            ADD_FAILURE() << r << "," << c;
        } catch (const vb::Error& e) {
            EXPECT_EQ(e.number(), vb::ErrSubscript);
        }
    }
    // The parameter slot is checked too: slot 4 lies outside.
    EXPECT_THROW(sheet().ValoreParametro_NRC0(4, 0, 0), vb::Error);
}

} // namespace
