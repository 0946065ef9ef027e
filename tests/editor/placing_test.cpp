// The cell primitives behind F1 to F6 and Backspace, the snapshots the keys take, and the undo
// ring, on the sheet arrays with a recording window.
#include "tests/editor/editortest.h"

#include "editor/placing.h"
#include "editor/sheet_input.h"
#include "editor/undo_ring.h"
#include "tests/support/sheetgrid.h"

namespace editortest {
namespace {

using testsupport::putCell;
using testsupport::putRow;
using testsupport::rowWords;

// The window whose editing operations are the real primitives.
class PlacingWindow : public FakeWindow {
public:
    using FakeWindow::FakeWindow;
    // Each override forwards to the real editor primitive with this window, so the key dispatch in
    // Form_KeyDown reaches the code under test. The pictures, labels and snapshot pages it
    // produces are recorded by FakeWindow for the tests to inspect.
    void F1Vcc() override { editor::F1Vcc(*this); }
    void F2ContattoNA() override { editor::F2ContattoNA(*this); }
    void F3ContattoNC() override { editor::F3ContattoNC(*this); }
    void F4Orizzontale() override { editor::F4Orizzontale(*this); }
    void F5Verticale() override { editor::F5Verticale(*this); }
    void F6Bobina() override { editor::F6Bobina(*this); }
    void CancellaCasella() override { editor::CancellaCasella(*this); }
};

constexpr int32_t kPlacingFirst = 10;
constexpr int16_t kPlacingPageRow = 2;
// Page row 2 on a page starting at sheet row 10 is sheet row 12, the row every table case writes.
constexpr int kPlacingRow = kPlacingFirst + kPlacingPageRow;
// The page index of column 0 of that row is 2 * 18 = 36, so column c is drawn at index 36 + c.
constexpr int16_t kIndex0 = kPlacingPageRow * 18;

class Placing : public SheetUnits {
protected:
    void SetUp() override
    {
        SheetUnits::SetUp();
        // placing has its own max, copied from window so both windows use the same bounds.
        placing.max = window.max;
        // Both flags start clear, so each case can check whether the key set SheetModified and
        // dropped BuildState to 1.
        core::project().SheetModified = false;
        core::project().BuildState = 2;
    }
    // Besides the cursor, placing also gets first = 10, so its page row 2 maps to sheet row 12 as
    // the cursor's does.
    void at(int16_t col)
    {
        cursorAt(kPlacingFirst, kPlacingPageRow, col);
        placing.first = kPlacingFirst;
    }
    void press(int16_t key)
    {
        // Form_KeyDown receives a local copy, so any change it makes to the code stays out of the
        // caller. The shift argument is 0.
        int16_t code = key;
        editor::Form_KeyDown(placing, code, 0);
    }
    // Each snapshot a key takes is kept as one entry in placing.pages.
    size_t snapshots() const { return placing.pages.size(); }

    PlacingWindow placing{log};
};

// One table row: the starting row words, the cursor column, the key, then the expected row words,
// cursor column and modified flag afterwards.
struct PlaceCase {
    const char* name;
    const char* start; // sheet row 12 from column 0; "SEPA" makes a separator row
    int16_t col;
    int16_t key;
    const char* after;
    int16_t colAfter;
    bool modified;
};

// gtest prints a failing parameter with this, so only the case name appears in the output.
void PrintTo(const PlaceCase& c, std::ostream* os)
{
    *os << c.name;
}

class PlaceKeys : public Placing, public ::testing::WithParamInterface<PlaceCase> {};

TEST_P(PlaceKeys, WriteTheRowAndMoveTheCursor)
{
    const PlaceCase& c = GetParam();
    if (QLatin1String(c.start) == QLatin1String("SEPA"))
        testsupport::putSeparator(kPlacingRow, QStringLiteral("Area"));
    else
        putRow(kPlacingRow, QString::fromLatin1(c.start));
    // rfind with position 0 only matches at the start, so this counts the log lines that begin
    // with "status".
    const auto statusWrites = [&] {
        return std::count_if(log.begin(), log.end(), [](const std::string& l) { return l.rfind("status", 0) == 0; });
    };
    const auto statusBefore = statusWrites();
    at(c.col);
    press(c.key);
    EXPECT_EQ(rowWords(kPlacingRow), QString::fromLatin1(c.after));
    EXPECT_EQ(core::sheetView().CurCol, c.colAfter);
    EXPECT_EQ(core::project().SheetModified, c.modified);
    // The build state follows the modified flag: a key that marks the sheet modified drops
    // BuildState to 1, any other leaves it at 2.
    EXPECT_EQ(core::project().BuildState, c.modified ? 1 : 2);
    EXPECT_EQ(statusWrites(), statusBefore) << "refusals are silent";
    // Row 13 must stay empty, so each key only writes the cursor row.
    EXPECT_EQ(rowWords(kPlacingRow + 1), QString()) << "no other row changes";
}

// The name lambda turns each case's name into its test name, so names must be unique and valid
// identifiers. Of note: F1 never marks the sheet modified, even when it writes the rail. F2 and F6
// on even columns are refused and leave the cursor. A key at column 17 writes a coil, and F4 on a
// separator only moves the cursor yet still counts as modified. Backspace moves the cursor one
// column left, for example from 3 to 2.
INSTANTIATE_TEST_SUITE_P(
    Table, PlaceKeys,
    ::testing::Values(
        // Rail.
        PlaceCase{"f1_from_column_5", "", 5, editor::vbKeyF1, "VCC", 1, false},
        PlaceCase{"f1_over_a_contact_in_column_0", "NA:I1", 0, editor::vbKeyF1, "VCC", 1, false},
        PlaceCase{"f1_on_a_separator", "SEPA", 5, editor::vbKeyF1, kSeparatorRow.c_str(), 1, false},
        // Contacts.
        PlaceCase{"f2_from_column_0", "", 0, editor::vbKeyF2, "VCC NA:? WIRE", 3, true},
        PlaceCase{"f2_from_column_1", "", 1, editor::vbKeyF2, "VCC NA:? WIRE", 3, true},
        PlaceCase{"f2_on_column_3", "VCC WIRE WIRE", 3, editor::vbKeyF2, "VCC WIRE WIRE NA:? WIRE", 5, true},
        PlaceCase{"f2_on_column_15", "", 15, editor::vbKeyF2, "_ _ _ _ _ _ _ _ _ _ _ _ _ _ _ NA:? WIRE", 17, true},
        PlaceCase{"f2_on_column_17_is_a_coil", "", 17, editor::vbKeyF2, "_ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ BOB:?", 17, false},
        PlaceCase{"f2_on_even_column_2", "", 2, editor::vbKeyF2, "", 2, false},
        PlaceCase{"f2_on_even_column_16", "", 16, editor::vbKeyF2, "", 16, false},
        PlaceCase{"f2_on_a_separator", "SEPA", 3, editor::vbKeyF2, kSeparatorRow.c_str(), 3, false},
        PlaceCase{"f3_over_an_open_contact", "VCC NA:I1 WIRE", 1, editor::vbKeyF3, "VCC NC:? WIRE", 3, true},
        // Coil.
        PlaceCase{"f6_from_column_0", "", 0, editor::vbKeyF6, "VCC BOB:?", 1, true},
        PlaceCase{"f6_on_column_17", "", 17, editor::vbKeyF6, "_ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ BOB:?", 17, false},
        PlaceCase{"f6_on_column_9", "", 9, editor::vbKeyF6, "_ _ _ _ _ _ _ _ _ BOB:?", 9, false},
        PlaceCase{"f6_on_even_column_8", "", 8, editor::vbKeyF6, "", 8, false},
        PlaceCase{"f6_on_a_separator", "SEPA", 17, editor::vbKeyF6, kSeparatorRow.c_str(), 17, false},
        // Horizontal wire step.
        PlaceCase{"f4_on_column_0_lays_the_rail", "", 0, editor::vbKeyF4, "VCC", 1, true},
        PlaceCase{"f4_on_column_1_after_the_rail", "VCC", 1, editor::vbKeyF4, "VCC WIRE WIRE", 2, true},
        PlaceCase{"f4_on_odd_column_3", "", 3, editor::vbKeyF4, "_ _ _ WIRE WIRE", 4, true},
        PlaceCase{"f4_on_an_even_wire_only_moves", "_ _ _ WIRE WIRE", 4, editor::vbKeyF4, "_ _ _ WIRE WIRE", 5, true},
        PlaceCase{"f4_on_column_16_not_17", "", 16, editor::vbKeyF4, "_ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ WIRE", 17, true},
        PlaceCase{"f4_on_column_17_is_a_coil", "", 17, editor::vbKeyF4, "_ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ BOB:?", 17, true},
        PlaceCase{"f4_on_a_vertical_wire", "_ _ WIREV", 2, editor::vbKeyF4, "_ _ CURVA2", 3, true},
        PlaceCase{"f4_on_a_contact_only_moves", "VCC NA:I1", 1, editor::vbKeyF4, "VCC NA:I1 WIRE", 2, true},
        PlaceCase{"f4_on_a_separator_only_moves", "SEPA", 3, editor::vbKeyF4, kSeparatorRow.c_str(), 4, true},
        // Clearing.
        PlaceCase{"backspace_on_a_contact", "VCC NA:I1 WIRE", 1, editor::vbKeyBack, "VCC _ WIRE", 0, true},
        PlaceCase{"backspace_on_a_separator_cell", "SEPA", 3, editor::vbKeyBack,
                  "SEPA SEPA SEPA _ SEPA SEPA SEPA SEPA SEPA SEPA SEPA SEPA SEPA SEPA SEPA SEPA SEPA SEPA", 2, true}),
    [](const ::testing::TestParamInfo<PlaceCase>& info) { return std::string(info.param.name); });

// F5 over two rows: the cell at the cursor, then the one below.
struct VerticalCase {
    // One F5 case: the cursor row and the row below before the key, the cursor column, and both
    // rows afterwards.
    const char* name;
    const char* row;
    const char* below;
    int16_t col;
    const char* rowAfter;
    const char* belowAfter;
};

void PrintTo(const VerticalCase& c, std::ostream* os)
{
    *os << c.name;
}

class VerticalStep : public Placing, public ::testing::WithParamInterface<VerticalCase> {};

// After F5 the cursor is one page row lower, and the sheet is marked modified with BuildState 1 in
// every case of the table, including those that leave both rows as they were.
TEST_P(VerticalStep, DrawsTheJunctionAndTheCellBelow)
{
    const VerticalCase& c = GetParam();
    putRow(kPlacingRow, QString::fromLatin1(c.row));
    putRow(kPlacingRow + 1, QString::fromLatin1(c.below));
    at(c.col);
    press(editor::vbKeyF5);
    EXPECT_EQ(rowWords(kPlacingRow), QString::fromLatin1(c.rowAfter));
    EXPECT_EQ(rowWords(kPlacingRow + 1), QString::fromLatin1(c.belowAfter));
    EXPECT_EQ(core::sheetView().CurPageRow, kPlacingPageRow + 1);
    EXPECT_TRUE(core::project().SheetModified);
    EXPECT_EQ(core::project().BuildState, 1);
}

// In wire_over_blank, the wire at column 2 becomes NODO and column 2 of the row below gets WIREV.
// In curva2_on_an_odd_column, the cell becomes NODOVD but nothing is written below. Odd wires,
// contacts and column 0 are left unchanged.
INSTANTIATE_TEST_SUITE_P(
    Table, VerticalStep,
    ::testing::Values(VerticalCase{"wire_over_blank", "VCC WIRE WIRE", "", 2, "VCC WIRE NODO", "_ _ WIREV"},
                      VerticalCase{"wire_over_wire", "VCC WIRE WIRE", "VCC WIRE WIRE", 2, "VCC WIRE NODO", "VCC WIRE CURVA1"},
                      VerticalCase{"blank_over_blank", "", "", 4, "_ _ _ _ WIREV", "_ _ _ _ WIREV"},
                      VerticalCase{"curva1", "_ _ CURVA1", "", 2, "_ _ NODOV", "_ _ WIREV"},
                      VerticalCase{"curva2", "_ _ CURVA2", "", 2, "_ _ NODOVD", "_ _ WIREV"},
                      VerticalCase{"curva2_on_an_odd_column", "_ _ _ CURVA2", "", 3, "_ _ _ NODOVD", ""},
                      VerticalCase{"odd_wire_is_left", "_ WIRE", "_ WIRE", 1, "_ WIRE", "_ WIRE"},
                      VerticalCase{"column_0_is_left", "", "", 0, "", ""},
                      VerticalCase{"contact_is_left", "_ NA:I1", "_ WIRE", 1, "_ NA:I1", "_ WIRE"},
                      VerticalCase{"separator_row_below", "VCC WIRE WIRE", "SEPA SEPA SEPA", 2, "VCC WIRE NODO",
                                   "SEPA SEPA SEPA"}),
    [](const ::testing::TestParamInfo<VerticalCase>& info) { return std::string(info.param.name); });

// Page row 14 is the last row of the page here: F5 writes the junction but does not move the
// cursor below it.
TEST_F(Placing, F5OnTheLastVisibleRowDrawsTheCellOnce)
{
    cursorAt(kPlacingFirst, 14, 2);
    placing.first = kPlacingFirst;
    putRow(kPlacingFirst + 14, QStringLiteral("VCC WIRE WIRE"));
    press(editor::vbKeyF5);
    EXPECT_EQ(rowWords(kPlacingFirst + 14), QStringLiteral("VCC WIRE NODO"));
    EXPECT_EQ(core::sheetView().CurPageRow, 14);
}

// Starting at column 3, the first press writes wires into columns 3 and 4 and moves to 4. The
// second press finds a wire there and only moves to 5. The third press writes 5 and 6, and the
// fourth moves to 7.
TEST_F(Placing, F4RunFillsTwoCellsEverySecondPress)
{
    at(3);
    const char* rows[] = {"_ _ _ WIRE WIRE", "_ _ _ WIRE WIRE", "_ _ _ WIRE WIRE WIRE WIRE", "_ _ _ WIRE WIRE WIRE WIRE"};
    const int16_t cols[] = {4, 5, 6, 7};
    for (int i = 0; i < 4; ++i) {
        press(editor::vbKeyF4);
        EXPECT_EQ(rowWords(kPlacingRow), QString::fromLatin1(rows[i])) << i;
        EXPECT_EQ(core::sheetView().CurCol, cols[i]) << i;
    }
}

// F2 over a typed normally closed contact resets the function text to "?" padded to 16 characters
// and blanks the 64-character parameter text. The type index becomes 0. The function number 6, the
// value 300 in slot 0, the AuxAL 6 of slot 3 and the comment all stay.
TEST_F(Placing, AContactOverATypedElementKeepsTypeNumberSlotsAndComment)
{
    putCell(kPlacingRow, 3, QStringLiteral("NC:I7"));
    testsupport::putParam(kPlacingRow, 3, 0, 5, 2, 300);
    testsupport::putParam(kPlacingRow, 3, 3, 6, 1, 9);
    testsupport::putComment(kPlacingRow, 3, QStringLiteral("door"));
    testsupport::putParameterText(kPlacingRow, 3, QStringLiteral("T=3"));
    at(3);
    press(editor::vbKeyF2);
    const core::Sheet& s = core::sheet();
    EXPECT_EQ(s.TestoFunzioneLogicaEnumero_RC(kPlacingRow, 3), QStringLiteral("?").leftJustified(16));
    EXPECT_EQ(s.TestoParametriFunzioneLogica_RC(kPlacingRow, 3), QString(64, QLatin1Char(' ')));
    EXPECT_EQ(s.IndiceTipoFunzioneLogicaCella_RC(kPlacingRow, 3), 0);
    EXPECT_EQ(s.NumeroFunzioneLogicaCella_RC(kPlacingRow, 3), 6);
    EXPECT_EQ(s.ValoreParametro_NRC0(0, kPlacingRow, 3), 300);
    EXPECT_EQ(s.AuxALParametro_NRC0(3, kPlacingRow, 3), 6);
    EXPECT_EQ(s.TestoDescrizioneCella_RC(kPlacingRow, 3).trimmed(), QStringLiteral("door"));
}

// Clearing sets the type index to -1, the number to 0, and resets slot 0 to value -1, type 0 and
// AuxAL -1. Slot 1 keeps its AuxAL 6, and the parameter text stays while the comment is emptied.
// Only the cell's picture changes to BLANK with its label hidden.
TEST_F(Placing, ClearingKeepsSlotsOneToThreeAndTheParameterText)
{
    putCell(kPlacingRow, 3, QStringLiteral("NA:I7"));
    testsupport::putParam(kPlacingRow, 3, 0, 5, 2, 300);
    testsupport::putParam(kPlacingRow, 3, 1, 6, 1, 9);
    testsupport::putComment(kPlacingRow, 3, QStringLiteral("door"));
    testsupport::putParameterText(kPlacingRow, 3, QStringLiteral("T=3"));
    at(3);
    editor::CancellaCasella(placing);
    const core::Sheet& s = core::sheet();
    EXPECT_EQ(s.IndiceTipoFunzioneLogicaCella_RC(kPlacingRow, 3), -1);
    EXPECT_EQ(s.NumeroFunzioneLogicaCella_RC(kPlacingRow, 3), 0);
    EXPECT_EQ(s.ValoreParametro_NRC0(0, kPlacingRow, 3), -1);
    EXPECT_EQ(s.TipoParametro_NRC0(0, kPlacingRow, 3), 0);
    EXPECT_EQ(s.AuxALParametro_NRC0(0, kPlacingRow, 3), -1);
    EXPECT_EQ(s.AuxALParametro_NRC0(1, kPlacingRow, 3), 6);
    EXPECT_EQ(s.TestoDescrizioneCella_RC(kPlacingRow, 3).trimmed(), QString());
    EXPECT_EQ(s.TestoParametriFunzioneLogica_RC(kPlacingRow, 3).trimmed(), QStringLiteral("T=3"));
    EXPECT_EQ(placing.pictures[kIndex0 + 3], "BLANK");
    EXPECT_FALSE(placing.labels[kIndex0 + 3].shown);
}

// The cursor cell's picture and label, per family and key.
struct PictureCase {
    const char* name;
    // nt selects which picture family is expected; the other family's pictures carry the " 9x"
    // suffix, except the composed coil.
    bool nt;
    int16_t key;
    int16_t col; // the cell drawn
    const char* picture;
    const char* caption;
    bool shown;
    // left is the label's horizontal offset, checked only when the label is shown.
    int32_t left;
};

void PrintTo(const PictureCase& c, std::ostream* os)
{
    *os << c.name;
}

class CellPicture : public Placing, public ::testing::WithParamInterface<PictureCase> {};

// The cursor starts at column 0 on every case. The absence of WritePage and tree entries in the
// log shows the key redraws just the cell, with no page rewrite and no tree update.
TEST_P(CellPicture, IsTheOnlyCellRedrawn)
{
    const PictureCase& c = GetParam();
    placing.nt = c.nt;
    at(0);
    press(c.key);
    EXPECT_EQ(placing.pictures[kIndex0 + c.col], c.picture);
    const FakeWindow::Label& l = placing.labels[kIndex0 + c.col];
    EXPECT_EQ(l.caption, c.caption);
    EXPECT_EQ(l.shown, c.shown);
    if (c.shown) {
        EXPECT_EQ(l.left, c.left);
    }
    EXPECT_EQ(std::count(log.begin(), log.end(), "WritePage"), 0);
    EXPECT_EQ(std::count(log.begin(), log.end(), "tree"), 0);
}

// F2 from column 0 draws the contact in cell 1 and a wire in cell 2. In the 9x family that wire
// has no label, so its offset is 0. The coil's picture is BOB_NEW even in the 9x family.
INSTANTIATE_TEST_SUITE_P(
    Table, CellPicture,
    ::testing::Values(PictureCase{"rail_nt", true, editor::vbKeyF1, 0, "VCC", "", true, editor::RailLabelOffset},
                      PictureCase{"rail_9x", false, editor::vbKeyF1, 0, "VCC 9x", "", true, editor::RailLabelOffset},
                      PictureCase{"contact_nt", true, editor::vbKeyF2, 1, "NA_NEW", "?", true, editor::ElementLabelOffset},
                      PictureCase{"contact_9x", false, editor::vbKeyF3, 1, "NC_NEW 9x", "?", true, editor::ElementLabelOffset},
                      PictureCase{"wire_9x", false, editor::vbKeyF2, 2, "WIRE 9x", "", false, 0},
                      PictureCase{"coil_9x_is_composed", false, editor::vbKeyF6, 1, "BOB_NEW", "?", true,
                                  editor::ElementLabelOffset}),
    [](const ::testing::TestParamInfo<PictureCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Snapshots the keys take: under the key table's conditions, and whenever a cell changes.

struct SnapshotCase {
    // One snapshot case: the starting row, cursor column, key, and whether exactly one snapshot
    // should be kept.
    const char* name;
    const char* start;
    int16_t col;
    int16_t key;
    bool taken;
};

void PrintTo(const SnapshotCase& c, std::ostream* os)
{
    *os << c.name;
}

class KeySnapshot : public Placing, public ::testing::WithParamInterface<SnapshotCase> {};

TEST_P(KeySnapshot, IsTakenWhenTheKeyMayChangeACell)
{
    const SnapshotCase& c = GetParam();
    putRow(kPlacingRow, QString::fromLatin1(c.start));
    const QString before = rowWords(kPlacingRow);
    at(c.col);
    press(c.key);
    // At most one snapshot per key press; a key that may not change a cell keeps none.
    EXPECT_EQ(snapshots(), c.taken ? 1u : 0u);
    if (c.taken) {
        // Restoring the kept page must bring back the row words read before the key, which shows
        // the snapshot was taken before the change.
        placing.pages.front().restore();
        EXPECT_EQ(rowWords(kPlacingRow), before) << "the snapshot holds the page before the key";
    }
}

// F1 takes none when the rail is already there, and F4 on a contact takes none when a wire already
// follows it. F5 on an odd blank and Backspace take none. F6 on an existing coil still takes one.
INSTANTIATE_TEST_SUITE_P(
    Table, KeySnapshot,
    ::testing::Values(SnapshotCase{"f1_without_a_rail", "", 5, editor::vbKeyF1, true},
                      SnapshotCase{"f1_on_a_rail", "VCC", 5, editor::vbKeyF1, false},
                      SnapshotCase{"f2_on_an_odd_blank", "", 3, editor::vbKeyF2, true},
                      SnapshotCase{"f2_from_column_0", "", 0, editor::vbKeyF2, true},
                      SnapshotCase{"f2_on_an_even_column", "", 4, editor::vbKeyF2, false},
                      SnapshotCase{"f2_on_a_contact_with_its_wire", "VCC NA WIRE", 1, editor::vbKeyF2, true},
                      SnapshotCase{"f3_from_column_0", "", 0, editor::vbKeyF3, true},
                      SnapshotCase{"f4_on_a_blank", "", 3, editor::vbKeyF4, true},
                      SnapshotCase{"f4_on_a_vertical_wire", "_ _ WIREV", 2, editor::vbKeyF4, true},
                      SnapshotCase{"f4_wire_into_the_blank_right", "VCC NA", 1, editor::vbKeyF4, true},
                      SnapshotCase{"f4_on_a_wire_with_a_wire_right", "VCC NA WIRE", 1, editor::vbKeyF4, false},
                      SnapshotCase{"f5_on_a_wire", "VCC WIRE WIRE", 2, editor::vbKeyF5, true},
                      SnapshotCase{"f5_on_a_blank", "", 2, editor::vbKeyF5, true},
                      SnapshotCase{"f5_on_an_odd_blank", "", 3, editor::vbKeyF5, false},
                      SnapshotCase{"f6_from_column_0", "", 0, editor::vbKeyF6, true},
                      SnapshotCase{"f6_on_a_coil", "_ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ BOB", 17, editor::vbKeyF6, true},
                      SnapshotCase{"f6_on_an_even_column", "", 4, editor::vbKeyF6, false},
                      SnapshotCase{"backspace", "VCC NA", 1, editor::vbKeyBack, false}),
    [](const ::testing::TestParamInfo<SnapshotCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace editortest
