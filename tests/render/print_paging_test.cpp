// The division of the sheet into ladder pages, without a printer: per section, with empty
// sections skipped or kept, a section longer than a page and a sheet without separators; and
// compressed, where a run of empty rows is one line. Each page is its first row and row count.
#include "core/sheet.h"
#include "core/state.h"
#include "render/formstampa.h"
#include "render/printsettings.h"
#include "tests/support/programtest.h"
#include "tests/support/sheetgrid.h"

#include <functional>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

namespace {

using testsupport::putCell;
using testsupport::putSeparator;
using Pages = std::vector<std::pair<int16_t, int16_t>>;

void putRungs(std::initializer_list<int> rows)
{
    for (int row : rows)
        putCell(row, 1, QStringLiteral("NA:I1"));
}

struct PagingCase {
    const char* name;
    bool compressed;
    int16_t rowsPerPage;
    std::function<void()> draw;
    Pages pages;
};

void PrintTo(const PagingCase& c, std::ostream* os)
{
    *os << c.name;
}

class LadderPaging : public testsupport::ProgramTest, public ::testing::WithParamInterface<PagingCase> {
protected:
    void SetUp() override
    {
        core::app().CellSize = 480;
        core::InizializzaMemoriaCelle();
        core::InizializzaFoglioVariabili();
    }
    // The print window without its load, which would run a whole print job.
    FormStampa form;
};

TEST_P(LadderPaging, DividesTheSheetIntoPages)
{
    const PagingCase& c = GetParam();
    c.draw();
    render::PrintSettings& settings = render::printSettings();
    settings.PrintCompressed = c.compressed;
    settings.PrintSkipEmptySubs = !c.compressed;
    form.RowsPerPage = c.rowsPerPage;
    EXPECT_EQ(form.LadderPages(), c.pages);
}

// Four sections: two rungs, a rung only on the row right below its separator, one rung, two rungs.
void fourSections()
{
    putSeparator(0, QStringLiteral("Main"));
    putRungs({2, 3});
    putSeparator(10, QStringLiteral("Idle"));
    putRungs({11});
    putSeparator(20, QStringLiteral("Pumps"));
    putRungs({22});
    putSeparator(30, QStringLiteral("Alarms"));
    putRungs({32, 33});
}

INSTANTIATE_TEST_SUITE_P(
    Sections, LadderPaging,
    ::testing::Values(
        // The area whose rung stands right under its title prints as any other.
        PagingCase{"each_section_its_page", false, 5, fourSections, {{0, 4}, {10, 2}, {20, 3}, {30, 4}}},
        // Sections with nothing, or only comments, below their separators are left out: one
        // right before the next separator, one whose rows hold comments, one closing the sheet.
        PagingCase{"sections_without_elements_skipped",
                   false,
                   5,
                   [] {
                       putSeparator(0, QStringLiteral("Init"));
                       putSeparator(1, QStringLiteral("Idle"));
                       putSeparator(4, QStringLiteral("Notes"));
                       testsupport::putComment(5, 0, QStringLiteral("to do"));
                       testsupport::putComment(6, 3, QStringLiteral("pumps here"));
                       putSeparator(8, QStringLiteral("Main"));
                       putRungs({9});
                       putSeparator(775, QStringLiteral("Spare"));
                   },
                   {{8, 2}}},
        PagingCase{"a_section_longer_than_a_page",
                   false,
                   5,
                   [] {
                       putSeparator(0, QStringLiteral("Main"));
                       putRungs({2, 3, 4, 5, 6, 7, 8, 12});
                       putSeparator(20, QStringLiteral("Pumps"));
                       putRungs({21, 22});
                   },
                   {{0, 5}, {5, 5}, {10, 3}, {20, 3}}},
        PagingCase{"a_sheet_without_separators", false, 5, [] { putRungs({0, 1, 2, 3, 7}); }, {{0, 5}, {5, 3}}},
        // Without a separator over it, the first row is the section's own.
        PagingCase{"a_rung_on_row_0_without_separator", false, 5, [] { putRungs({0}); }, {{0, 1}}},
        PagingCase{"rows_above_the_first_separator",
                   false,
                   5,
                   [] {
                       putRungs({0, 1, 2});
                       putSeparator(6, QStringLiteral("Pumps"));
                       putRungs({7, 8});
                   },
                   {{0, 3}, {6, 3}}}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Compressed, LadderPaging,
    ::testing::Values(
        // Ten rows and one line for the empty rows to the sheet's end.
        PagingCase{"rows_0_to_9_of_776_on_one_page_of_11_lines",
                   true,
                   12,
                   [] { putRungs({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}); },
                   {{0, 776}}},
        // The fifth line would be the empty run: it opens the next page, where it is one line.
        PagingCase{"a_run_of_empty_rows_at_a_page_break",
                   true,
                   5,
                   [] { putRungs({0, 1, 2, 3, 10, 11}); },
                   {{0, 4}, {4, 772}}},
        // Separators print in line: sections start no page of their own.
        PagingCase{"sections_in_line", true, 12, fourSections, {{0, 23}, {23, 753}}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
