// The print pictures and the page canvas: what a printed page looks like when rendered, against
// the pictures ANDed onto the texts as a raster device would, and screenshots of printed pages.
#include "tests/render/printtest.h"
#include "tests/support/pageshots.h"

#include "platform/vb/err.h"
#include "render/printpictures.h"

#include <QImage>
#include <QPainter>

namespace printtest {
namespace {

using testsupport::putCell;
using testsupport::putComment;

// ---------------------------------------------------------------------------------------------
// The pictures

// Pixels of a 24-bit picture by what they are: its ground, dark strokes, blue strokes.
struct Pixels {
    int ground = 0;
    int dark = 0;
    int blue = 0;
};

Pixels pixelsOf(const QImage& image, const QColor& ground)
{
    Pixels p;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            p.ground += c == ground;
            p.dark += c.value() < 60;
            p.blue += c.blue() > 200 && c.red() < 60 && c.green() < 60;
        }
    }
    return p;
}

TEST(PrintPictures, TheListHolds27PicturesByTheirUse)
{
    const render::PrintPictureList list;
    const QColor grey(221, 221, 222);
    ASSERT_EQ(list.Count(), 27);
    for (int i = 1; i <= 27; ++i) {
        const QImage stored = list.stored(i);
        ASSERT_EQ(stored.size(), QSize(32, 32)) << i;
        const bool untyped = i == 13 || i == 14 || i == 16;
        const bool white = i == 1 || i == 15 || i == 18 || i == 19 || i >= 24;
        const QColor ground = untyped ? grey : QColor(Qt::white);
        EXPECT_EQ(list.ground(i), ground) << i;
        const Pixels p = pixelsOf(stored, ground);
        if (white) {
            EXPECT_EQ(p.ground, 32 * 32) << i;
            continue;
        }
        EXPECT_GT(p.ground, 32 * 32 / 2) << i; // the cell's ground shows around the element
        if (i == 12) {
            EXPECT_GT(p.blue, 40) << "two blue lines";
            EXPECT_EQ(p.dark, 0);
        } else {
            EXPECT_GT(p.dark, 20) << i;
            EXPECT_EQ(p.blue, 0) << i;
        }
        // What is drawn over the texts lets everything but the strokes show.
        const QImage& strokes = list.Item(i).image;
        EXPECT_EQ(qAlpha(strokes.pixel(0, 0)), 0) << i;
    }
    // The untyped elements are their typed ones on grey.
    for (auto [typed, untyped] : {std::pair{3, 13}, std::pair{4, 14}, std::pair{6, 16}}) {
        EXPECT_EQ(list.Item(typed).image, list.Item(untyped).image) << untyped;
        EXPECT_NE(list.stored(typed), list.stored(untyped)) << untyped;
    }
    for (int bad : {0, 28}) {
        try {
            list.Item(bad);
            ADD_FAILURE() << bad;
        } catch (const vb::Error& e) {
            EXPECT_EQ(e.number(), 35600);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// The page as rendered

constexpr int kDpi = 144; // 10 twips a pixel: every cell and anchor falls on whole pixels

QFont cellFont()
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSize(9);
    return font;
}

// The same page as a raster device prints it: the texts first, then every picture as stored,
// ANDed onto them.
QImage andReference(FormStampa& form, const RecordingCanvas& recorded)
{
    render::PageCanvas texts(form.ImageList);
    texts.setPageSize(form.Picture1.pageWidth(), form.Picture1.pageHeight());
    texts.setFont(form.Picture1.font());
    for (const auto& e : recorded.events) {
        if (e.kind == RecordingCanvas::Event::Text) {
            texts.setForeColor(e.color);
            texts.printText(e.at, e.text);
        }
    }
    QImage image = texts.toImage(kDpi);
    QPainter p(&image);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.scale(kDpi / 1440.0, kDpi / 1440.0);
    p.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
    for (const auto& e : recorded.events)
        if (e.kind == RecordingCanvas::Event::Picture)
            p.drawImage(QRect(e.at, QSize(kCell, kCell)), form.ImageList.stored(e.picture));
    return image;
}

int channelDistance(QRgb a, QRgb b)
{
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

// Pixels of a rectangle that show a text colour: strong red or blue over little green.
int textPixels(const QImage& image, const QRect& rect)
{
    int n = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const QRgb c = image.pixel(x, y);
            n += qGreen(c) < 90 && std::max(qRed(c), qBlue(c)) > 150;
        }
    }
    return n;
}

TEST_F(PrintPage, TextsRunningOverUntypedElementsLookAsIfThePicturesWereAndedOntoThem)
{
    // A bookmark over the whole row, contact texts running on over their neighbours.
    putComment(0, 0, "Interlock of the filling valves, checked before every start");
    for (int c : {2, 5, 8})
        putComment(1, c, "Untyped contact");
    putCell(1, 0, "VCC");
    for (int c = 1; c < 17; ++c)
        putCell(1, c, c % 3 == 0 ? "NC" : "NA");
    putCell(1, 17, "BOB");
    putComment(1, 17, "Output not chosen");
    for (int c = 1; c < 17; ++c)
        putComment(1, c, QStringLiteral("Sensor %1 of the line").arg(c));

    FormStampa& stampa = form();
    stampa.Picture1.setPageSize(cellX(18) + 200, rowY(2) + 600);
    stampa.Picture1.setFont(cellFont());
    canvas.measuring = &stampa.Picture1;
    stampa.WritePage(0, 2);
    const QImage reference = andReference(stampa, canvas);
    stampa.drawOnForTests(nullptr);
    stampa.WritePage(0, 2);
    const QImage page = stampa.Picture1.toImage(kDpi);
    ASSERT_EQ(page.size(), reference.size());

    int far = 0;
    double total = 0;
    for (int y = 0; y < page.height(); ++y) {
        for (int x = 0; x < page.width(); ++x) {
            const int d = channelDistance(page.pixel(x, y), reference.pixel(x, y));
            total += d;
            far += d > 64;
        }
    }
    // The AND darkens a text over a grey cell a little (blue 255 becomes 222); nothing differs more.
    EXPECT_LT(total / (page.width() * page.height()), 2.0);
    EXPECT_EQ(far, 0);

    // Inside the grey cells the texts stay visible, as the AND keeps them.
    int inGrey = 0;
    for (int c = 1; c < 17; ++c) {
        const QRect cell(cellX(c) / 10, rowY(1) / 10, kCell / 10, kCell / 10);
        inGrey += textPixels(page, cell);
        EXPECT_EQ(page.pixelColor(cell.topLeft() + QPoint(2, kCell / 10 - 3)), QColor(221, 221, 222)) << c;
    }
    EXPECT_GT(inGrey, 16 * 20);
    EXPECT_GT(textPixels(page, QRect(cellX(1) / 10, rowY(0) / 10, 8 * kCell / 10, kCell / 10)), 100); // the bookmark

    EXPECT_TRUE(testsupport::saveScreenshot(page, "print-and-page.png"));
    EXPECT_TRUE(testsupport::saveScreenshot(reference, "print-and-reference.png"));
}

// The label measures a text as the canvas draws it: a coil text in column 17 ends 400 twips
// into its cell on the rendered page, in any font size.
TEST_F(PrintPage, ACoilTextInColumn17EndsInsideItsCellOnThePage)
{
    putCell(0, 17, "BOB:Q12");
    putComment(0, 17, "Main pump of the filling line");
    FormStampa& stampa = form();
    stampa.drawOnForTests(nullptr);
    for (int points : {8, 12}) {
        QFont font = cellFont();
        font.setPointSize(points);
        stampa.Picture1.setPageSize(cellX(18) + 200, rowY(1) + 600);
        stampa.Picture1.setFont(font);
        stampa.WritePage(0, 1);
        const QImage page = stampa.Picture1.toImage(kDpi);
        int right = -1;
        int left = page.width();
        for (int y = rowY(0) / 10; y < rowY(0) / 10 + kCell / 20; ++y) {
            for (int x = 0; x < page.width(); ++x) {
                const QRgb c = page.pixel(x, y);
                if (qBlue(c) > 150 && qRed(c) < 120) {
                    right = std::max(right, x);
                    left = std::min(left, x);
                }
            }
        }
        // The ink ends where the text's advance does, less the last letter's side bearing.
        const int end = (cellX(17) + 400) / 10;
        EXPECT_LE(right, end) << points;
        EXPECT_GE(right, end - 4) << points;
        EXPECT_LT(left, cellX(14) / 10) << points; // a long text, run on to the left
    }
}

// ---------------------------------------------------------------------------------------------
// Printed pages to look at

struct Shot {
    const char* file;
    bool symbolic;
    bool black;
};

void PrintTo(const Shot& s, std::ostream* os)
{
    *os << s.file;
}

class PrintedPages : public PrintPage, public ::testing::WithParamInterface<Shot> {};

int near(const QImage& image, const QRect& rect, const QColor& color, int tolerance = 60)
{
    return testsupport::pixelsNear(image, rect, color, tolerance);
}

TEST_P(PrintedPages, ShowALadderPage)
{
    const Shot& shot = GetParam();
    testsupport::drawPumpStation();
    render::printSettings().PrintBlackText = shot.black;
    FormStampa& stampa = form();
    stampa.drawOnForTests(nullptr);
    stampa.Picture1.setPageSize(12240, 15840 - 400); // a Letter page
    stampa.Picture1.setFont(cellFont());
    if (shot.symbolic)
        stampa.WritePageVar(0, 16);
    else
        stampa.WritePage(0, 16);
    const QImage page = stampa.Picture1.toImage(kDpi);
    ASSERT_TRUE(testsupport::saveScreenshot(page, shot.file));

    // Cell (row, column) of the page in pixels, 10 twips each; the upper half holds the texts.
    auto cell = [](int row, int col, int wide = 1) { return QRect(cellX(col) / 10, rowY(row) / 10, wide * kCell / 10, kCell / 10); };
    auto upper = [&](int row, int col, int wide) { return cell(row, col, wide).adjusted(0, 0, 0, -kCell / 20); };
    const QColor grey(221, 221, 222);
    // Pictures keep their colours: strokes, the separators' blue lines, the grey cells.
    for (QPoint at : {QPoint(0, 2), QPoint(1, 2), QPoint(2, 2), QPoint(17, 2), QPoint(2, 14), QPoint(3, 6)})
        EXPECT_GT(near(page, cell(at.y(), at.x()), Qt::black), 20) << at.x() << "," << at.y();
    for (int row : {0, 11})
        EXPECT_GT(near(page, cell(row, 4, 10), Qt::blue), 10 * 60) << row;
    EXPECT_GT(near(page, cell(10, 1), grey, 8), 48 * 48 / 2);
    EXPECT_GT(near(page, cell(10, 17), grey, 8), 48 * 48 / 2);
    EXPECT_GT(near(page, cell(4, 5), Qt::white, 8), 48 * 48 - 4); // an empty cell

    // Texts in the print colours, or all black.
    const int bookmark = near(page, cell(1, 0, 8), Qt::magenta, 120);
    const int comment = near(page, upper(9, 5, 6), Qt::red, 120);
    const int element = near(page, upper(2, 0, 4), Qt::blue, 120);
    const int title = near(page, upper(0, 0, 6), Qt::blue, 120);
    if (shot.black) {
        EXPECT_EQ(bookmark + comment + element + title, 0);
        EXPECT_GT(near(page, cell(1, 0, 8), Qt::black, 120), 100);
        EXPECT_GT(near(page, upper(9, 5, 6), Qt::black, 120), 60);
        EXPECT_GT(near(page, upper(0, 0, 6), Qt::black, 120), 60);
    } else {
        EXPECT_GT(bookmark, 100);
        EXPECT_GT(comment, 60);
        EXPECT_GT(element, 20);
        EXPECT_GT(title, 60);
    }
}

INSTANTIATE_TEST_SUITE_P(Pages, PrintedPages,
                         ::testing::Values(Shot{"print-code-colour.png", false, false}, Shot{"print-code-black.png", false, true},
                                           Shot{"print-symbolic-colour.png", true, false},
                                           Shot{"print-symbolic-black.png", true, true}),
                         [](const auto& info) { return testsupport::caseNameOfFile(info.param.file); });

} // namespace
} // namespace printtest
