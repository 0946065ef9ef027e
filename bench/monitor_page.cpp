// The live page while monitoring: one page drawn by the monitor's writer (its pictures, marks,
// the watch items and the poll plan) and scrolling a 10,000-row sheet page by page while
// monitoring, each against the editor's redraw of the same pages measured in the same run. The
// ratio (vs_WritePage) is the figure, whatever the machine. No register is read.
#include "bench/benchmain.h"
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

// The editor's redraw of the page at `first`, written and painted: the reference.
double secondsPerEditorPage(QImage& image, int32_t first)
{
    FormSheet& sheet = *FormSheet::instance();
    g_mainLink.debug = false;
    sheet.PageScrol->setValue(first);
    constexpr int kPages = 50;
    const auto from = std::chrono::steady_clock::now();
    for (int i = 0; i < kPages; ++i) {
        sheet.WritePage();
        sheet.Grid->render(&image);
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count() / kPages;
}

void BM_MonitorPage(benchmark::State& state)
{
    FormSheet& sheet = *FormSheet::instance();
    FormDebug& monitor = *FormDebug::instance();
    QImage image = pageImage();
    const double editor = secondsPerEditorPage(image, 100);
    g_mainLink.debug = true;
    FormDebug::values().ValoreScroll = 100;
    const auto from = std::chrono::steady_clock::now();
    for (auto _ : state) {
        monitor.WritePageDebug();
        sheet.Grid->render(&image);
    }
    const double each = std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count() / double(state.iterations());
    state.counters["vs_WritePage"] = each / editor;
    state.counters["items"] = double(monitor.NodeItems.size() + monitor.FlagNames.size() + monitor.IfItems.size());
    g_mainLink.debug = false;
}

// From the first row to the last, one page at a time through the scroll bar, each live page
// drawn, collected, planned and painted.
void BM_ScrollWhileMonitoring(benchmark::State& state)
{
    FormSheet& sheet = *FormSheet::instance();
    QImage image = pageImage();
    const double editor = secondsPerEditorPage(image, 100);
    const int page = core::sheetView().VisibleRows;
    g_mainLink.debug = true;
    const double perPage = benchsupport::secondsPerScrolledPage(state, *sheet.PageScrol, page, [&] { sheet.Grid->render(&image); });
    state.counters["vs_WritePage"] = perPage / editor;
    g_mainLink.debug = false;
}

BENCHMARK(BM_MonitorPage)->Unit(benchmark::kMicrosecond);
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
