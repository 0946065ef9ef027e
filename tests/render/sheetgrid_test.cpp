// The painted grid: what it paints for the images and labels a writer set.
#include "render/sheetgrid.h"
#include "tests/support/programtest.h"
#include "tests/support/vberror.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <functional>

namespace {

using render::SheetGrid;

// A solid 32 by 32 picture, the size of one cell at 15 twips per pixel.
QImage filled(const QColor& color)
{
    QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return image;
}

class Grid : public testsupport::ProgramTest {
protected:
    // A grid of 18 by 4 cells of 32 pixels, with only cells 18 and 19 placed and shown. At 480
    // twips a cell, cell 18 starts at (0, 480) twips, which is pixel (0, 32); cell 19 starts at
    // pixel (32, 32).
    Grid()
    {
        grid.resize(18 * 32, 4 * 32);
        grid.setBackColor(Qt::white);
        // Two cells of page row 1: 18 and 19.
        for (int k : {18, 19}) {
            render::GridImage& image = grid.Casella(k);
            image.setLeft((k % 18) * 480);
            image.setTop((k / 18) * 480);
            image.setSide(480);
            image.setVisible(true);
        }
    }
    // Paints the whole grid into a fresh image of its own size, so each call shows the grid's
    // current state.
    QImage painted()
    {
        QImage image(grid.size(), QImage::Format_ARGB32_Premultiplied);
        grid.render(&image);
        return image;
    }
    SheetGrid grid;
};

TEST_F(Grid, PaintsShownPicturesAtTheirPlaceAndTheFrameOfBorderStyle1)
{
    grid.Casella(18).setPicture({filled(Qt::red), "RED"});
    grid.Casella(19).setPicture({filled(Qt::blue), "BLUE"});
    grid.Casella(19).setBorderStyle(1);
    QImage image = painted();
    // Pixel (16, 48) lies inside cell 18 (x 0 to 31, y 32 to 63), and pixel (48, 48) inside cell
    // 19.
    EXPECT_EQ(image.pixelColor(16, 48), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(48, 48), QColor(Qt::blue));
    // Border style 1 draws a black frame on cell 19's own edges, x 32 and x 63. Pixel 31 stays red
    // because the frame does not reach into cell 18.
    EXPECT_EQ(image.pixelColor(32, 48), QColor(Qt::black)); // the frame's left edge
    EXPECT_EQ(image.pixelColor(63, 40), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(31, 48), QColor(Qt::red));   // the neighbour has none
    EXPECT_EQ(image.pixelColor(16, 16), QColor(Qt::white)); // no image there

    // A hidden image paints nothing, so its place shows the grid's white back colour.
    grid.Casella(18).setVisible(false);
    EXPECT_EQ(painted().pixelColor(16, 48), QColor(Qt::white));
}

TEST_F(Grid, LabelsRunOnOverThePicturesInTheirColour)
{
    grid.Casella(18).setPicture({filled(Qt::white), "W"});
    grid.Casella(19).setPicture({filled(Qt::white), "W"});
    render::GridLabel& label = grid.CasellaText(18);
    QFont font = label.font();
    font.setPixelSize(20);
    label.setFont(font);
    label.setCaption(QStringLiteral("WWWWWWWWWW"));
    // The grid's colours keep red in the low byte, so 0x0000FF paints pure red.
    label.setForeColor(0x0000FF); // red, red in the low byte
    label.setLeft(0);
    label.setTop(480);
    label.setVisible(true);
    // Ten W's at 20 pixels are wider than 480 twips, one cell, so the caption reaches into cell
    // 19.
    ASSERT_GT(label.width(), 480); // it runs on over cell 19

    const QImage image = painted();
    // Counts strongly red pixels in columns x0 to x1 of row band 32 to 63. The pictures under the
    // caption are white, so only the caption's strokes can be counted.
    auto redIn = [&](int x0, int x1) {
        int n = 0;
        for (int x = x0; x < x1; ++x)
            for (int y = 32; y < 64; ++y)
                n += image.pixelColor(x, y).red() > 200 && image.pixelColor(x, y).green() < 80;
        return n;
    };
    EXPECT_GT(redIn(0, 32), 10);
    EXPECT_GT(redIn(32, 64), 10);

    label.setVisible(false);
    EXPECT_EQ(painted().pixelColor(0, 32), QColor(Qt::white));
}

TEST_F(Grid, LabelsMeasureTheirCaptionWithTheirFontAndShowAmpersands)
{
    render::GridLabel& label = grid.CasellaText(5);
    label.setCaption(QStringLiteral("A&B"));
    const QFontMetrics metrics(label.font());
    // A label's width is its caption's advance in its own font times 15 twips per pixel. The
    // ampersand is measured as a character, so "A&B" comes out wider than "AB".
    EXPECT_EQ(label.width(), metrics.horizontalAdvance(QStringLiteral("A&B")) * 15);
    EXPECT_GT(label.width(), QFontMetrics(label.font()).horizontalAdvance(QStringLiteral("AB")) * 15);
    QFont bigger = label.font();
    bigger.setPointSize(bigger.pointSize() * 2);
    const int32_t before = label.width();
    label.setFont(bigger);
    // Setting a new font measures the caption again.
    EXPECT_GT(label.width(), before);
    // Twips follow the screen's pixel size.
    grid.setTwipsPerPixel(12);
    EXPECT_EQ(label.width(), QFontMetrics(bigger).horizontalAdvance(QStringLiteral("A&B")) * 12);
}

// A label is painted as its caption drawn plainly on its baseline, pixel for pixel, also after
// its caption or font changed since the last paint.
TEST_F(Grid, LabelsPaintTheirCurrentCaptionAsPlainTextDrawingDoes)
{
    struct Case {
        const char* name;
        QString caption;
        int pixelSize; // 0: the label's own font
    };
    const Case cases[] = {
        {"code and number", QStringLiteral("I12"), 0},
        {"ampersand", QStringLiteral("A&B"), 0},
        {"accents", QStringLiteral("Übergabe à Öl"), 0},
        {"another caption, bigger", QStringLiteral("(Main) Section 7 of the conveyor line"), 17},
        {"a line separator", QStringLiteral("up") + QChar(QChar::LineSeparator) + QStringLiteral("down"), 0},
        {"a tab", QStringLiteral("a\tb"), 0},
    };
    render::GridLabel& label = grid.CasellaText(20);
    const QFont original = label.font();
    // 37 * 15 and 21 * 15 twips put the label at pixel (37, 21), the place the expected drawing
    // uses.
    label.setLeft(37 * 15);
    label.setTop(21 * 15);
    label.setForeColor(0x804020);
    label.setVisible(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFont font = original;
        // A pixel size of 0 keeps the original font, so only the "bigger" case changes it.
        if (c.pixelSize > 0)
            font.setPixelSize(c.pixelSize);
        label.setFont(font);
        label.setCaption(c.caption);
        const QImage image = painted();

        QImage expected(grid.size(), QImage::Format_ARGB32_Premultiplied);
        expected.fill(Qt::white);
        {
            QPainter p(&expected);
            p.setFont(font);
            p.setPen(render::colorOf(0x804020));
            // drawText takes a baseline, so the label's top at y 21 becomes 21 plus the font's
            // ascent.
            p.drawText(37, 21 + QFontMetrics(font).ascent(), c.caption);
        }
        // The whole grid is compared, so any stray or leftover pixel outside the caption fails the
        // case too.
        EXPECT_EQ(image, expected);
    }
}

// Captions are measured once per font and reused: labels that show a caption of the same length
// as one measured before, the same caption in another font, or a caption again after its font
// changed back, still size themselves to their own caption and font and paint as plain drawing
// does.
TEST_F(Grid, LabelsSizeAndPaintTheirOwnCaptionWhateverWasMeasuredBefore)
{
    struct Step {
        const char* name;
        int label;
        QString caption;
        int pixelSize;
    };
    const Step steps[] = {
        {"narrow letters", 0, QStringLiteral("iiii"), 14},
        {"wide letters, as many", 1, QStringLiteral("WWWW"), 14},
        {"the narrow label takes the wide caption", 0, QStringLiteral("WWWW"), 14},
        {"the same caption in a bigger font", 1, QStringLiteral("WWWW"), 20},
        {"another caption of the same length", 2, QStringLiteral("I12 'pump'"), 14},
        {"and another", 2, QStringLiteral("Q12 'fan!'"), 14},
        {"the bigger font back to the smaller", 1, QStringLiteral("WWWW"), 14},
        {"the first caption again", 0, QStringLiteral("iiii"), 14},
    };
    const QFont original = grid.CasellaText(0).font();
    // Three labels, one above the other at x 10 and y 4, 40 and 76 pixels, all in the same colour.
    for (int k = 0; k < 3; ++k) {
        render::GridLabel& label = grid.CasellaText(k);
        label.setLeft(10 * 15);
        label.setTop((4 + 36 * k) * 15);
        label.setForeColor(0x103070);
        label.setVisible(true);
    }
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        render::GridLabel& label = grid.CasellaText(step.label);
        QFont font = original;
        font.setPixelSize(step.pixelSize);
        label.setFont(font);
        label.setCaption(step.caption);

        QImage expected(grid.size(), QImage::Format_ARGB32_Premultiplied);
        expected.fill(Qt::white);
        QPainter p(&expected);
        p.setPen(render::colorOf(0x103070));
        // Every step checks all three labels, not only the one it changed, so a measurement reused
        // for the wrong caption or font shows up in any of them.
        for (int k = 0; k < 3; ++k) {
            const render::GridLabel& shown = grid.CasellaText(k);
            EXPECT_EQ(shown.width(), QFontMetrics(shown.font()).horizontalAdvance(shown.caption()) * 15) << k;
            p.setFont(shown.font());
            p.drawText(10, 4 + 36 * k + QFontMetrics(shown.font()).ascent(), shown.caption());
        }
        // The painter is ended before the comparison, so the expected image holds all three
        // captions.
        p.end();
        EXPECT_EQ(painted(), expected);
    }
}

// Stripes of two colours, so that what a label blends with differs from pixel to pixel.
QImage striped(const QColor& a, const QColor& b, bool withHole = false)
{
    QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            image.setPixelColor(x, y, (x + y) % 3 ? a : b);
    // The transparent pixel at (10, 10) lets what lies beneath show through.
    if (withHole)
        image.setPixelColor(10, 10, Qt::transparent);
    return image;
}

// Pictures and a caption over them paint as drawing them plainly does, pixel for pixel: a page
// painted again, over other pictures, moved, recoloured, and painted only in part.
TEST_F(Grid, APagePaintedAgainShowsWhatPlainDrawingShows)
{
    render::GridLabel& label = grid.CasellaText(18);
    label.setLeft(5 * 15);
    // The caption starts at pixel (5, 40), over cells 18 and 19.
    label.setTop(480 + 8 * 15);
    label.setForeColor(0x204080);
    label.setCaption(QStringLiteral("I12  'pump on'"));
    label.setVisible(true);
    struct Step {
        const char* name;
        std::function<void()> change;
        QRect exposed; // empty: the whole grid
    };
    const QImage sand = striped(QColor(250, 240, 200), QColor(90, 60, 20));
    const QImage sea = striped(QColor(20, 40, 90), QColor(200, 220, 255));
    const QImage holed = striped(QColor(20, 40, 90), QColor(200, 220, 255), true);
    const Step steps[] = {
        {"first paint", [&] { grid.Casella(18).setPicture({sand, "SAND"}); grid.Casella(19).setPicture({sea, "SEA"}); }, {}},
        {"the same page again", [] {}, {}},
        {"another picture below", [&] { grid.Casella(18).setPicture({sea, "SEA"}); }, {}},
        {"the first picture back", [&] { grid.Casella(18).setPicture({sand, "SAND"}); }, {}},
        {"a picture of the same name showing other pixels", [&] { grid.Casella(18).setPicture({sea, "SAND"}); }, {}},
        {"a picture with a transparent pixel", [&] { grid.Casella(19).setPicture({holed, "HOLED"}); }, {}},
        {"the caption a pixel to the right", [&] { label.setLeft(label.left() + 15); }, {}},
        {"another colour", [&] { label.setForeColor(0x0000FF); }, {}},
        {"a bigger font", [&] { QFont f = label.font(); f.setPixelSize(19); label.setFont(f); }, {}},
        {"a band round the caption exposed", [] {}, QRect(0, 16, 576, 64)},
        {"the left half exposed after a change", [&] { grid.Casella(19).setPicture({sand, "SAND"}); }, QRect(0, 0, 40, 128)},
        {"the right half exposed", [] {}, QRect(40, 0, 536, 128)},
        {"the whole page again", [] {}, {}},
    };
    QImage image(grid.size(), QImage::Format_ARGB32_Premultiplied);
    // The image is kept from step to step and filled gray first, so any pixel a step should paint
    // but does not fails the comparison.
    image.fill(Qt::gray);
    QImage expected = image;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        // An empty rect in a step stands for the whole grid.
        const QRect exposed = step.exposed.isEmpty() ? grid.rect() : step.exposed;
        // The target offset equals the exposed rect's top left, so each grid pixel lands on the
        // same image pixel. Only the exposed region is painted; the rest keeps what earlier steps
        // left.
        grid.render(&image, exposed.topLeft(), QRegion(exposed));
        {
            QPainter p(&expected);
            // The expected image is redrawn only inside the exposed rect. In "the left half
            // exposed after a change", cell 19 turns to sand only on x 32 to 39 until the next
            // step paints the right half.
            p.setClipRect(exposed);
            p.fillRect(grid.rect(), Qt::white);
            for (int k : {18, 19})
                p.drawImage(QPoint((k % 18) * 32, 32), grid.Casella(k).picture().image);
            p.setFont(label.font());
            p.setPen(render::colorOf(label.foreColor()));
            p.drawText(label.left() / 15, label.top() / 15 + QFontMetrics(label.font()).ascent(), label.caption());
        }
        // ASSERT stops at the first mismatch, because every later step builds on the image this
        // one left.
        ASSERT_EQ(image, expected);
    }
    // Painted into a bigger picture, away from its top left.
    QImage bigger(grid.width() + 7, grid.height() + 5, QImage::Format_ARGB32_Premultiplied);
    bigger.fill(Qt::gray);
    // The grid's pixels are offset by (7, 5) and must match the last expected image exactly.
    grid.render(&bigger, QPoint(7, 5));
    EXPECT_EQ(bigger.copy(QRect(QPoint(7, 5), grid.size())), expected);
}

TEST_F(Grid, TheDragImageIsPaintedOverTheCells)
{
    grid.Casella(18).setPicture({filled(Qt::red), "RED"});
    render::GridImage& drag = grid.Casella(render::DragImageIndex);
    drag.setPicture({filled(Qt::green), "GREEN"});
    // 240 and 480 twips with a side of 480 put the drag image at pixels x 16 to 47, y 32 to 63,
    // half over cell 18 and half over cell 19.
    drag.setLeft(240);
    drag.setTop(480);
    drag.setSide(480);
    drag.setVisible(true);
    const QImage image = painted();
    // Pixel (8, 48) is outside the drag image and stays red; pixel (24, 48) is under it and shows
    // green.
    EXPECT_EQ(image.pixelColor(8, 48), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(24, 48), QColor(Qt::green));
    // Hit tests find the page's cells, not the image being dragged.
    EXPECT_EQ(grid.indexAt(QPoint(24, 48)), 18);
    EXPECT_EQ(grid.indexAt(QPoint(40, 40)), 19);
    // Pixel (40, 8) lies in row 0, where no cell was placed, and gives -1.
    EXPECT_EQ(grid.indexAt(QPoint(40, 8)), -1);
}

TEST_F(Grid, IndicesOutsideThePageAndTheDragImageRaiseError340)
{
    // Each of these indices lies outside both the page's cells and the drag image, for a picture
    // cell and for a label alike.
    for (int index : {-1, 504, 999, 1001}) {
        EXPECT_EQ(testsupport::errorOf([&] { grid.Casella(index); }), 340) << index;
        EXPECT_EQ(testsupport::errorOf([&] { grid.CasellaText(index); }), 340) << index;
    }
}

} // namespace
