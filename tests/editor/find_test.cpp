// The sheet search and the jump to a result, without the window: which cells each test finds,
// what the result rows say, their order over a long sheet, and where a jump puts the page and
// the cursor.
#include "tests/editor/editortest.h"

#include "editor/find.h"
#include "tests/support/sheetgrid.h"
#include "tests/editor/longsheet.h"

namespace editortest {
namespace {

using testsupport::putCell;
using testsupport::putComment;
using testsupport::putParameterText;

// Joins each row's coordinates, element and comment with bars and converts the result through str,
// so a whole result list compares as one vector of std::string; an empty comment leaves a trailing
// bar, as in "R7-C17|T1T1 50|".
std::vector<std::string> rowsOf(const std::vector<editor::FindRow>& rows)
{
    std::vector<std::string> out;
    for (const editor::FindRow& r : rows)
        out.push_back(str(r.coordinates + QLatin1Char('|') + r.element + QLatin1Char('|') + r.comment));
    return out;
}

class Find : public SheetUnits {
protected:
    void SetUp() override
    {
        SheetUnits::SetUp();
        // I1 on row 2 and I10 on row 3 tell a whole-name match from a prefix match: "i1" must list
        // row 2 and not row 3.
        putCell(2, 1, "NA:I1");
        putComment(2, 1, "Start button");
        putCell(3, 1, "NA:I10");
        putComment(3, 1, "Spare input");
        putCell(4, 3, "NC:I1");
        // The blanks around "Stop" let the cases check that the result row shows the comment
        // trimmed, as in "R4-C3|/I1|Stop".
        putComment(4, 3, "  Stop  ");
        // A result's element column is the name followed straight by the parameter text, so this
        // cell reads "IFD10 > 100"; the MOV on column 17 lands in the coil list instead.
        putCell(5, 1, "IFF:IF");
        putParameterText(5, 1, "D10 > 100");
        putComment(5, 1, "Level high");
        putCell(5, 17, "BOB:MOV");
        putParameterText(5, 17, "D1 D2");
        putComment(5, 17, "copy");
        // T1 is both the name and the start of the parameter "T1 50", so one search over names and
        // parameters finds this coil twice.
        putCell(7, 17, "BOB:T1");
        putParameterText(7, 17, "T1 50");
        // A closed contact whose parameter also holds its name; only the name match gets the
        // leading "/".
        putCell(10, 1, "NC:B1");
        putParameterText(10, 1, "B1.3");
        // A comment of an empty cell whose characters 61 to 68 read "big motor": "mo" ends
        // the first part, "tor" begins the second.
        putComment(8, 5, QString(58, QLatin1Char('.')) + QStringLiteral("big mo"));
        // The second part of the comment is kept apart from the first; a search looks into each
        // part on its own, and the result row shows only the first part.
        core::sheet().TestoFunzioneLogicaEnumero_RC(8, 5) = QStringLiteral("tor of line 2");
        // A comment on column 0 with no cell: a comment search finds it even when names are asked
        // for too.
        putComment(12, 0, "Pumps area");
    }
};

// One search and its expected outcome: options holds the names, parameters and comments switches
// in that order, elements and coils are the two result lists as rowsOf writes them, and the two
// flags are the ones findInSheet reports.
struct FindCase {
    const char* name;
    const char* text;
    editor::FindOptions options;
    std::vector<std::string> elements;
    std::vector<std::string> coils;
    bool elementFound;
    bool commentsOnly;
};

// Lets gtest name a failing case by its name field instead of dumping the struct's bytes.
void PrintTo(const FindCase& c, std::ostream* os)
{
    *os << c.name;
}

class FindCases : public Find, public ::testing::WithParamInterface<FindCase> {};

// Runs one search over the Find sheet and compares both lists in full, order included, and both
// flags.
TEST_P(FindCases, ListTheCellsFound)
{
    const FindCase& c = GetParam();
    const editor::FindResult found = editor::findInSheet(QString::fromLatin1(c.text), c.options);
    EXPECT_EQ(rowsOf(found.elements), c.elements);
    EXPECT_EQ(rowsOf(found.coils), c.coils);
    EXPECT_EQ(found.elementFound, c.elementFound);
    EXPECT_EQ(found.commentsOnly, c.commentsOnly);
}

// The result row of the split comment carries the first part only, whether the match lies in the
// first part or in the second.
const std::string kMotorComment = std::string(58, '.') + "big mo";

// Traced cases: "I1 " with a trailing blank matches no whole name, while "d1 " still lies inside
// "D1 D2" and not inside "D10 > 100"; "motor" spans both comment parts and so is found in neither;
// elementFound is true only for name or parameter matches, and commentsOnly only when comments
// alone were asked for and something was found; an empty text, or no switch on, finds nothing.
INSTANTIATE_TEST_SUITE_P(
    Table, FindCases,
    ::testing::Values(
        // The whole name, case ignored: I1 and not I10; the closed contact shows "/".
        FindCase{"name_whole", "i1", {true, false, false}, {"R2-C1|I1|Start button", "R4-C3|/I1|Stop"}, {}, true, false},
        // A parameter text holding the text anywhere, D10 too; coils in their own grid.
        FindCase{"parameter_part", "d1", {false, true, false}, {"R5-C1|IFD10 > 100|Level high"}, {"R5-C17|MOVD1 D2|copy"}, true, false},
        // Found by name and by parameter: listed twice.
        FindCase{"coil_twice", "T1", {true, true, false}, {}, {"R7-C17|T1T1 50|", "R7-C17|T1T1 50|"}, true, false},
        // "/" only for the name match of a closed contact.
        FindCase{"closed_contact_by_parameter", "b1", {true, true, false}, {"R10-C1|/B1B1.3|", "R10-C1|B1B1.3|"}, {}, true, false},
        FindCase{"trailing_blank_name", "I1 ", {true, false, false}, {}, {}, false, false},
        FindCase{"trailing_blank_parameter", "d1 ", {false, true, false}, {}, {"R5-C17|MOVD1 D2|copy"}, true, false},
        FindCase{"comment_first_part", "MO", {false, false, true}, {"R8-C5||" + kMotorComment}, {}, false, true},
        FindCase{"comment_second_part", "tor", {false, false, true}, {"R8-C5||" + kMotorComment}, {}, false, true},
        FindCase{"comment_across_the_parts", "motor", {false, false, true}, {}, {}, false, false},
        FindCase{"comment_with_names", "pumps", {true, false, true}, {"R12-C0||Pumps area"}, {}, false, false},
        FindCase{"nothing_asked", "I1", {false, false, false}, {}, {}, false, false},
        FindCase{"empty_text", "", {true, true, true}, {}, {}, false, false}),
    [](const ::testing::TestParamInfo<FindCase>& info) { return std::string(info.param.name); });

// findCoordinates writes the text shown in the Coord column, and parseFindCoordinates reads it
// back as row and column; text missing a number or the dash, the heading "Coord" included, gives
// nothing.
TEST(FindCoordinates, ReadBackWhatTheResultsSay)
{
    EXPECT_EQ(editor::findCoordinates(12, 3), QStringLiteral("R12-C3"));
    const auto cell = editor::parseFindCoordinates(QStringLiteral("R9998-C17"));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->row, 9998);
    EXPECT_EQ(cell->col, 17);
    for (const char* bad : {"", "Coord", "R-C3", "R12-", "R12C3"})
        EXPECT_FALSE(editor::parseFindCoordinates(QString::fromLatin1(bad))) << bad;
}

// A 10,000-row sheet with names and parameters scattered to its last row.
class LongSheetFind : public SheetUnits {
protected:
    // Contacts on rows 0, 997, ... 9970, stepping over the odd columns 1 to 15 (row 997 goes to
    // column 3, row 1994 to column 5); IF blocks with M7 in the parameter on rows 500, 2000, ...
    // 9500; and one coil on the very last row, 9999.
    void SetUp() override
    {
        SheetUnits::SetUp();
        allocateBlankSheet(10000);
        for (int r = 0; r < 10000; r += 997)
            putCell(r, (r / 997) % 8 * 2 + 1, "NA:M7");
        putCell(9999, 17, "BOB:M7");
        for (int r = 500; r < 10000; r += 1500) {
            putCell(r, 3, "IFF:IF");
            putParameterText(r, 3, "M7 = 1");
        }
    }
};

TEST_F(LongSheetFind, ListsTheResultsInRowOrderToTheLastRow)
{
    // Names and parameters are both on, so the contacts match by name and the IF blocks by
    // parameter.
    const editor::FindResult found = editor::findInSheet(QStringLiteral("m7"), {true, true, false});
    std::vector<std::string> elements;
    // Rebuilds the expected list with the SetUp formulas in plain row order, so contacts and IF
    // blocks must come interleaved: rows 0, 500, 997, 1994, 2000 and so on.
    for (int r = 0; r < 10000; ++r) {
        if (r % 997 == 0)
            elements.push_back(str(QStringLiteral("R%1-C%2|M7|").arg(r).arg((r / 997) % 8 * 2 + 1)));
        if (r >= 500 && (r - 500) % 1500 == 0)
            elements.push_back(str(QStringLiteral("R%1-C3|IFM7 = 1|").arg(r)));
    }
    EXPECT_EQ(rowsOf(found.elements), elements);
    // The coil on row 9999 shows that the search reaches the last row and keeps coils in their own
    // list.
    EXPECT_EQ(rowsOf(found.coils), std::vector<std::string>{"R9999-C17|M7|"});
}

// A found cell and the page the jump must show for a given number of visible rows: firstRow is the
// sheet row at the top of the page, pageRow the cursor's row on that page.
struct JumpCase {
    const char* name;
    int32_t row;
    int16_t col;
    int16_t visibleRows;
    int32_t firstRow;
    int16_t pageRow;
};

void PrintTo(const JumpCase& c, std::ostream* os)
{
    *os << c.name;
}

class Jumps : public ::testing::TestWithParam<JumpCase> {};

TEST_P(Jumps, PutTheCellOnThePage)
{
    const JumpCase& c = GetParam();
    // 10000 is the sheet's row count, which bounds how far down the page may start.
    const auto jump = editor::findJump({c.row, c.col}, c.visibleRows, 10000);
    ASSERT_TRUE(jump);
    EXPECT_EQ(jump->firstRow, c.firstRow);
    // cellIndex counts 18 cells per page row, so page row 14, column 5 gives 257.
    EXPECT_EQ(jump->cellIndex, c.pageRow * 18 + c.col);
    EXPECT_EQ(jump->firstRow + c.pageRow, c.row) << "the cursor lands on the found cell";
}

// The cases centre the cell at visibleRows / 2 and keep the page inside the sheet: row 5000 with
// 28 rows gives firstRow 4986 and page row 14, with 27 rows 4987 and 13; row 3 keeps the page at
// 0; row 9998 stops the page at 10000 - 28 = 9972, page row 26; one visible row puts the cell at
// the top.
INSTANTIATE_TEST_SUITE_P(Table, Jumps,
                         ::testing::Values(JumpCase{"top_28", 3, 2, 28, 0, 3}, JumpCase{"top_27", 3, 2, 27, 0, 3},
                                           JumpCase{"middle_28", 5000, 5, 28, 4986, 14},
                                           JumpCase{"middle_27", 5000, 5, 27, 4987, 13},
                                           JumpCase{"first_middle_28", 14, 0, 28, 0, 14},
                                           JumpCase{"last_middle_28", 9986, 0, 28, 9972, 14},
                                           JumpCase{"bottom_28", 9998, 17, 28, 9972, 26},
                                           JumpCase{"bottom_27", 9998, 17, 27, 9973, 25},
                                           JumpCase{"one_row", 5000, 4, 1, 5000, 0}),
                         [](const ::testing::TestParamInfo<JumpCase>& info) { return std::string(info.param.name); });

TEST(JumpsOutside, TheSheetGoNowhere)
{
    // Row 10000 lies one past the last of 10000 rows, -1 lies before the first, and column 18 lies
    // past the columns 0 to 17.
    EXPECT_FALSE(editor::findJump({10000, 1}, 28, 10000));
    EXPECT_FALSE(editor::findJump({-1, 1}, 28, 10000));
    EXPECT_FALSE(editor::findJump({5, 18}, 28, 10000));
}

} // namespace
} // namespace editortest
