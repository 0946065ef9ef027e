// One ladder page as the user sees it, in each view and on each background, saved as PNG files
// in build/tests/screenshots for a person to read.
#include "tests/render/pagetest.h"
#include "tests/support/pageshots.h"

#include <QImage>

namespace pagetest {
namespace {

using testsupport::drawPumpStation;
using testsupport::pixelsNear;

// Each case is one saved file: whether symbolic names are shown, the value given to the form's
// NtFs, and the sheet colours applied before drawing.
struct Shot {
    const char* file;
    bool symbols;
    bool nt;
    testsupport::SheetColours colours;
};

// Makes gtest name a case by its file, not by the bytes of the struct.
void PrintTo(const Shot& s, std::ostream* os)
{
    *os << s.file;
}

class Screenshots : public SheetPage, public ::testing::WithParamInterface<Shot> {};

TEST_P(Screenshots, ShowALadderPage)
{
    const Shot& shot = GetParam();
    // The colours are applied before the page is drawn and written, so the writer picks them up.
    shot.colours.apply();
    drawPumpStation();
    FormSheet& form = sheet();
    core::sheetView().ShowSymbolNames = shot.symbols;
    form.NtFs = shot.nt;
    form.WritePage();
    // Cell 2 * 18 + 1 is row 2, column 1 of the 18-column grid; its border style follows the
    // form's ChiaroScuro, and it is highlighted only when ChiaroScuro is off.
    form.Casella(2 * 18 + 1).setBorderStyle(form.ChiaroScuro ? 1 : 0);
    if (!form.ChiaroScuro)
        form.EvidenziaCasella(2 * 18 + 1);

    const QImage image = form.grab().toImage();
    ASSERT_TRUE(testsupport::saveScreenshot(image, shot.file));

    // What it drew: the elements in their cells, the labels in their colours.
    const QPoint grid = form.Grid->mapTo(&form, QPoint(0, 0));
    // Turns a grid row and column into the 32-pixel square it covers, `wide` cells across,
    // measured from where the grid sits in the grabbed form.
    auto cell = [&](int row, int col, int wide = 1) { return QRect(grid + QPoint(col * 32, row * 32), QSize(32 * wide, 32)); };
    // Strokes are checked in near white only when NtFs is on and ChiaroScuro is off, otherwise in
    // near black.
    const QColor stroke = shot.nt && !form.ChiaroScuro ? QColor(235, 235, 235) : QColor(20, 20, 20);
    // With NtFs off the empty ground is checked against white, whatever back colour the case
    // applied.
    const QColor ground = shot.nt ? render::colorOf(shot.colours.back) : QColor(Qt::white);
    // Each QPoint is (column, row): every listed cell must hold more than 20 pixels near the
    // stroke colour.
    for (QPoint at : {QPoint(0, 2), QPoint(1, 3), QPoint(2, 2), QPoint(9, 2), QPoint(17, 2), QPoint(2, 14)})
        EXPECT_GT(pixelsNear(image, cell(at.y(), at.x()), stroke), 20) << at.x() << "," << at.y();
    // Of the 1024 pixels of the empty cell at row 4, column 5, all but at most 8 must be near the
    // ground colour.
    EXPECT_GT(pixelsNear(image, cell(4, 5), ground), 32 * 32 - 8); // an empty cell
    // Each label is looked for across the cells it spans: 8 cells for rows 0 and 1, 6 for row 9
    // and 3 for row 2.
    EXPECT_GT(pixelsNear(image, cell(0, 0, 8), render::colorOf(shot.colours.areaTitle)), 30);
    EXPECT_GT(pixelsNear(image, cell(1, 0, 8), render::colorOf(shot.colours.bookmark)), 30);
    EXPECT_GT(pixelsNear(image, cell(9, 5, 6), render::colorOf(shot.colours.description)), 30);
    EXPECT_GT(pixelsNear(image, cell(2, 1, 3), render::colorOf(shot.colours.function)), 20);
}

// Gtest names each case after its file name, through caseNameOfFile.
INSTANTIATE_TEST_SUITE_P(Pages, Screenshots,
                         ::testing::Values(
                             Shot{"page-code-light.png", false, true, {kWhite, kFunction, kDescription, kBookmark, kAreaTitle}},
                             Shot{"page-code-dark.png", false, true, {0x3C2814, 0xFFFF80, 0x80E0FF, 0x80FF80, 0xFFFFFF}},
                             Shot{"page-symbolic-light.png", true, true, {kWhite, kFunction, kDescription, kBookmark, kAreaTitle}},
                             Shot{"page-win9x.png", false, false, {kWhite, kFunction, kDescription, kBookmark, kAreaTitle}}),
                         [](const auto& info) { return testsupport::caseNameOfFile(info.param.file); });

} // namespace
} // namespace pagetest
