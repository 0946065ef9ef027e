// The live page, cell by cell: the picture (from which list, over which tile), the label's
// caption, place and colour, and the activity mark that the monitor's page writers give each
// kind of cell, in the code and symbol views, on light and dark backgrounds.
#include "tests/monitor/livepage.h"

#include <functional>
#include <optional>

namespace livepage {
namespace {

using testsupport::putCell;
using testsupport::putComment;
using testsupport::putLongComment;
using testsupport::putParameterNames;
using testsupport::putParameterText;
using testsupport::putSymbolicName;

constexpr int kRow = 2; // the sheet row the cases write, shown in page row 2
// This is exactly 80 characters, and the bookmark case expects it shown whole.
const QString k80 = QStringLiteral("Pump P1 runs while the tank is above its low mark and the pressure holds steady.");


// Label starts: CellSize × column + 300.
constexpr int32_t start(int col) { return kCell * col + 300; }

// These are bit flags, combined with | in a case and tested with & in ShowEachKindOfCell. Each one
// sets a palette, setting or view switch before the page is drawn.
enum Switch : unsigned {
    None = 0,
    Symbols = 1,
    Dark = 2,
    KeepNc = 4,
    Highlight = 8,
    Sequential = 16,
    HideComments = 32,
};

struct CellCase {
    const char* name;
    std::function<void()> put; // writes sheet row kRow
    int col;
    unsigned switches;
    // The picture: the tile under the element (empty: the list's picture as it is) and the key.
    QString tile;
    // This key is laid over tile by Overlay. Elements written without a type, such as NA or BOB
    // alone, expect the key with _NEW added.
    QString key;
    bool labelVisible;
    QString caption;
    int32_t color; // in the light colours; a dark case expects its dark twin
    // A case gives at most one of left and rightEdge; with neither, only caption, colour and top
    // are checked.
    std::optional<int32_t> left;      // the label's left
    std::optional<int32_t> rightEdge; // or where it ends
    // These are the twips between the row's top and the label's top: 100 for a separator title, 0
    // for every other case.
    int32_t belowTop;
    bool markVisible;
};

// gtest prints a failing parameter through this overload, so a failure names the case instead of
// dumping the struct's bytes.
void PrintTo(const CellCase& c, std::ostream* os)
{
    *os << c.name;
}

// Only these four colours change on dark; any other, such as the 0 of a hidden label, is its own
// twin.
int32_t darkTwin(int32_t light)
{
    if (light == kFunction)
        return kDark.function;
    if (light == kDescription)
        return kDark.description;
    if (light == kBookmark)
        return kDark.bookmark;
    return light == kAreaTitle ? kDark.areaTitle : light;
}

class LiveCells : public LivePage, public ::testing::WithParamInterface<CellCase> {};

TEST_P(LiveCells, ShowEachKindOfCell)
{
    const CellCase& c = GetParam();
    // Dark switches both the palette and the image list the picture must come from, and turns the
    // mark 0x00FFFF instead of 0xFF0000.
    const bool dark = c.switches & Dark;
    (dark ? kDark : kLight).apply();
    core::Settings& s = core::settings();
    s.KeepNcSymbol = c.switches & KeepNc;
    s.HighlightActiveLines = c.switches & Highlight;
    form->SequentialMode = c.switches & Sequential;
    c.put();
    FormSheet& window = sheet();
    core::sheetView().HideComments = c.switches & HideComments;
    core::sheetView().ShowSymbolNames = c.switches & Symbols;
    drawFrom(0);

    // With 18 cells to a row, column 5 of row 2 is index 41.
    const int index = kRow * 18 + c.col;
    const imagelist::ImageList& list = dark ? window.ImageListNeg : window.ImageListSheetWhite;
    // The drawn picture's name is streamed, so a mismatch shows which tile and key were used.
    EXPECT_EQ(image(index).picture(), list.Overlay(c.tile, c.key)) << image(index).picture().name.toStdString();
    EXPECT_EQ(mark(index).isVisible(), c.markVisible);
    // The mark's colour depends only on the background, so it is checked even while the mark is
    // hidden.
    EXPECT_EQ(mark(index).fillColor(), dark ? 0x00FFFF : 0xFF0000);
    EXPECT_EQ(label(index).isVisible(), c.labelVisible);
    // A hidden label's caption, colour and place are not compared.
    if (!c.labelVisible)
        return;
    EXPECT_EQ(label(index).caption(), c.caption);
    EXPECT_EQ(label(index).foreColor(), dark ? darkTwin(c.color) : c.color);
    EXPECT_EQ(label(index).top(), rowTop(kRow) + c.belowTop);
    if (c.left) {
        EXPECT_EQ(label(index).left(), *c.left);
    }
    if (c.rightEdge) {
        EXPECT_EQ(label(index).left() + label(index).width(), *c.rightEdge);
    }
}

// Highlighted NC cases expect ACTIVE under the element, except in sequential mode, where NEW_BLANK
// stays.
const QString B = QStringLiteral("NEW_BLANK");
const QString A = QStringLiteral("ACTIVE");

// Contact labels start 200 twips left of start(col), or 400 once the caption is 500 twips wide or
// more, as with a comment. Coils move 100, and a coil in column 17 ends at 17 × kCell + 400.
// Contact comments are trimmed and quoted after the code, while coil comments keep their leading
// blanks. NC contacts show NA unless KeepNc is set, and their mark is always on. A comparison
// drops its parentheses, and an unknown kind such as 13 shows a blank cell with no label.
const CellCase kCases[] = {
    // Contacts
    {"ContactWithType", [] { putCell(kRow, 1, "NA:I4"); putParameterText(kRow, 1, " 5 "); }, 1, None, B, "NA", true,
     "I4 5", kFunction, start(1) - 200, {}, 0, false},
    {"ContactWithTypeOnDark", [] { putCell(kRow, 1, "NA:I4"); putParameterText(kRow, 1, " 5 "); }, 1, Dark, B, "NA", true,
     "I4 5", kFunction, start(1) - 200, {}, 0, false},
    {"ContactWithoutType", [] { putCell(kRow, 3, "NA"); }, 3, None, B, "NA_NEW", true, " ", kFunction, start(3) - 200,
     {}, 0, false},
    {"WideContactWithTrimmedComment", [] { putCell(kRow, 5, "NA:I5"); putComment(kRow, 5, "  Emergency stop button "); }, 5,
     None, B, "NA", true, "I5  'Emergency stop button'", kFunction, start(5) - 400, {}, 0, false},
    {"HiddenCommentsLeaveTheContactShort", [] { putCell(kRow, 5, "NA:I5"); putComment(kRow, 5, "Emergency stop button"); }, 5,
     HideComments, B, "NA", true, "I5 ", kFunction, start(5) - 200, {}, 0, false},
    // NC contacts: shown conducting, their mark on
    {"ClosedContactKeepingItsSymbol", [] { putCell(kRow, 3, "NC:I2"); }, 3, KeepNc, B, "NC", true, "I2 ", kFunction,
     start(3) - 200, {}, 0, true},
    {"ClosedContactShownOpen", [] { putCell(kRow, 3, "NC:I2"); }, 3, None, B, "NA", true, "I2 ", kFunction, start(3) - 200,
     {}, 0, true},
    {"ClosedContactWithoutTypeShownOpen", [] { putCell(kRow, 3, "NC"); }, 3, None, B, "NA_NEW", true, " ", kFunction,
     start(3) - 200, {}, 0, true},
    {"ClosedContactWithoutTypeKeepingItsSymbol", [] { putCell(kRow, 3, "NC"); }, 3, KeepNc, B, "NC_NEW", true, " ",
     kFunction, start(3) - 200, {}, 0, true},
    {"HighlightedClosedContactOnCyan", [] { putCell(kRow, 3, "NC:I2"); }, 3, KeepNc | Highlight, A, "NC", true, "I2 ",
     kFunction, start(3) - 200, {}, 0, true},
    {"HighlightedClosedContactOnCyanShownOpen", [] { putCell(kRow, 3, "NC:I2"); }, 3, Highlight, A, "NA", true, "I2 ",
     kFunction, start(3) - 200, {}, 0, true},
    {"HighlightedClosedContactWithoutTypeOnCyan", [] { putCell(kRow, 3, "NC"); }, 3, KeepNc | Highlight, A, "NC", true,
     " ", kFunction, start(3) - 200, {}, 0, true},
    {"HighlightedClosedContactOnDark", [] { putCell(kRow, 3, "NC:I2"); }, 3, Dark | KeepNc | Highlight, A, "NC", true,
     "I2 ", kFunction, start(3) - 200, {}, 0, true},
    {"HighlightedClosedContactInSequentialMode", [] { putCell(kRow, 3, "NC:I2"); }, 3, KeepNc | Highlight | Sequential, B,
     "NC", true, "I2 ", kFunction, start(3) - 200, {}, 0, true},
    // Coils
    {"CoilInColumn17EndsInsideTheColumn", [] { putCell(kRow, 17, "BOB:Q1"); putComment(kRow, 17, "Pump"); }, 17, None, B,
     "BOB", true, "Q1  'Pump'", kFunction, {}, 17 * kCell + 400, 0, false},
    {"CoilCommentKeepsItsLeadingBlanks", [] { putCell(kRow, 9, "BOB:Q1"); putComment(kRow, 9, "  Pump"); }, 9, None, B,
     "BOB", true, "Q1  '  Pump'", kFunction, start(9) - 100, {}, 0, false},
    {"CoilWithoutType", [] { putCell(kRow, 9, "BOB"); }, 9, Dark, B, "BOB_NEW", true, " ", kFunction, start(9) - 100,
     {}, 0, false},
    {"CoilCodedLowerCShowsItsCode", [] { putCell(kRow, 17, "BOB:c"); putParameterText(kRow, 17, "Q1"); putComment(kRow, 17, "x = 1;"); }, 17,
     None, B, "BOB", true, "c Q1 'x = 1;'", kFunction, {}, 17 * kCell + 400, 0, false},
    {"HiddenCommentsLeaveTheCoilShort", [] { putCell(kRow, 9, "BOB:Q1"); putComment(kRow, 9, "Pump"); }, 9, HideComments, B,
     "BOB", true, "Q1 ", kFunction, start(9) - 100, {}, 0, false},
    // Comments of empty cells and separator titles, which hiding comments leaves
    {"CommentInColumn0IsABookmark", [] { putLongComment(kRow, 0, k80); }, 0, HideComments, B, "BLANK", true, k80,
     kBookmark, 0, {}, 0, false},
    {"CommentInColumn5", [] { putComment(kRow, 5, " Valve "); }, 5, HideComments | Dark, B, "BLANK", true, "Valve",
     kDescription, start(5), {}, 0, false},
    {"BlankCommentShowsNoLabel", [] { putComment(kRow, 5, "   "); }, 5, None, B, "BLANK", false, "", 0, {}, {}, 0, false},
    {"SeparatorTitle", [] { testsupport::putSeparator(kRow, " (Main) Pumps"); }, 0, HideComments, B, "SEPA", true,
     "(Main) Pumps", kAreaTitle, 0, {}, 100, false},
    {"SeparatorCellWithoutTitle", [] { testsupport::putSeparator(kRow, "(Main) Pumps"); }, 4, None, B, "SEPA", false, "",
     0, {}, {}, 0, false},
    // Comparisons show the editor's text until a tick writes the live one
    {"ComparisonBeforeTheFirstTick", [] { putCell(kRow, 1, "IFF:IF"); putParameterText(kRow, 1, "(T1>100)"); putComment(kRow, 1, "Hot"); }, 1,
     None, B, "IFF", true, "T1>100 'Hot'", kFunction, start(1) - 400, {}, 0, false},
    {"SymbolicComparisonBeforeTheFirstTick", [] {
         // Parameter names are joined by single blanks, so the empty fourth name leaves the
         // trailing blank in Temp > 5.
         putCell(kRow, 1, "IFF:IF"); putParameterText(kRow, 1, "(I1>5)"); putParameterNames(kRow, 1, {"Temp", ">", "5", ""});
     }, 1, Symbols, B, "IFF", true, "Temp > 5 ", kFunction, start(1) - 400, {}, 0, false},
    // Symbol labels
    {"SymbolicNameAlone", [] { putCell(kRow, 1, "NA:I4"); putSymbolicName(kRow, 1, " Start "); }, 1, Symbols, B, "NA", true,
     "Start", kFunction, start(1) - 200, {}, 0, false},
    {"SymbolicNameWithParameters", [] {
         // The symbolic name replaces the code, its parameters go in ( A , B ), and the comment
         // follows in quotes.
         putCell(kRow, 1, "NA:CMP1"); putSymbolicName(kRow, 1, "Start"); putParameterNames(kRow, 1, {"A", "B"}); putComment(kRow, 1, "go");
     }, 1, Symbols, B, "NA", true, "Start ( A , B ) 'go'", kFunction, start(1) - 400, {}, 0, false},
    {"BlankSymbolicNameShowsTheCode", [] {
         // A blank symbolic name falls back to the code, I4, and keeps the parameter names.
         putCell(kRow, 3, "NC:I4"); putSymbolicName(kRow, 3, "   "); putParameterNames(kRow, 3, {"A", "B"});
     }, 3, Symbols | KeepNc, B, "NC", true, "I4 ( A , B )", kFunction, {}, {}, 0, true},
    {"SymbolicCoilInColumn17", [] { putCell(kRow, 17, "BOB:Q4"); putSymbolicName(kRow, 17, "Siren"); putComment(kRow, 17, " loud"); }, 17,
     Symbols | Dark, B, "BOB", true, "Siren ' loud'", kFunction, {}, 17 * kCell + 400, 0, false},
    // Kinds outside the table
    {"UnknownKindShowsAnEmptyCell", [] { core::sheet().IndiceBitMapCella_RC(kRow, 3) = 13; putComment(kRow, 3, "old"); }, 3,
     None, B, "BLANK", false, "", 0, {}, {}, 0, false},
};

// The name generator reports each case by its name, so names must stay unique and use only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, LiveCells, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<CellCase>& info) { return std::string(info.param.name); });

// Rails, wires and junctions: their picture, no label, no mark, in both views.
TEST_F(LivePage, PictureOnlyKindsShowTheirPictureAndNoLabel)
{
    // Eleven kinds fill columns 0 to 10, and each is given a comment that must surface only as the
    // picture's tooltip.
    const QStringList words = {"VCC", "WIRE", "NODO", "NODOV", "WIREV", "CURVA1", "CURVA2", "NODOVD", "NOTT", "NAP", "NAN"};
    for (int c = 0; c < words.size(); ++c) {
        putCell(kRow, c, words[c]);
        putComment(kRow, c, "note");
    }
    for (bool symbols : {false, true}) {
        core::sheetView().ShowSymbolNames = symbols;
        drawFrom(0);
        for (int c = 0; c < words.size(); ++c) {
            const int index = kRow * 18 + c;
            // The overlay's name is the tile and the key joined by +.
            EXPECT_EQ(image(index).picture().name, "NEW_BLANK+" + words[c]) << symbols;
            EXPECT_FALSE(label(index).isVisible()) << words[c].toStdString();
            EXPECT_FALSE(mark(index).isVisible());
            EXPECT_EQ(image(index).toolTipText(), "note");
        }
    }
}

// The width boundary of contact labels, measured on a screen whose pixel makes the caption 499
// and then 500 twips wide.
TEST_F(LivePage, ContactLabelsUnder500TwipsMove200AndFrom500On400)
{
    putCell(kRow, 3, "NA:I4");
    putParameterText(kRow, 3, "X1");
    drawFrom(0);
    const int index = kRow * 18 + 3;
    // This is the label's width in pixels at the current scale. Setting twipsPerPixel to a target
    // width divided by it makes the label exactly that wide; for example, 40 pixels at 12.475
    // twips each give 499.
    const double pixels = label(index).width() / sheet().Grid->twipsPerPixel();
    ASSERT_GT(pixels, 0);
    for (const auto& [twips, shift] : {std::pair{499, 200}, std::pair{500, 400}}) {
        sheet().Grid->setTwipsPerPixel(twips / pixels);
        drawFrom(0);
        // The boundary is only tested if the width lands on 499 and on 500 exactly.
        ASSERT_EQ(label(index).width(), twips);
        EXPECT_EQ(label(index).left(), start(3) - shift) << twips;
    }
}

// The mark: a third of a cell square, a third of a cell from the cell's left, centred in its
// 345-twip box that starts 0.37 of a cell below the row's top.
TEST_F(LivePage, TheMarkOfAClosedContactStandsInsideItsCell)
{
    putCell(kRow, 5, "NC:I2");
    drawFrom(0);
    // The numbers fit a 480-twip cell: 160 is a third of it, 2558 is 5.33 × 480 rounded, and 92 is
    // (345 − 160) / 2 with the half dropped.
    const render::GridMark& m = mark(kRow * 18 + 5);
    EXPECT_TRUE(m.isVisible());
    EXPECT_EQ(m.side(), 160);
    EXPECT_EQ(m.left(), 2558); // 5.33 cells
    EXPECT_EQ(m.top(), sheet().GridTop + 1138 + 92);
}

} // namespace
} // namespace livepage
