// Freshly drawn monitor pages as the user sees them before the first tick, in each view, on
// each background and on Windows 9x, saved as PNG files in build/tests/screenshots.
#include "tests/monitor/livepage.h"
#include "tests/support/pageshots.h"
#include "tests/support/scopedenv.h"

#include <QImage>
#include <optional>

namespace livepage {
namespace {

using testsupport::pixelsNear;

struct Shot {
    const char* file;
    bool symbols;
    bool nt;
    bool dark;
};

void PrintTo(const Shot& s, std::ostream* os)
{
    *os << s.file;
}

class MonitorShots : public LivePage, public ::testing::WithParamInterface<Shot> {};

TEST_P(MonitorShots, ShowAFreshLivePage)
{
    const Shot& shot = GetParam();
    std::optional<testsupport::ScopedEnv> win9x;
    if (!shot.nt)
        win9x.emplace("LADRIX_WIN9X", QStringLiteral("1"));
    const testsupport::SheetColours& colours = shot.dark ? kDark : kLight;
    colours.apply();
    core::settings().HighlightActiveLines = true;
    core::settings().KeepNcSymbol = true;
    testsupport::drawPumpStation();
    core::sheetView().ShowSymbolNames = shot.symbols;
    FormSheet& window = sheet();
    ASSERT_EQ(window.NtFs, shot.nt);
    // As the monitor's start leaves it: the page drawn by the writer of the family.
    drawFrom(0, shot.nt);

    const QImage picture = window.grab().toImage();
    ASSERT_TRUE(testsupport::saveScreenshot(picture, shot.file));

    const QPoint grid = window.Grid->mapTo(&window, QPoint(0, 0));
    auto cell = [&](int row, int col, int wide = 1) { return QRect(grid + QPoint(col * 32, row * 32), QSize(32 * wide, 32)); };
    // The NC contacts of rows 2 and 12 stand on cyan on NT, and carry their mark.
    const QColor markColour = shot.dark ? QColor(Qt::yellow) : QColor(Qt::blue);
    for (int row : {2, 12}) {
        const int col = row == 2 ? 3 : 1;
        EXPECT_EQ(pixelsNear(picture, cell(row, col), QColor(Qt::cyan), 30) > 100, shot.nt) << row;
        EXPECT_GT(pixelsNear(picture, cell(row, col), markColour, 30), 50) << row;
    }
    // No other cell carries a mark or cyan.
    EXPECT_EQ(pixelsNear(picture, cell(2, 1), markColour, 30), 0);
    EXPECT_EQ(pixelsNear(picture, cell(2, 1), QColor(Qt::cyan), 30), 0);
    // The titles, the bookmark and the labels in their colours.
    EXPECT_GT(pixelsNear(picture, cell(0, 0, 8), render::colorOf(colours.areaTitle)), 30);
    EXPECT_GT(pixelsNear(picture, cell(1, 0, 8), render::colorOf(colours.bookmark)), 30);
    EXPECT_GT(pixelsNear(picture, cell(2, 1, 3), render::colorOf(colours.function)), 20);
}

INSTANTIATE_TEST_SUITE_P(Pages, MonitorShots,
                         ::testing::Values(Shot{"monitor-code-light.png", false, true, false},
                                           Shot{"monitor-code-dark.png", false, true, true},
                                           Shot{"monitor-symbolic-light.png", true, true, false},
                                           Shot{"monitor-symbolic-dark.png", true, true, true},
                                           Shot{"monitor-win9x.png", false, false, false}),
                         [](const auto& info) { return testsupport::caseNameOfFile(info.param.file); });

} // namespace
} // namespace livepage
