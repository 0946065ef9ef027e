// Redrawing the ladder page the user looks at: a full page (the page writer and the painting of
// the grid into an image), scrolling a 10,000-row sheet page by page, and Page Down as the user
// presses it on the sheet window's scroll bar, each page against a bare fill of the same image
// timed right after it. The ratio (vs_fill) is the figure, whatever the machine.
#include "bench/benchmain.h"
#include "bench/pagebench.h"
#include "core/sheet.h"
#include "core/state.h"
#include "core/texts.h"
#include "editor/formsheet.h"
#include "editor/main_link.h"
#include "editor/sheet_monitor.h"
#include "platform/dao/dao.h"
#include "platform/vb/err.h"
#include "platform/vb/programstate.h"
#include "render/page_ui.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QKeyEvent>
#include <QScrollBar>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

constexpr int kRows = 10000;

class BenchMonitor : public editor::SheetMonitor {
public:
    void pageScrolled(int32_t) override {}
};

class BenchMainLink : public editor::MainLink {
public:
    bool debugPressed() const override { return false; }
    void rebuildProjectTree() override {}
    bool variableWindowLoaded() const override { return false; }
};

benchsupport::QuietPageUi g_status;
BenchMonitor g_monitor;
BenchMainLink g_mainLink;
std::unique_ptr<dao::Database> g_db;

void setUp()
{
    g_db = benchsupport::freshProgramWithInstalledTexts(QStringLiteral(LADRIX_DIST_DIR));
    core::app().CellSize = 480;
    render::setPageUi(&g_status);
    editor::setSheetMonitor(&g_monitor);
    editor::setMainLink(&g_mainLink);
    benchsupport::fillLadderSheet(kRows);
    // The scroll bar takes the focus at each selection, as in the running program.
    core::app().MainWindowLoaded = true;
    FormSheet::Load();
}

QImage pageImage()
{
    return QImage(FormSheet::instance()->Grid->size(), QImage::Format_ARGB32_Premultiplied);
}

// The reference alone: the same image filled with the background.
void BM_FillPageImage(benchmark::State& state)
{
    QImage image = pageImage();
    for (auto _ : state) {
        image.fill(Qt::white);
        benchmark::DoNotOptimize(image.bits());
    }
}

// The same page written and painted again, each time against a fill.
void BM_RedrawPage(benchmark::State& state)
{
    FormSheet& form = *FormSheet::instance();
    QImage image = pageImage();
    benchsupport::PagesAndFills times(image);
    form.PageScrol->setValue(100);
    for (auto _ : state)
        times.time([&] {
            form.WritePage();
            form.Grid->render(&image);
        });
    times.report(state);
}

// From the first row to the last, one page at a time, each page written and painted.
void BM_ScrollSheetByPages(benchmark::State& state)
{
    FormSheet& form = *FormSheet::instance();
    QImage image = pageImage();
    benchsupport::PagesAndFills times(image);
    benchsupport::scrollByPages(state, *form.PageScrol, core::sheetView().VisibleRows, times,
                                [&] { form.Grid->render(&image); });
    times.report(state);
}

// Page Down on the focused scroll bar, through the window's own path: the key seen by the
// window first, the scroll handler with the cursor and its mark, the page writer, and the grid
// painted. At the sheet's end the page starts again from the top.
void BM_PageDownThroughTheWindow(benchmark::State& state)
{
    FormSheet& form = *FormSheet::instance();
    QImage image = pageImage();
    benchsupport::PagesAndFills times(image);
    form.PageScrol->setValue(0);
    form.SelezionaCasella_Click(3 * 18 + 5);
    for (auto _ : state) {
        if (form.PageScrol->value() == form.PageScrol->maximum())
            form.PageScrol->setValue(0);
        times.time([&] {
            QKeyEvent pageDown(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
            QApplication::sendEvent(form.PageScrol, &pageDown);
            form.Grid->render(&image);
        });
    }
    state.SetItemsProcessed(times.pages());
    times.report(state);
}

BENCHMARK(BM_FillPageImage)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RedrawPage)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScrollSheetByPages)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageDownThroughTheWindow)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    argv = benchsupport::withDefaultMinTime(argc, argv, "2");
    return benchsupport::benchmarkMain<QApplication>(argc, argv, setUp, [] {
        vb::resetProgramState();
        g_db.reset();
    });
}
