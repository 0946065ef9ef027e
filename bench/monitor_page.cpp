// The live page while monitoring: one page drawn by the monitor's writer (its pictures, marks,
// the watch items and the poll plan) and scrolling a 10,000-row sheet page by page while
// monitoring, each against the editor's redraw of the same page timed in turn with it. The ratio
// (vs_WritePage) is the figure, whatever the machine. No register is read.
#include "bench/benchmain.h"
#include "bench/inturn.h"
#include "bench/pagebench.h"
#include "compiler/b_compiler.h"
#include "core/sheet.h"
#include "core/state.h"
#include "core/texts.h"
#include "editor/formsheet.h"
#include "editor/main_link.h"
#include "editor/sheet_monitor.h"
#include "monitor/formdebug.h"
#include "monitor/monitor_ui.h"
#include "monitor/page_view.h"
#include "platform/dao/dao.h"
#include "platform/vb/programstate.h"
#include "render/elementpictures.h"
#include "render/page_ui.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QScrollBar>
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

namespace {

constexpr int kRows = 10000;

class BenchMainLink : public editor::MainLink {
public:
    bool debugPressed() const override { return debug; }
    void rebuildProjectTree() override {}
    bool variableWindowLoaded() const override { return false; }
    bool debug = false;
};

class BenchMonitorUi : public monitor::MonitorUi {
public:
    void releaseDebugButton() override {}
    int32_t mainAreaRow() const override { return 0; }
};

benchsupport::QuietPageUi g_status;
BenchMainLink g_mainLink;
BenchMonitorUi g_monitorUi;
std::unique_ptr<dao::Database> g_db;
std::unique_ptr<monitor::SheetGridView> g_page;

void setUp()
{
    const QString dist = QStringLiteral(LADRIX_DIST_DIR);
    g_db = benchsupport::freshProgramWithInstalledTexts(dist);
    core::settings().PlcType = QStringLiteral("KR480x1");
    core::settings().HighlightActiveLines = true;
    core::app().AppPath = dist;
    core::app().CellSize = 480;
    monitor::PollTimer::setFiresForTests(false);
    render::setPageUi(&g_status);
    editor::setSheetMonitor(&FormDebug::sheetListener());
    editor::setMainLink(&g_mainLink);
    monitor::setMonitorUi(&g_monitorUi);
    benchsupport::fillLadderSheet(kRows);
    B_Compiler::NumberNodes();
    FormSheet& sheet = FormSheet::Load();
    sheet.ImageListSheetWhite.Add(QStringLiteral("ACTIVE"), render::plainPicture(QColor(Qt::cyan)));
    g_page = std::make_unique<monitor::SheetGridView>(sheet);
    monitor::setPageSheet(g_page.get());
    monitor::setPageView(g_page.get());
    if (!FormDebug::Load().SetPLC())
        throw vb::Error(0, QStringLiteral("monitor_page"), QStringLiteral("no area map for the model"));
}

QImage pageImage()
{
    return QImage(FormSheet::instance()->Grid->size(), QImage::Format_ARGB32_Premultiplied);
}

// One page written and painted, by the monitor's writer when `live`, else by the editor's.
void drawPage(QImage& image, bool live)
{
    FormSheet& sheet = *FormSheet::instance();
    g_mainLink.debug = live;
    if (live)
        FormDebug::instance()->WritePageDebug();
    else
        sheet.WritePage();
    sheet.Grid->render(&image);
}

// The page at row 100 drawn again and again by the monitor, against the editor's redraw of the
// same page, timed in turn. Each timed page follows an untimed one of its own writer, so that
// both are timed as they repeat, not as they take over the other's page.
void BM_MonitorPage(benchmark::State& state)
{
    FormSheet& sheet = *FormSheet::instance();
    FormDebug& monitor = *FormDebug::instance();
    QImage image = pageImage();
    g_mainLink.debug = false;
    sheet.PageScrol->setValue(100);
    FormDebug::values().ValoreScroll = 100;
    benchsupport::InTurn times;
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        drawPage(image, true);
        auto from = Clock::now();
        drawPage(image, true);
        const double live = std::chrono::duration<double>(Clock::now() - from).count();
        drawPage(image, false);
        from = Clock::now();
        drawPage(image, false);
        times.add(live, std::chrono::duration<double>(Clock::now() - from).count());
        state.SetIterationTime(live);
    }
    times.report(state, "vs_WritePage");
    state.counters["items"] = double(monitor.NodeItems.size() + monitor.FlagNames.size() + monitor.IfItems.size());
    g_mainLink.debug = false;
}

// From the first row to the last, one page at a time through the scroll bar, each live page
// drawn, collected, planned and painted; each against the editor writing and painting the
// same page right after it.
void BM_ScrollWhileMonitoring(benchmark::State& state)
{
    FormSheet& sheet = *FormSheet::instance();
    QImage image = pageImage();
    const int page = core::sheetView().VisibleRows;
    QScrollBar& bar = *sheet.PageScrol;
    benchsupport::InTurn times;
    for (auto _ : state) {
        g_mainLink.debug = true;
        bar.setValue(0);
        for (int first = page; first <= bar.maximum(); first += page)
            times.time(
                [&] {
                    g_mainLink.debug = true;
                    bar.setValue(first);
                    sheet.Grid->render(&image);
                },
                [&] { drawPage(image, false); });
    }
    state.counters["pages"] = double(times.count()) / double(state.iterations());
    state.SetItemsProcessed(int64_t(times.count()));
    times.report(state, "vs_WritePage");
    g_mainLink.debug = false;
}

BENCHMARK(BM_MonitorPage)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScrollWhileMonitoring)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return benchsupport::benchmarkMain<QApplication>(argc, argv, setUp, [] {
        monitor::setPageSheet(nullptr);
        monitor::setPageView(nullptr);
        g_page.reset();
        vb::resetProgramState();
        g_db.reset();
    });
}
