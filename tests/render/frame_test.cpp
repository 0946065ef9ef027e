// The frame around the page writers: the grid's set-up, light or dark backgrounds, the rows
// shown for the window's height and the cursor mark on a dark background.
#include "tests/render/pagetest.h"

#include "render/elementpictures.h"

#include <QMdiArea>
#include <QToolBar>

namespace pagetest {
namespace {

using testsupport::putCell;
using testsupport::putComment;

int32_t rgb(int r, int g, int b)
{
    return r | (g << 8) | (b << 16);
}

TEST(Brightness, IsTheRoundedAverageAndAbove100IsLight)
{
    struct Case {
        int32_t color;
        int32_t brightness;
    } cases[] = {
        {rgb(255, 255, 255), 255}, {rgb(255, 255, 0), 170}, {rgb(255, 0, 0), 85}, {0, 0},
        {rgb(100, 100, 100), 100}, {rgb(100, 100, 101), 100}, {rgb(100, 101, 101), 101},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormSheet::MediaRGB(c.color), c.brightness) << std::hex << c.color;
}

// Brightness 101 is light, 100 dark.
class Background : public SheetPage, public ::testing::WithParamInterface<std::pair<int32_t, bool>> {};

TEST_P(Background, DecidesWhichListHoldsTheBlankCell)
{
    const auto [back, light] = GetParam();
    core::settings().SheetBackColor = back;
    putCell(0, 1, "NA:I1");
    FormSheet& form = sheet();
    EXPECT_EQ(form.ChiaroScuro, light);
    EXPECT_EQ(form.ImageListSheetWhite.Contains("NEW_BLANK"), light);
    EXPECT_EQ(form.ImageListNeg.Contains("NEW_BLANK"), !light);
    // The element is drawn over the background colour, in the strokes of that background's list.
    const imagelist::ImageList& list = light ? form.ImageListSheetWhite : form.ImageListNeg;
    const QImage& cell = form.Casella(1).picture().image;
    EXPECT_EQ(cell, list.Overlay("NEW_BLANK", "NA").image);
    EXPECT_EQ(cell.pixelColor(0, 0), render::colorOf(back));
}

INSTANTIATE_TEST_SUITE_P(Brightness, Background,
                         ::testing::Values(std::pair{rgb(100, 101, 101), true}, std::pair{rgb(100, 100, 101), false}));

TEST_F(SheetPage, TheGridIsSetUpWithBlankCellsAndHiddenLabels)
{
    core::settings().CellFontName = QStringLiteral("   ");
    FormSheet& form = sheet();
    // A blank font name gives the stored default, kept as its name.
    EXPECT_EQ(core::settings().CellFontName, "MS Sans Serif");
    EXPECT_EQ(form.GridTop, qRound(form.ToolbarSheet->sizeHint().height() * form.Grid->twipsPerPixel()));
    for (int k : {0, 17, 18 * 27, 503}) {
        const int i = k / 18, j = k % 18;
        const render::GridImage& image = form.Casella(k);
        EXPECT_EQ(image.top(), form.GridTop + i * kCell) << k;
        EXPECT_EQ(image.left(), j * kCell) << k;
        EXPECT_EQ(image.side(), kCell) << k;
        EXPECT_TRUE(image.isVisible()) << k;
        const render::GridLabel& label = form.CasellaText(k);
        EXPECT_EQ(label.font().family(), "MS Sans Serif");
        EXPECT_EQ(label.font().pointSize(), 8);
        EXPECT_FALSE(label.isVisible());
    }
    // The drag image is not part of the page.
    EXPECT_FALSE(form.Casella(render::DragImageIndex).isVisible());
}

// The window's height leaves room for ten rows: the rows below them are hidden, pictures and
// labels, and the scroll bar reaches the last ten rows of the sheet.
TEST_F(SheetPage, TenVisibleRowsHideTheRowsBelowThem)
{
    for (int r = 0; r < render::PageRows; ++r)
        putComment(r, 0, QStringLiteral("row %1").arg(r));
    FormSheet& form = sheet();
    QMdiArea area;
    area.addSubWindow(&form, Qt::FramelessWindowHint);
    const int toolbar = form.ToolbarSheet->sizeHint().height();
    area.resize(900, toolbar + 10 * 32 + 10);
    form.Form_Resize();

    ASSERT_EQ(core::sheetView().VisibleRows, 10);
    EXPECT_EQ(form.PageScrol->maximum(), core::sheet().SheetRows - 10);
    for (int i = 0; i < render::PageRows; ++i) {
        EXPECT_EQ(form.Casella(i * 18).isVisible(), i < 10) << i;
        EXPECT_EQ(form.Casella(i * 18 + 17).isVisible(), i < 10) << i;
        EXPECT_EQ(form.CasellaText(i * 18).isVisible(), i < 10) << i;
    }
    EXPECT_EQ(form.CasellaText(9 * 18).caption(), "row 9");
    FormSheet::Discard();
}

// The cursor on a dark background: the mark over the cursor cell, the previous cell given back
// its clean picture.
class DarkCursor : public SheetPage {
protected:
    void SetUp() override
    {
        SheetPage::SetUp();
        core::settings().SheetBackColor = 0x202020;
        for (int c = 1; c < 12; ++c)
            putCell(0, c, c % 2 ? "NA:I1" : "WIRE");
        putCell(1, 1, "NC:I2");
        putCell(20, 1, "BOB:Q7");
    }
    // The cursor moves to the cell, as the sheet window moves it.
    void mark(int16_t index)
    {
        sheet().EvidenziaCasella(index);
        core::sheetView().HighlightedCellIndex = index;
    }
    QString picture(int index) { return sheet().Casella(index).picture().name; }
};

TEST_F(DarkCursor, AMarkRightAfterARedrawLeavesThePreviousCellAsDrawn)
{
    FormSheet& form = sheet();
    ASSERT_FALSE(form.ChiaroScuro);
    ASSERT_TRUE(form.PageRefresh);
    mark(3);
    EXPECT_EQ(picture(3), "NEW_BLANK+NA+SELECTED");
    EXPECT_EQ(form.MemPicture.name, "NEW_BLANK+NA");
    EXPECT_FALSE(form.PageRefresh);
    EXPECT_FALSE(form.ImageListNeg.Contains("INDEX"));

    // A second mark without a redraw gives the first cell back its clean picture.
    mark(4);
    EXPECT_EQ(picture(3), "NEW_BLANK+NA");
    EXPECT_EQ(form.Casella(3).picture().image, form.ImageListNeg.Overlay("NEW_BLANK", "NA").image);
    EXPECT_EQ(picture(4), "NEW_BLANK+WIRE+SELECTED");

    // A redraw leaves the cursor cell clean, without the mark, until the cursor is set again.
    form.WritePage();
    EXPECT_EQ(picture(4), "NEW_BLANK+WIRE");
    mark(19);
    EXPECT_EQ(picture(4), "NEW_BLANK+WIRE");
    EXPECT_EQ(picture(19), "NEW_BLANK+NC+SELECTED");
}

TEST_F(DarkCursor, TheFirstMarkAfterALightBackgroundRemovesTheFrame)
{
    core::settings().SheetBackColor = 0xFFFFFF;
    FormSheet& form = sheet();
    form.Casella(5).setBorderStyle(1);
    core::sheetView().HighlightedCellIndex = 5;

    // The background turns dark, as the background-colour command turns it.
    core::settings().SheetBackColor = 0x202020;
    form.ChiaroScuro = false;
    form.ImageListSheetWhite.Remove("NEW_BLANK");
    form.ImageListNeg.Add("NEW_BLANK", render::plainPicture(render::colorOf(0x202020)));
    form.WritePage();

    mark(7);
    EXPECT_EQ(form.Casella(5).borderStyle(), 0);
    EXPECT_EQ(picture(5), "NEW_BLANK+NA");
    EXPECT_EQ(picture(7), "NEW_BLANK+NA+SELECTED");
    mark(9);
    EXPECT_EQ(picture(7), "NEW_BLANK+NA");
}

TEST_F(DarkCursor, OnWindows9xTheSavedPictureGoesBackUntilThePageIsDrawnAnew)
{
    FormSheet& form = sheet();
    form.NtFs = false;
    form.PageRefresh = false;
    form.WritePage();
    EXPECT_FALSE(form.PageRefresh);
    EXPECT_EQ(picture(3), "NA");

    mark(3);
    EXPECT_EQ(picture(3), "NA+SELECTED");
    mark(1);
    EXPECT_EQ(picture(3), "NA");
    EXPECT_EQ(picture(1), "NA+SELECTED");

    // The page scrolls under the mark: the cell shows the new row's picture, which the next
    // mark leaves as drawn rather than putting back the old row's saved picture.
    form.PageScrol->setValue(20);
    EXPECT_EQ(picture(1), "BOB");
    mark(2);
    EXPECT_EQ(picture(1), "BOB");
    EXPECT_EQ(picture(2), "BLANK+SELECTED");
}

} // namespace
} // namespace pagetest
