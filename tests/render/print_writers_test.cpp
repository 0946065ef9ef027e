// The printer page writers, recorded on a canvas double: the text, its anchor and colour and
// the picture of each kind of cell in the code and the symbolic view, the printed rows of a
// page with and without compressed printing, and what a writer leaves behind.
#include "tests/render/printtest.h"

#include "platform/vb/err.h"

#include <functional>
#include <optional>

namespace printtest {
namespace {

using testsupport::putCell;
using testsupport::putComment;
using testsupport::putParameterNames;
using testsupport::putParameterText;
using testsupport::putSymbolicName;

constexpr int kRow = 3; // the sheet row the cases write, printed as the page's first row
const QString k80 = QStringLiteral("Pump P1 runs while the tank is above its low mark and the pressure holds steady.");

void putCode(int row, int col, const QString& text)
{
    core::sheet().TestoFunzioneLogicaEnumero_RC(row, col) = text;
}

struct CellCase {
    const char* name;
    std::function<void()> put; // writes sheet row kRow
    int col;
    bool black;        // PrintBlackText
    bool hideComments; // HideComments
    // What the cell prints.
    int picture;
    int ground;
    std::optional<QString> text;
    QPoint offset;                  // the text's anchor from the cell's top left corner
    std::optional<int32_t> anchorX; // or the anchor's x on the page
    int32_t color;
};

void PrintTo(const CellCase& c, std::ostream* os)
{
    *os << c.name;
}

class PrintedCells : public PrintPage {
protected:
    void check(const CellCase& c, void (FormStampa::*writer)(int16_t, int16_t))
    {
        c.put();
        render::printSettings().PrintBlackText = c.black;
        core::sheetView().HideComments = c.hideComments;
        (form().*writer)(kRow, 1);

        EXPECT_EQ(canvas.pictureAt(0, c.col), c.picture);
        EXPECT_EQ(canvas.groundAt(0, c.col), c.ground);
        EXPECT_TRUE(canvas.layersInOrder());
        // The cell's text at its anchor; the other cells of the row print no text, or an empty
        // one (the other cells of a separator row).
        const QPoint anchor(c.anchorX ? *c.anchorX : cellX(c.col) + c.offset.x(), rowY(0) + c.offset.y());
        int atAnchor = 0;
        for (const PrintedText& t : canvas.textsOfRow(0)) {
            if (c.text && t.anchor == anchor && atAnchor++ == 0) {
                EXPECT_EQ(t.text, *c.text);
                EXPECT_EQ(t.color, c.color);
            } else {
                EXPECT_EQ(t.text, "") << "at " << t.anchor.x() << ", " << t.anchor.y();
            }
        }
        EXPECT_EQ(atAnchor, c.text ? 1 : 0);
    }
};

class CodeView : public PrintedCells, public ::testing::WithParamInterface<CellCase> {};
class SymbolicView : public PrintedCells, public ::testing::WithParamInterface<CellCase> {};

TEST_P(CodeView, PrintsEachKindOfCell)
{
    check(GetParam(), &FormStampa::WritePage);
}

TEST_P(SymbolicView, PrintsEachKindOfCell)
{
    check(GetParam(), &FormStampa::WritePageVar);
}

auto caseName = [](const auto& info) { return std::string(info.param.name); };

// A coil in column 17 ends 400 twips into its cell: its anchor is 17 × 480 − width + 600,
// rounded half to even, with the double's 12.5 twips per character.

const CellCase kCodeView[] = {
    // Comments on empty cells
    {"EmptyCellPrintsItsPictureAlone", [] { putCell(kRow, 4, "_"); }, 4, false, false, 1, 0, {}, {}, {}, 0},
    {"CommentInColumn0IsMagentaAtTheCell", [] { putComment(kRow, 0, "  Pump control "); }, 0, false, false, 1, 0,
     "Pump control", {0, 0}, {}, kMagenta},
    {"CommentInColumn3IsRed200TwipsIn", [] { putComment(kRow, 3, "Valve"); }, 3, false, false, 1, 0, "Valve",
     {200, 0}, {}, kRed},
    {"CommentInColumn0InBlack", [] { putComment(kRow, 0, "Pump control"); }, 0, true, false, 1, 0, "Pump control",
     {0, 0}, {}, kBlack},
    {"CommentInColumn3InBlack", [] { putComment(kRow, 3, "Valve"); }, 3, true, false, 1, 0, "Valve", {200, 0}, {},
     kBlack},
    {"CommentOf80CharactersPrintsWhole", [] { putComment(kRow, 5, k80.left(64)); putCode(kRow, 5, k80.mid(64)); }, 5,
     false, false, 1, 0, k80, {200, 0}, {}, kRed},
    {"CommentsOnEmptyCellsPrintWhenCommentsAreHidden", [] { putComment(kRow, 3, "Valve"); }, 3, false, true, 1, 0,
     "Valve", {200, 0}, {}, kRed},
    // Rails
    {"RailWithCommentPrintsCodeAndCommentJoined", [] { putCell(kRow, 0, "VCC:L1"); putComment(kRow, 0, " Line one "); }, 0,
     false, false, 2, 0, "L1Line one", {0, 0}, {}, kBlue},
    // Contacts
    {"ContactPrintsCodeParametersAndComment", [] { putCell(kRow, 1, "NA:I4"); putParameterText(kRow, 1, " 5 "); putComment(kRow, 1, "Start"); }, 1,
     false, false, 3, 0, "I4 5 Start", {-100, 0}, {}, kBlue},
    {"ClosedContactInBlack", [] { putCell(kRow, 1, "NC:I4"); }, 1, true, false, 4, 0, "I4  ", {-100, 0}, {}, kBlack},
    {"UntypedContactPrintsOnAGreyCell", [] { putCell(kRow, 3, "NA"); putComment(kRow, 3, "new"); }, 3, false, false, 13,
     13, "  new", {-100, 0}, {}, kBlue},
    {"UntypedClosedContactPrintsOnAGreyCell", [] { putCell(kRow, 3, "NC"); }, 3, false, false, 14, 14, "  ", {-100, 0},
     {}, kBlue},
    {"ContactWithoutParametersAndHiddenCommentsStillPrintsItsComment", [] { putCell(kRow, 5, "NC:I5"); putComment(kRow, 5, "Stop"); }, 5,
     false, true, 4, 0, "I5  Stop", {-100, 0}, {}, kBlue},
    // Coils
    {"CoilInColumn15Prints200TwipsIn", [] { putCell(kRow, 15, "BOB:Q1"); }, 15, false, false, 6, 0, "Q1  ", {200, 0},
     {}, kBlue},
    {"CoilInColumn17RoundsItsHalfUpToEven", [] { putCell(kRow, 17, "BOB:Q1"); putComment(kRow, 17, "Pumps"); }, 17,
     false, false, 6, 0, "Q1  Pumps", {}, 8648 /* 8760 - 112.5 */, kBlue},
    {"CoilInColumn17RoundsItsHalfDownToEven", [] { putCell(kRow, 17, "BOB:Q2"); putComment(kRow, 17, "Pump P1"); }, 17,
     false, false, 6, 0, "Q2  Pump P1", {}, 8622 /* 8760 - 137.5 */, kBlue},
    {"UntypedCoilPrintsOnAGreyCell", [] { putCell(kRow, 9, "BOB"); }, 9, false, false, 16, 16, "  ", {200, 0}, {}, kBlue},
    {"CoilCodedLowerCPrintsLikeAnyOther", [] { putCell(kRow, 9, "BOB:c"); putParameterText(kRow, 9, "Q1"); putComment(kRow, 9, "x++;"); }, 9,
     false, false, 6, 0, "c Q1 x++;", {200, 0}, {}, kBlue},
    // Comparisons
    {"ComparisonPrintsTheTextInsideItsBrackets", [] { putCell(kRow, 1, "IFF:IF"); putParameterText(kRow, 1, " (T1>100) "); putComment(kRow, 1, "Hot"); }, 1,
     false, false, 20, 0, "T1>100 Hot", {0, 0}, {}, kBlue},
    {"ComparisonOfTwoCharactersPrintsABlankAndItsComment", [] { putCell(kRow, 1, "IFF:IF"); putParameterText(kRow, 1, "()"); putComment(kRow, 1, "Hot"); }, 1,
     false, false, 20, 0, " Hot", {0, 0}, {}, kBlue},
    {"ComparisonOfOneCharacterPrintsABlankAndItsComment", [] { putCell(kRow, 1, "IFF:IF"); putParameterText(kRow, 1, "("); putComment(kRow, 1, "Hot"); }, 1,
     false, false, 20, 0, " Hot", {0, 0}, {}, kBlue},
    // Separators
    {"SeparatorTitleKeepsItsLeadingBlanks", [] { testsupport::putSeparator(kRow, "  (Main) Pumps"); }, 0, false, false, 12,
     0, "  (Main) Pumps", {0, 120}, {}, kBlue},
    {"SeparatorTitleInBlack", [] { testsupport::putSeparator(kRow, "(Main) Pumps"); }, 0, true, false, 12, 0,
     "(Main) Pumps", {0, 120}, {}, kBlack},
    {"SeparatorCellWithoutTitlePrintsAnEmptyText", [] { testsupport::putSeparator(kRow, ""); }, 4, false, false, 12, 0,
     "", {0, 120}, {}, kBlue},
    // Kinds without a picture of their own
    {"UnknownKindPrintsNothing", [] { core::sheet().IndiceBitMapCella_RC(kRow, 3) = 13; putComment(kRow, 3, "old"); }, 3,
     false, false, 0, 0, {}, {}, {}, 0},
};

const CellCase kSymbolicView[] = {
    {"ContactPrintsNameParametersAndQuotedComment", [] {
         putCell(kRow, 1, "NA:CMP1"); putSymbolicName(kRow, 1, " Start "); putParameterNames(kRow, 1, {"A", "B"}); putComment(kRow, 1, "go");
     }, 1, false, false, 3, 0, "Start ( A , B ) 'go'", {-100, 0}, {}, kBlue},
    {"ContactLeavesItsCommentOutWhenCommentsAreHidden", [] {
         putCell(kRow, 1, "NA:CMP1"); putSymbolicName(kRow, 1, "Start"); putComment(kRow, 1, "go");
     }, 1, false, true, 3, 0, "Start", {-100, 0}, {}, kBlue},
    {"ContactWithoutNamePrintsItsParametersAlone", [] { putCell(kRow, 1, "NA:I4"); putParameterNames(kRow, 1, {"A", "B"}); }, 1,
     false, false, 3, 0, " ( A , B )", {-100, 0}, {}, kBlue},
    {"ContactWithoutNameOrParametersPrintsAnEmptyText", [] { putCell(kRow, 1, "NC:I4"); putSymbolicName(kRow, 1, "  "); }, 1, false,
     false, 4, 0, "", {-100, 0}, {}, kBlue},
    {"UntypedContactPrintsOnAGreyCell", [] { putCell(kRow, 2, "NA"); putSymbolicName(kRow, 2, "Start"); }, 2, false, false, 13, 13,
     "Start", {-100, 0}, {}, kBlue},
    {"CoilWithoutNamePrintsItsCodeAtTheCell", [] { putCell(kRow, 15, "BOB:Q1"); }, 15, false, false, 6, 0, "Q1", {0, 0},
     {}, kBlue},
    {"CoilInColumn17EndsInsideItsCell", [] {
         putCell(kRow, 17, "BOB:Q4"); putSymbolicName(kRow, 17, "Siren"); putComment(kRow, 17, "x");
     }, 17, false, false, 6, 0, "Siren 'x'", {}, 8648 /* 8760 - 112.5 */, kBlue},
    {"CoilCommentKeepsItsLeadingBlanks", [] { putCell(kRow, 9, "BOB:Q1"); putComment(kRow, 9, "  horn "); }, 9, false,
     false, 6, 0, "Q1 '  horn'", {0, 0}, {}, kBlue},
    {"UntypedCoilPrintsOnAGreyCell", [] { putCell(kRow, 9, "BOB"); }, 9, true, false, 16, 16, "", {0, 0}, {}, kBlack},
    {"ComparisonJoinsItsFourSlots", [] {
         putCell(kRow, 1, "IFF:IF"); putParameterText(kRow, 1, "(I1>5)"); putParameterNames(kRow, 1, {" Temp", ">", "500", ""}); putComment(kRow, 1, "Hot");
     }, 1, false, false, 20, 0, "Temp > 500  'Hot'", {0, 0}, {}, kBlue},
    {"SeparatorTitleIsTrimmed", [] { testsupport::putSeparator(kRow, "  (Main) Pumps"); }, 0, false, false, 12, 0,
     "(Main) Pumps", {0, 120}, {}, kBlue},
    {"CommentInColumn0IsMagenta", [] { putComment(kRow, 0, "Pump control"); }, 0, false, true, 1, 0, "Pump control",
     {0, 0}, {}, kMagenta},
    {"RailWithComment", [] { putCell(kRow, 0, "VCC:L1"); putComment(kRow, 0, "Line one"); }, 0, false, false, 2, 0,
     "L1Line one", {0, 0}, {}, kBlue},
};

INSTANTIATE_TEST_SUITE_P(Cases, CodeView, ::testing::ValuesIn(kCodeView), caseName);
INSTANTIATE_TEST_SUITE_P(Cases, SymbolicView, ::testing::ValuesIn(kSymbolicView), caseName);

// Wires, junctions, the NOT and edge contacts print their picture alone; kinds 13 to 16, 18,
// 19 and those outside 1 to 23 print nothing, neither picture nor text, in both views.
TEST_F(PrintPage, KindsWithoutTextPrintTheirPictureAloneOrNothing)
{
    const int16_t kinds[] = {5, 7, 8, 9, 10, 11, 17, 21, 22, 23, 13, 14, 15, 16, 18, 19, 0, 24, -1};
    const auto place = [](size_t i) { return std::pair{int(i) / core::SheetColumns, int(i) % core::SheetColumns}; };
    for (size_t i = 0; i < std::size(kinds); ++i) {
        const auto [row, col] = place(i);
        core::sheet().IndiceBitMapCella_RC(kRow + row, col) = kinds[i];
        putComment(kRow + row, col, "note");
        putCode(kRow + row, col, "X1");
    }
    for (auto writer : {&FormStampa::WritePage, &FormStampa::WritePageVar}) {
        canvas.events.clear();
        (form().*writer)(kRow, 2);
        for (size_t i = 0; i < std::size(kinds); ++i) {
            const int16_t kind = kinds[i];
            const bool drawn = kind >= 1 && kind <= 23 && !(kind >= 13 && kind <= 16) && kind != 18 && kind != 19;
            const auto [row, col] = place(i);
            EXPECT_EQ(canvas.pictureAt(row, col), drawn ? kind : 0) << "kind " << kind;
        }
        EXPECT_TRUE(canvas.textsOfRow(0).empty());
        EXPECT_TRUE(canvas.textsOfRow(1).empty());
    }
}

TEST_F(PrintPage, ASeparatorRowPrintsItsLinesInEveryCellAndItsTitle120TwipsDown)
{
    testsupport::putSeparator(kRow, "(Sub) Alarms");
    putComment(kRow, 9, "second title");
    form().WritePage(kRow, 1);
    const std::vector<PrintedText> texts = canvas.textsOfRow(0);
    ASSERT_EQ(texts.size(), size_t(core::SheetColumns));
    for (int c = 0; c < core::SheetColumns; ++c) {
        EXPECT_EQ(canvas.pictureAt(0, c), 12) << c;
        EXPECT_EQ(texts[size_t(c)].anchor, QPoint(cellX(c), rowY(0) + 120)) << c;
        EXPECT_EQ(texts[size_t(c)].text, c == 0 ? "(Sub) Alarms" : c == 9 ? "second title" : "") << c;
    }
}

// ---------------------------------------------------------------------------------------------
// Rows of a page

// Which sheet rows were printed, by printed row: each written row carries its number as a
// comment; an empty printed row reads -1.
std::vector<int> printedRows(const RecordingCanvas& canvas)
{
    std::vector<int> rows;
    for (int k = 0; canvas.pictureAt(k, 0) != 0; ++k) {
        const std::vector<PrintedText> texts = canvas.textsOfRow(k);
        EXPECT_LE(texts.size(), 1u);
        rows.push_back(texts.empty() ? -1 : texts[0].text.toInt());
    }
    EXPECT_EQ(canvas.pictureAt(int(rows.size()), 17), 0); // no row below
    return rows;
}

// Rows 8, 9, 15 and 17 hold a comment, the others are empty.
void putRowsAroundAnEmptyRun()
{
    for (int r : {8, 9, 15, 17})
        putComment(r, 5, QString::number(r));
    putComment(12, 5, "   "); // a comment of blanks leaves a row empty
}

TEST_F(PrintPage, CompressedPrintingPrintsARunOfEmptyRowsAsItsFirstRow)
{
    putRowsAroundAnEmptyRun();
    render::printSettings().PrintCompressed = true;
    form().WritePage(8, 11);
    EXPECT_EQ(printedRows(canvas), (std::vector<int>{8, 9, -1, 15, -1, 17, -1}));
    EXPECT_EQ(form().NextPrintRow, 19);
}

TEST_F(PrintPage, WithoutCompressedPrintingEveryRowPrints)
{
    putRowsAroundAnEmptyRun();
    form().WritePageVar(8, 11);
    EXPECT_EQ(printedRows(canvas), (std::vector<int>{8, 9, -1, -1, -1, -1, -1, 15, -1, 17, -1}));
    EXPECT_EQ(form().NextPrintRow, 19);
}

// The empty run goes on from the page before: the page starts with one empty row.
TEST_F(PrintPage, APageThatStartsInsideAnEmptyRunPrintsOneEmptyRowFirst)
{
    putRowsAroundAnEmptyRun();
    render::printSettings().PrintCompressed = true;
    form().WritePageVar(8, 4); // ends inside the run
    canvas.events.clear();
    form().WritePageVar(12, 4);
    EXPECT_EQ(printedRows(canvas), (std::vector<int>{-1, 15}));
    EXPECT_EQ(form().NextPrintRow, 16);
}

// A row with anything in it is not empty: an element, or a comment on any cell.
TEST_F(PrintPage, ARowIsEmptyOnlyWithoutElementsAndComments)
{
    putCell(1, 17, "WIRE");
    putComment(2, 17, "x");
    putComment(3, 0, "      ");
    EXPECT_TRUE(FormStampa::IsEmptyRow(0));
    EXPECT_FALSE(FormStampa::IsEmptyRow(1));
    EXPECT_FALSE(FormStampa::IsEmptyRow(2));
    EXPECT_TRUE(FormStampa::IsEmptyRow(3));
}

TEST_F(PrintPage, NoRowsDrawNothingAndTheNextRowIsTheFirst)
{
    putRowsAroundAnEmptyRun();
    for (auto writer : {&FormStampa::WritePage, &FormStampa::WritePageVar}) {
        (form().*writer)(9, 0);
        EXPECT_TRUE(canvas.events.empty());
        EXPECT_EQ(form().NextPrintRow, 9);
        EXPECT_EQ(form().PageBodyTop, 600);
        EXPECT_EQ(canvas.foreColor(), kBlue);
    }
}

// After a comment in its own colour the canvas is back at the running colour, which the job
// prints on with.
TEST_F(PrintPage, TheCanvasIsLeftAtTheRunningColour)
{
    for (bool black : {false, true}) {
        canvas.events.clear();
        putComment(kRow, 17, "last cell of the page");
        render::printSettings().PrintBlackText = black;
        canvas.setForeColor(0x123456);
        form().WritePage(kRow, 1);
        EXPECT_EQ(canvas.textsOfRow(0).at(0).color, black ? kBlack : kRed);
        EXPECT_EQ(canvas.foreColor(), black ? kBlack : kBlue);
    }
}

// A row outside the sheet ends the page with the sheet's error, for the print job to report.
TEST_F(PrintPage, ARowOutsideTheSheetEndsThePageWithError9)
{
    const int16_t last = int16_t(core::sheet().SheetRows - 1);
    form().NextPrintRow = -5;
    try {
        form().WritePage(last, 2);
        FAIL() << "no error";
    } catch (const vb::Error& e) {
        EXPECT_EQ(e.number(), 9);
    }
    EXPECT_EQ(form().NextPrintRow, -5);
    EXPECT_EQ(canvas.pictureAt(0, 17), 1); // the last row was printed
    EXPECT_EQ(canvas.pictureAt(1, 0), 0);
}

} // namespace
} // namespace printtest
