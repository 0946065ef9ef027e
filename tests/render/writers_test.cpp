// The editor's page writers, read back from the grid: picture, label text, colour and place of
// each kind of cell in the code and symbolic views, on the NT family and on Windows 9x.
#include "tests/render/pagetest.h"

#include <functional>
#include <optional>

namespace pagetest {
namespace {

using testsupport::putCell;
using testsupport::putComment;
using testsupport::putLongComment;
using testsupport::putParameterNames;
using testsupport::putParameterText;
using testsupport::putSymbolicName;

// Drawing from sheet row 0 puts sheet row 2 in page row 2, so its cells are shown at indices 2 ×
// 18 + col, that is 36 to 53.
constexpr int kRow = 2; // the sheet row the cases write, shown in page row 2
// An 80-character comment: the label shows it whole, while the tooltip keeps only its first 64
// characters, trimmed.
const QString k80 = QStringLiteral("Pump P1 runs while the tank is above its low mark and the pressure holds steady.");




// Symbolic and Symbolic9x turn on ShowSymbolNames, and Code and Symbolic set NtFs, so the four
// values cover both views on both system families.
enum class Writer { Code, Symbolic, Code9x, Symbolic9x };

// One row of the table: how to fill the sheet, which cell to read back, which writer draws it, and
// what the cell must show.
struct WriterCase {
    const char* name;
    std::function<void()> put; // writes sheet row kRow
    // Column 0 to 17 of the cell read back, with the index kRow × 18 + col.
    int col;
    Writer writer;
    // Copied to HideComments before the page is drawn.
    bool hideComments;
    // What the cell shows.
    QString picture;
    // When false, the test stops after picture, tooltip and visibility, so caption, colour and
    // place go unchecked and are left empty or zero.
    bool labelVisible;
    QString caption;
    // The label colour, one of kFunction, kBookmark, kDescription or kAreaTitle in these cases.
    int32_t color;
    std::optional<int32_t> left;      // the label's left
    std::optional<int32_t> rightEdge; // or where it ends (left + width)
    int32_t belowTop;                 // the label's top below its cell's top
    // Checked even when the label is hidden: an unknown kind with a comment still keeps "old" as
    // its tooltip.
    QString toolTip;
};

// gtest prints a failing parameter through this, so failure messages show the case name instead of
// the struct's bytes.
void PrintTo(const WriterCase& c, std::ostream* os)
{
    *os << c.name;
}

// Each case of kCases runs on a fresh SheetPage fixture with the case as its parameter.
class Writers : public SheetPage, public ::testing::WithParamInterface<WriterCase> {};

TEST_P(Writers, ShowEachKindOfCell)
{
    const WriterCase& c = GetParam();
    // Fills the sheet before sheet() creates the window, so the first drawing already sees the
    // cells.
    c.put();
    // The window shows comments when it is created.
    sheet();
    // Set only after sheet() has created the window: creation shows comments, and this value must
    // be the one used when the page is drawn.
    core::sheetView().HideComments = c.hideComments;
    core::sheetView().ShowSymbolNames = c.writer == Writer::Symbolic || c.writer == Writer::Symbolic9x;
    // Only the two 9x writers clear NtFs, and with it the NEW_BLANK+ prefix of the pictures.
    sheet().NtFs = c.writer == Writer::Code || c.writer == Writer::Symbolic;
    drawFrom(0);

    // For example, col 17 reads index 2 × 18 + 17 = 53.
    const Shown s = shown(kRow * 18 + c.col);
    EXPECT_EQ(s.picture, c.picture);
    EXPECT_EQ(s.toolTip, c.toolTip);
    EXPECT_EQ(s.labelVisible, c.labelVisible);
    if (!c.labelVisible)
        return;
    EXPECT_EQ(s.caption, c.caption);
    EXPECT_EQ(s.color, c.color);
    // belowTop is 0 for every kind except separator titles, which sit 100 below the row's top.
    EXPECT_EQ(s.top, rowTop(kRow) + c.belowTop);
    // A case sets left or rightEdge when the label's place is fixed by its start or by its
    // column's end; a case that sets neither does not check the place.
    if (c.left) {
        EXPECT_EQ(s.left, *c.left);
    }
    if (c.rightEdge) {
        EXPECT_EQ(s.left + s.width, *c.rightEdge);
    }
}

// Label starts: CellSize × column + 300, then moved by kind.
constexpr int32_t start(int col) { return kCell * col + 300; }

// The fields follow WriterCase's order. For example, WideContactLabelMovesFurtherLeft shows the
// comment trimmed of its outer blanks, quoted after "I5" and two blanks, and its wider label moves
// 400 left of start(5) instead of 200.
const WriterCase kCases[] = {
    // Contacts
    {"ContactShowsCodeAndParameters", [] { putCell(kRow, 1, "NA:I4"); putParameterText(kRow, 1, " 5 "); }, 1,
     Writer::Code, false, "NEW_BLANK+NA", true, "I4 5", kFunction, start(1) - 200, {}, 0, ""},
    {"ContactWithoutInstructionIsUnfinished", [] { putCell(kRow, 3, "NA"); }, 3, Writer::Code, false,
     "NEW_BLANK+NA_NEW", true, " ", kFunction, start(3) - 200, {}, 0, ""},
    {"ClosedContactWithoutInstructionIsUnfinished", [] { putCell(kRow, 3, "NC"); }, 3, Writer::Code, false,
     "NEW_BLANK+NC_NEW", true, " ", kFunction, start(3) - 200, {}, 0, ""},
    {"WideContactLabelMovesFurtherLeft", [] { putCell(kRow, 5, "NC:I5"); putComment(kRow, 5, "  Emergency stop button "); }, 5,
     Writer::Code, false, "NEW_BLANK+NC", true, "I5  'Emergency stop button'", kFunction, start(5) - 400, {}, 0,
     "Emergency stop button"},
    {"HiddenCommentsLeaveContactsShortAndTooltipsWhole", [] { putCell(kRow, 5, "NC:I5"); putComment(kRow, 5, "Emergency stop button"); }, 5,
     Writer::Code, true, "NEW_BLANK+NC", true, "I5 ", kFunction, start(5) - 200, {}, 0, "Emergency stop button"},
    // Coils
    {"CoilInColumn15StartsLeftOfItsStart", [] { putCell(kRow, 15, "BOB:Q1"); }, 15, Writer::Code, false,
     "NEW_BLANK+BOB", true, "Q1 ", kFunction, start(15) - 100, {}, 0, ""},
    {"CoilInColumn17EndsInsideTheColumn", [] { putCell(kRow, 17, "BOB:Q1"); putComment(kRow, 17, "Pump"); }, 17,
     Writer::Code, false, "NEW_BLANK+BOB", true, "Q1  'Pump'", kFunction, {}, 17 * kCell + 400, 0, "Pump"},
    {"CoilWithoutInstructionIsUnfinished", [] { putCell(kRow, 9, "BOB"); }, 9, Writer::Code, false,
     "NEW_BLANK+BOB_NEW", true, " ", kFunction, start(9) - 100, {}, 0, ""},
    {"CoilCommentKeepsItsLeadingBlanks", [] { putCell(kRow, 9, "BOB:Q1"); putComment(kRow, 9, "  Pump"); }, 9,
     Writer::Code, false, "NEW_BLANK+BOB", true, "Q1  '  Pump'", kFunction, start(9) - 100, {}, 0, "Pump"},
    {"CoilCodedLowerCShowsOnlyItsComment", [] { putCell(kRow, 17, "BOB:c"); putParameterText(kRow, 17, "Q1"); putComment(kRow, 17, "x = 1;"); }, 17,
     Writer::Code, false, "NEW_BLANK+BOB", true, " 'x = 1;'", kFunction, {}, 17 * kCell + 400, 0, "x = 1;"},
    {"CoilCodedLowerCWithHiddenCommentsIsEmpty", [] { putCell(kRow, 17, "BOB:c"); putComment(kRow, 17, "x = 1;"); }, 17,
     Writer::Code, true, "NEW_BLANK+BOB", true, "", kFunction, {}, 17 * kCell + 400, 0, "x = 1;"},
    {"CoilCodedUpperCShowsItsCode", [] { putCell(kRow, 7, "BOB:C"); }, 7, Writer::Code, false, "NEW_BLANK+BOB", true,
     "C ", kFunction, start(7) - 100, {}, 0, ""},
    {"CoilCodedC1ShowsItsCode", [] { putCell(kRow, 7, "BOB:c1"); }, 7, Writer::Code, false, "NEW_BLANK+BOB", true,
     "c1 ", kFunction, start(7) - 100, {}, 0, ""},
    {"CoilCodedLowerCInTheSymbolicView", [] { putCell(kRow, 17, "BOB:c"); putComment(kRow, 17, "x = 1;"); }, 17,
     Writer::Symbolic, false, "NEW_BLANK+BOB", true, "c 'x = 1;'", kFunction, {}, 17 * kCell + 400, 0, "x = 1;"},
    {"CoilCodedLowerCOnWindows9x", [] { putCell(kRow, 17, "BOB:c"); putParameterText(kRow, 17, "Q1"); putComment(kRow, 17, "x = 1;"); }, 17,
     Writer::Code9x, false, "BOB", true, "c Q1 'x = 1;'", kFunction, {}, 17 * kCell + 400, 0, "x = 1;"},
    {"CoilInColumn17OnWindows9xSymbolic", [] { putCell(kRow, 17, "BOB:Q4"); putSymbolicName(kRow, 17, "Siren"); }, 17,
     Writer::Symbolic9x, false, "BOB", true, "Siren", kFunction, {}, 17 * kCell + 400, 0, ""},
    // Comments on empty cells
    {"CommentOf80CharactersInColumn0IsABookmark", [] { putLongComment(kRow, 0, k80); }, 0, Writer::Code, false,
     "NEW_BLANK+BLANK", true, k80, kBookmark, 0, {}, 0, k80.left(64).trimmed()},
    {"CommentOf80CharactersInColumn5", [] { putLongComment(kRow, 5, k80); }, 5, Writer::Code, false,
     "NEW_BLANK+BLANK", true, k80, kDescription, start(5), {}, 0, k80.left(64).trimmed()},
    {"CommentsOnEmptyCellsStayWhenCommentsAreHidden", [] { putComment(kRow, 5, " Valve "); }, 5, Writer::Code, true,
     "NEW_BLANK+BLANK", true, "Valve", kDescription, start(5), {}, 0, "Valve"},
    {"EmptyCellHasNoLabel", [] { putCell(kRow, 4, "_"); }, 4, Writer::Code, false, "NEW_BLANK+BLANK", false, "", 0,
     {}, {}, 0, ""},
    // Comparisons
    {"ComparisonShowsTheTextInsideItsParentheses", [] { putCell(kRow, 1, "IFF:IF"); putParameterText(kRow, 1, " (T1>100) "); putComment(kRow, 1, "Hot"); }, 1,
     Writer::Code, false, "NEW_BLANK+IFF", true, "T1>100 'Hot'", kFunction, start(1) - 400, {}, 0, "Hot"},
    {"ComparisonOfOneCharacterShowsAnEmptyText", [] { putCell(kRow, 1, "IFF:IF"); putParameterText(kRow, 1, "("); putComment(kRow, 1, "Hot"); }, 1,
     Writer::Code, false, "NEW_BLANK+IFF", true, " 'Hot'", kFunction, start(1) - 400, {}, 0, "Hot"},
    {"ComparisonWithoutText", [] { putCell(kRow, 1, "IFF:IF"); }, 1, Writer::Code, false, "NEW_BLANK+IFF", true, "",
     kFunction, start(1) - 400, {}, 0, ""},
    // Separators
    {"SeparatorTitleOf70Characters", [] {
         // The separator's title of 64 characters is followed in the caption by the six characters
         // stored in the function-text field of column 0, 70 in all, while the tooltip keeps only
         // the 64.
         testsupport::putSeparator(kRow, QString(64, QLatin1Char('T')));
         core::sheet().TestoFunzioneLogicaEnumero_RC(kRow, 0) = QStringLiteral("ABCDEF");
     }, 0, Writer::Code, false, "NEW_BLANK+SEPA", true, QString(64, QLatin1Char('T')) + "ABCDEF", kAreaTitle, 0, {}, 100,
     QString(64, QLatin1Char('T'))},
    {"SeparatorTitleInTheSymbolicView", [] { testsupport::putSeparator(kRow, " (Main) Pumps"); }, 0, Writer::Symbolic,
     false, "NEW_BLANK+SEPA", true, "(Main) Pumps", kAreaTitle, 0, {}, 100, "(Main) Pumps"},
    {"SeparatorCellWithoutTitle", [] { testsupport::putSeparator(kRow, "(Main) Pumps"); }, 4, Writer::Code, false,
     "NEW_BLANK+SEPA", false, "", 0, {}, {}, 0, ""},
    // Kinds without a case of their own
    {"UnknownKindShowsAnEmptyCell", [] { core::sheet().IndiceBitMapCella_RC(kRow, 3) = 13; putComment(kRow, 3, "old"); }, 3,
     Writer::Code, false, "NEW_BLANK+BLANK", false, "", 0, {}, {}, 0, "old"},
    {"UnknownKindOnWindows9x", [] { core::sheet().IndiceBitMapCella_RC(kRow, 3) = 99; }, 3, Writer::Code9x, false,
     "BLANK", false, "", 0, {}, {}, 0, ""},
    // Symbolic view
    {"SymbolicContactShowsNameAndParameters", [] {
         // The symbolic label is the name, then the parameter names in parentheses joined by " ,
         // ", then the quoted comment, and it moves 400 left like a wide contact.
         putCell(kRow, 1, "NA:CMP1"); putSymbolicName(kRow, 1, "Start"); putParameterNames(kRow, 1, {"A", "B"}); putComment(kRow, 1, "go");
     }, 1, Writer::Symbolic, false, "NEW_BLANK+NA", true, "Start ( A , B ) 'go'", kFunction, start(1) - 400, {}, 0, "go"},
    {"SymbolicContactWithoutNameShowsItsCode", [] {
         // A name of blanks only counts as no name, so the code I4 is shown in its place.
         putCell(kRow, 1, "NA:I4"); putSymbolicName(kRow, 1, "   "); putParameterNames(kRow, 1, {"A", "B"});
     }, 1, Writer::Symbolic, false, "NEW_BLANK+NA", true, "I4 ( A , B )", kFunction, {}, {}, 0, ""},
    {"SymbolicCoilWithoutNameOrParameters", [] { putCell(kRow, 9, "BOB:Q1"); }, 9, Writer::Symbolic, false,
     "NEW_BLANK+BOB", true, "Q1", kFunction, start(9) - 100, {}, 0, ""},
    {"SymbolicComparisonJoinsItsFourSlots", [] {
         // The four slots are joined by single blanks after the leading blank of " Temp" is
         // dropped, and the empty slots leave blanks, so the result is "Temp >" plus three blanks
         // before 'Hot'; the parameter text "(I1>5)" is not shown.
         putCell(kRow, 1, "IFF:IF"); putParameterText(kRow, 1, "(I1>5)"); putParameterNames(kRow, 1, {" Temp", ">", "", ""}); putComment(kRow, 1, "Hot");
     }, 1, Writer::Symbolic, false, "NEW_BLANK+IFF", true, "Temp >   'Hot'", kFunction, start(1) - 400, {}, 0, "Hot"},
    // Windows 9x
    {"Windows9xShowsTheStoredPicture", [] { putCell(kRow, 1, "NA:I4"); }, 1, Writer::Code9x, false, "NA", true, "I4 ",
     kFunction, start(1) - 200, {}, 0, ""},
    {"Windows9xUnfinishedCoil", [] { putCell(kRow, 9, "BOB"); }, 9, Writer::Symbolic9x, false, "BOB_NEW", true, "",
     kFunction, start(9) - 100, {}, 0, ""},
};

// Tests are named by their case's name, so every name in kCases must be unique and a valid test
// name.
INSTANTIATE_TEST_SUITE_P(Cases, Writers, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<WriterCase>& info) { return std::string(info.param.name); });

// Rails, wires and junctions show their picture and no label, alike in both views.
TEST_F(SheetPage, PictureOnlyKindsShowTheirPictureAndNoLabel)
{
    // Eleven kinds go into columns 0 to 10 of the row, each with the same comment.
    const QStringList words = {"VCC", "WIRE", "NODO", "NODOV", "WIREV", "CURVA1", "CURVA2", "NODOVD", "NOTT", "NAP", "NAN"};
    for (int c = 0; c < words.size(); ++c) {
        putCell(kRow, c, words[c]);
        putComment(kRow, c, "note");
    }
    for (bool symbols : {false, true}) {
        // The same cells are drawn again in the symbolic view; the NtFs default stays on, so the
        // pictures keep their NEW_BLANK+ prefix.
        core::sheetView().ShowSymbolNames = symbols;
        drawFrom(0);
        for (int c = 0; c < words.size(); ++c) {
            const Shown s = shown(kRow * 18 + c);
            EXPECT_EQ(s.picture, "NEW_BLANK+" + words[c]) << symbols;
            EXPECT_FALSE(s.labelVisible) << words[c].toStdString();
            // With no label, the comment still reaches the tooltip.
            EXPECT_EQ(s.toolTip, "note");
        }
    }
}

// The exact width boundary of contact labels: the caption is measured on a screen whose pixel
// makes it 499 and then 500 twips wide.
TEST_F(SheetPage, ContactLabelsUnder500TwipsMove200AndFrom500On400)
{
    putCell(kRow, 3, "NA:I4");
    putParameterText(kRow, 3, "X1");
    drawFrom(0);
    const int index = kRow * 18 + 3;
    // The label's width in pixels on the current screen; any later twips-per-pixel value rescales
    // it.
    const double pixels = shown(index).width / sheet().Grid->twipsPerPixel();
    ASSERT_GT(pixels, 0);
    for (const auto& [twips, shift] : {std::pair{499, 200}, std::pair{500, 400}}) {
        // Choosing twips per pixel as twips / pixels makes the same pixel width measure exactly
        // 499 and then exactly 500 twips, the two sides of the boundary.
        sheet().Grid->setTwipsPerPixel(twips / pixels);
        // Redraws the page with the new scale, so the left is placed from the new width.
        sheet().WritePage();
        ASSERT_EQ(shown(index).width, twips);
        EXPECT_EQ(shown(index).left, start(3) - shift) << twips;
    }
}

TEST_F(SheetPage, TheDispatchFollowsTheViewAndTheSystemFamily)
{
    putCell(kRow, 1, "NA:I4");
    putSymbolicName(kRow, 1, "Start");
    struct Case {
        bool symbols;
        bool nt;
        QString picture;
        QString caption;
    } cases[] = {
        {true, true, "NEW_BLANK+NA", "Start"},
        {true, false, "NA", "Start"},
        {false, true, "NEW_BLANK+NA", "I4 "},
        {false, false, "NA", "I4 "},
    };
    // The picture follows only the system family (the NEW_BLANK+ prefix on NT) and the caption
    // only the view, in all four pairings.
    for (const Case& c : cases) {
        core::sheetView().ShowSymbolNames = c.symbols;
        sheet().NtFs = c.nt;
        sheet().WritePage();
        EXPECT_EQ(shown(kRow * 18 + 1).picture, c.picture) << c.symbols << c.nt;
        EXPECT_EQ(shown(kRow * 18 + 1).caption, c.caption) << c.symbols << c.nt;
    }
}

// Scrolling draws every position anew: no picture, label or lowered top stays from the page
// shown before.
TEST_F(SheetPage, AScrolledPageKeepsNothingOfThePageBefore)
{
    // Sheet rows 50 and 51 fill the first page; rows 60 and 61 fill the second with an unknown
    // kind and a bookmark at the same page positions.
    putCell(50, 1, "NA:I9");
    putComment(50, 1, "old contact");
    testsupport::putSeparator(51, "(Main) Area");
    core::sheet().IndiceBitMapCella_RC(60, 1) = 13;
    putComment(61, 0, "Bookmark");

    drawFrom(50);
    ASSERT_EQ(shown(1).picture, "NEW_BLANK+NA");
    // Index 18 is page row 1, column 0: the separator title of sheet row 51, lowered by 100.
    ASSERT_EQ(shown(18).top, rowTop(1) + 100);

    drawFrom(60);
    // Sheet row 60's unknown kind 13 must not keep the contact's picture, label or tooltip.
    EXPECT_EQ(shown(1).picture, "NEW_BLANK+BLANK");
    EXPECT_FALSE(shown(1).labelVisible);
    EXPECT_EQ(shown(1).toolTip, "");
    EXPECT_EQ(shown(18).caption, "Bookmark");
    // The bookmark of sheet row 61 sits at its row's top and at left 0, with nothing left over
    // from the lowered separator title.
    EXPECT_EQ(shown(18).top, rowTop(1));
    EXPECT_EQ(shown(18).left, 0);
}

TEST_F(SheetPage, TheStatusBarShowsTheCursorRowAndColumn)
{
    core::sheetView().CurPageRow = 3;
    core::sheetView().CurCol = 0;
    // The status row is the page's first sheet row plus the cursor's page row: 10 + 3 = 13.
    drawFrom(10);
    EXPECT_EQ(status.panels[2], "Row 13  C0");
    // A draw never writes panel 3.
    EXPECT_EQ(status.panels.count(3), 0u);

    core::sheetView().CurCol = 17;
    // Language index 0 gives the Italian word for row, "Riga", with row 0 + 3 = 3.
    core::settings().LanguageIndex = 0;
    drawFrom(0);
    EXPECT_EQ(status.panels[2], "Riga 3  C17");
}

TEST_F(SheetPage, PageRefreshIsSetByDarkRedrawsOfTheNtFamilyOnly)
{
    FormSheet& form = sheet();
    struct Case {
        bool light;
        bool nt;
        bool before;
        bool after;
    } cases[] = {
        {false, true, false, true},
        {true, true, false, false},
        {true, true, true, true},
        {false, false, false, false},
    };
    // Only a dark redraw (ChiaroScuro false) on the NT family sets PageRefresh; light redraws keep
    // what was there, and dark ones on 9x leave it false.
    for (const Case& c : cases) {
        form.ChiaroScuro = c.light;
        form.NtFs = c.nt;
        form.PageRefresh = c.before;
        // Before a dark redraw, the negative image list is given a NEW_BLANK picture taken from
        // PictureSfondo, added once across the cases.
        if (!c.light && !form.ImageListNeg.Contains("NEW_BLANK"))
            form.ImageListNeg.Add("NEW_BLANK", form.PictureSfondo);
        form.WritePage();
        EXPECT_EQ(form.PageRefresh, c.after) << c.light << c.nt << c.before;
    }
}

} // namespace
} // namespace pagetest
