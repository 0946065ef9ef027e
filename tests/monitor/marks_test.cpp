// Marking the cells whose state changed between two ticks: the marks and, with highlighting,
// the pictures of exactly the changed cells of the visible page.
#include "tests/monitor/monitortest.h"

using namespace monitortest;
using testsupport::putRow;

namespace {

struct MarkCase {
    const char* name;
    int cell;              // sheet row × 18 + column
    bool before;           // in the previous tick's active list
    bool now;              // in this tick's
    bool highlight;
    bool keepNc;
    bool sequential;
    QStringList changes;   // what the page is told, in order
};

class MarksTest : public MonitorTest, public ::testing::WithParamInterface<MarkCase> {
protected:
    void SetUp() override
    {
        MonitorTest::SetUp();
        // NA, coil, comparison, NC, NOT and a lower corner on one rung; the page shows all.
        putRow(1, QStringLiteral("VCC NA:I1 WIRE NC:I2 WIRE BOB:Q1"));
        putRow(2, QStringLiteral("VCC IFF:IF NOTT WIRE CURVA2"));
        core::sheetView().VisibleRows = 28;
        FormDebug::values().ValoreScroll = 0;
        view.changes.clear();
    }
    void tick(std::vector<int32_t> before, std::vector<int32_t> now)
    {
        form->PreviousActiveCells = std::move(before);
        form->ActiveCells = std::move(now);
        form->ApplyActiveChanges();
    }
};

constexpr int NA = 1 * 18 + 1, BOB = 1 * 18 + 5, NC = 1 * 18 + 3, IFF = 2 * 18 + 1, NOTT = 2 * 18 + 2, CURVA2 = 2 * 18 + 4;

QStringList L(std::initializer_list<const char*> items)
{
    QStringList out;
    for (const char* i : items)
        out << QString::fromLatin1(i);
    return out;
}

const MarkCase kCases[] = {
    {"NaOnHighlighted", NA, false, true, true, false, false, L({"mark 19 on", "picture 19 ACTIVE+NA"})},
    {"NaOffHighlighted", NA, true, false, true, false, false, L({"mark 19 off", "picture 19 NEW_BLANK+NA"})},
    {"NaOnPlain", NA, false, true, false, false, false, L({"mark 19 on"})},
    {"NaSteady", NA, true, true, true, false, false, L({})},
    {"CoilOn", BOB, false, true, true, false, false, L({"mark 23 on", "picture 23 ACTIVE+BOB"})},
    {"ComparisonOn", IFF, false, true, true, false, false, L({"mark 37 on", "picture 37 ACTIVE+IFF"})},
    {"NcOnDrawnAsNa", NC, false, true, true, false, false, L({"mark 21 off", "picture 21 NEW_BLANK+NA"})},
    {"NcOnKeepsNc", NC, false, true, true, true, false, L({"mark 21 off", "picture 21 NEW_BLANK+NC"})},
    {"NcOffConducts", NC, true, false, true, false, false, L({"picture 21 ACTIVE+NA", "mark 21 on"})},
    {"NcOffPlain", NC, true, false, false, true, false, L({"mark 21 on"})},
    {"NotOff", NOTT, true, false, true, false, false, L({"picture 38 ACTIVE+NOTT", "mark 38 on"})},
    {"NotOn", NOTT, false, true, true, false, false, L({"mark 38 off", "picture 38 NEW_BLANK+NOTT"})},
    {"CornerOnHighlighted", CURVA2, false, true, true, false, false, L({"picture 40 ACTIVE+CURVA2"})},
    {"CornerOnPlain", CURVA2, false, true, false, false, false, L({})},
    {"SequentialKeepsPictures", NA, false, true, true, false, true, L({"mark 19 on"})},
};

TEST_P(MarksTest, OnlyTheChangedCellChangesItsLook)
{
    const MarkCase& c = GetParam();
    core::settings().HighlightActiveLines = c.highlight;
    core::settings().KeepNcSymbol = c.keepNc;
    form->SequentialMode = c.sequential;
    std::vector<int32_t> before{BOB + 18 * 5}, now{BOB + 18 * 5}; // a steady cell elsewhere
    if (c.before)
        before.push_back(c.cell);
    if (c.now)
        now.push_back(c.cell);
    tick(before, now);
    EXPECT_EQ(view.changes, c.changes);
}

INSTANTIATE_TEST_SUITE_P(Kinds, MarksTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<MarkCase>& info) { return std::string(info.param.name); });

class MarksPageTest : public MarksTest {};

TEST_F(MarksPageTest, CellsOffThePageAreLeftAlone)
{
    core::settings().HighlightActiveLines = true;
    // Scrolled past row 1: its NA is above the page.
    FormDebug::values().ValoreScroll = 2;
    tick({}, {NA});
    EXPECT_TRUE(view.changes.isEmpty());
    // Row 2 is the first page row; with one row shown, row 3 lies below the page.
    core::sheetView().VisibleRows = 1;
    tick({}, {IFF, 3 * 18 + 1});
    EXPECT_EQ(view.changes, L({"mark 1 on", "picture 1 ACTIVE+IFF"}));
}

TEST_F(MarksPageTest, NewlyInactiveCellsAreTreatedBeforeNewlyActiveOnes)
{
    tick({NOTT, NA}, {BOB, NA, IFF});
    EXPECT_EQ(view.changes, L({"mark 38 on", "mark 23 on", "mark 37 on"}));
}

} // namespace
