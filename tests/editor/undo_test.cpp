// The undo ring: snapshots of whole cell records, restored newest first.
#include "tests/editor/editortest.h"

#include "editor/undo_ring.h"
#include "tests/support/sheetgrid.h"

namespace editortest {
namespace {

// Every snapshot in this file covers the page starting at sheet row 40.
constexpr int32_t kUndoFirst = 40;

// Each snapshot holds one marker value in the first cell of the page.
class UndoRingTest : public SheetUnits {
protected:
    void SetUp() override
    {
        SheetUnits::SetUp();
        // window.first is set to 40 so the checks can see an undo bring the window back to this
        // row after it was moved.
        window.first = kUndoFirst;
    }
    // Slot 2's value of the cell at row 40, column 0 serves as the marker each snapshot captures.
    static void mark(int32_t value) { core::sheet().ValoreParametro_NRC0(2, kUndoFirst, 0) = value; }
    static int32_t marker() { return core::sheet().ValoreParametro_NRC0(2, kUndoFirst, 0); }
    // Snapshot with marker value, then the edit that follows it.
    void edit(int32_t value)
    {
        mark(value);
        ring.keep(editor::StillPage::copy(14, 17, kUndoFirst));
        mark(value + 1000);
    }
    // The markers the undos restore until the ring is empty.
    std::vector<int32_t> undoAll()
    {
        std::vector<int32_t> restored;
        // The limit of 20 stops the loop if the ring never reports empty, and it is above the 11
        // snapshots the ring is shown to keep.
        while (!ring.EmptyBuffer() && restored.size() < 20) {
            ring.UnFa(window);
            restored.push_back(marker());
        }
        return restored;
    }

    editor::UndoRing ring;
};

// Both ends are included, so countDown(20, 10) gives 20, 19 and so on down to 10, 11 values in
// all.
std::vector<int32_t> countDown(int32_t from, int32_t to)
{
    std::vector<int32_t> v;
    for (int32_t k = from; k >= to; --k)
        v.push_back(k);
    return v;
}

TEST_F(UndoRingTest, RestoresTheNewestElevenNewestFirst)
{
    for (int32_t n : {1, 11, 12, 20}) {
        SCOPED_TRACE(n);
        ring.ResetUndo();
        for (int32_t k = 1; k <= n; ++k)
            edit(k);
        EXPECT_TRUE(link.undoEnabled);
        // The ring keeps the newest 11 snapshots. With n = 20 the undos restore 20 down to 10;
        // with n = 1 only 1.
        EXPECT_EQ(undoAll(), countDown(n, std::max(1, n - 10)));
        EXPECT_TRUE(ring.EmptyBuffer());
        EXPECT_FALSE(link.undoEnabled);
        const int32_t last = marker();
        ring.UnFa(window);
        // A further UnFa on the empty ring leaves the marker as the last undo set it.
        EXPECT_EQ(marker(), last) << "an empty ring restores nothing";
    }
}

TEST_F(UndoRingTest, ASnapshotAfterUndosDropsTheUndoneOnes)
{
    for (int32_t k = 1; k <= 13; ++k)
        edit(k);
    for (int i = 0; i < 3; ++i)
        ring.UnFa(window);
    EXPECT_EQ(marker(), 11);
    // After undoing 13, 12 and 11, the new snapshot 14 drops them, so the undos then restore 14
    // followed by 10 down to 3, nine values.
    edit(14);
    std::vector<int32_t> expected{14};
    const std::vector<int32_t> older = countDown(10, 3);
    expected.insert(expected.end(), older.begin(), older.end());
    EXPECT_EQ(undoAll(), expected);
    EXPECT_FALSE(link.undoEnabled);
}

// The restored cells are another program than the last build: Send and the export ask for a
// compile; an undo with nothing to restore leaves the build as it is.
TEST_F(UndoRingTest, RestoresWholeCellRecordsAndMarksTheBuildOutOfDate)
{
    testsupport::putRow(kUndoFirst + 3, QStringLiteral("VCC NA:I4 WIRE"));
    testsupport::putSymbolicName(kUndoFirst + 3, 1, QStringLiteral("start"));
    testsupport::putParameterNames(kUndoFirst + 3, 1, {QStringLiteral("a"), QStringLiteral("b")});
    testsupport::putComment(kUndoFirst + 3, 1, QStringLiteral("door"));
    core::sheet().NumeroNodo(kUndoFirst + 3, 2) = 7;
    ring.keep(editor::StillPage::copy(14, 17, kUndoFirst));
    testsupport::putRow(kUndoFirst + 3, QStringLiteral("VCC NC:I9 CURVA1"));
    testsupport::putSymbolicName(kUndoFirst + 3, 1, QStringLiteral("other"));
    testsupport::putParameterNames(kUndoFirst + 3, 1, {QStringLiteral("c")});
    testsupport::putComment(kUndoFirst + 3, 1, QString());
    core::sheet().NumeroNodo(kUndoFirst + 3, 2) = 0;
    core::project().SheetModified = true;
    core::project().BuildState = core::Built;
    window.first = 200;
    window.max = 700;
    log.clear();

    ring.UnFa(window);
    const core::Sheet& s = core::sheet();
    EXPECT_EQ(testsupport::rowWords(kUndoFirst + 3), QStringLiteral("VCC NA:I4 WIRE"));
    EXPECT_EQ(s.TestoNomeFunzione_RC(kUndoFirst + 3, 1), QStringLiteral("start"));
    EXPECT_EQ(s.TestoNomeParametro_NRC(1, kUndoFirst + 3, 1), QStringLiteral("b"));
    EXPECT_EQ(s.TestoDescrizioneCella_RC(kUndoFirst + 3, 1).trimmed(), QStringLiteral("door"));
    EXPECT_EQ(s.NumeroNodo(kUndoFirst + 3, 2), 7);
    EXPECT_TRUE(core::project().SheetModified);
    // An undo that restores cells leaves SheetModified set and drops BuildState to NotBuilt. It
    // also moves the window back to row 40, even though max was raised.
    EXPECT_EQ(core::project().BuildState, core::NotBuilt);
    EXPECT_EQ(window.first, kUndoFirst);
    EXPECT_TRUE(link.changed);
    EXPECT_NE(std::find(log.begin(), log.end(), "WritePage"), log.end());
    // The ring is empty after this single undo, so the last thing logged is "undo off".
    EXPECT_EQ(log.back(), "undo off");

    core::project().BuildState = core::Built;
    ring.UnFa(window);
    // With nothing left to restore, UnFa leaves BuildState at Built.
    EXPECT_EQ(core::project().BuildState, core::Built);
}

TEST_F(UndoRingTest, ASnapshotIsIndependentOfLaterEdits)
{
    mark(5);
    // The page is copied at creation, so the later mark(6) does not reach it, and matchesSheet
    // tells the two apart until restore.
    editor::StillPage page = editor::StillPage::copy(14, 17, kUndoFirst);
    mark(6);
    EXPECT_FALSE(page.matchesSheet());
    page.restore();
    EXPECT_EQ(marker(), 5);
    EXPECT_TRUE(page.matchesSheet());
}

TEST_F(UndoRingTest, BeyondTheLastPageStartTheRowsAskedAreKeptAndOnlyTheScrollIsBounded)
{
    window.max = 100;
    const int32_t from = 105;
    core::sheet().ValoreParametro_NRC0(1, from, 4) = 33;
    core::sheet().ValoreParametro_NRC0(1, 100, 4) = 44;
    // This block starts at row 105, past max, so row 100 lies before it and is not restored. Row
    // 105 gets 33 back, and only window.first is held to max, 100.
    ring.keep(editor::StillPage::copy(2, 17, from));
    core::sheet().ValoreParametro_NRC0(1, from, 4) = 0;
    core::sheet().ValoreParametro_NRC0(1, 100, 4) = 0;
    ring.UnFa(window);
    EXPECT_EQ(core::sheet().ValoreParametro_NRC0(1, from, 4), 33);
    EXPECT_EQ(core::sheet().ValoreParametro_NRC0(1, 100, 4), 0) << "rows before the block are not covered";
    EXPECT_EQ(window.first, 100);
}

TEST_F(UndoRingTest, AfterResetNothingOfTheEarlierSheetIsRestored)
{
    for (int32_t k = 1; k <= 3; ++k)
        edit(k);
    ring.ResetUndo();
    EXPECT_TRUE(ring.EmptyBuffer());
    EXPECT_EQ(ring.WriteIndex(), 0);
    EXPECT_EQ(ring.ReadIndex(), 0);
    ring.UnFa(window);
    // Reset dropped the snapshots of 1 to 3, so the marker keeps 1003 from the last edit. After
    // that, only snapshot 50 is restored.
    EXPECT_EQ(marker(), 1003);
    edit(50);
    EXPECT_EQ(undoAll(), std::vector<int32_t>{50});
}

} // namespace
} // namespace editortest
