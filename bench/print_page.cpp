// Printing a ladder page: the printer page writer drawing a full page onto the page canvas, and
// the canvas rendered into an image at 150 dots per inch, against a bare fill of the same image.
// The ratio (vs_fill) is the figure, whatever the machine.
#include "bench/benchmain.h"
#include "bench/pagebench.h"
#include "core/state.h"
#include "platform/vb/programstate.h"
#include "render/formstampa.h"
#include "render/printsettings.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>


namespace {

constexpr int kRows = 1000;
constexpr int kDpi = 150;
constexpr int32_t kPageWidth = 12240;        // Letter
constexpr int32_t kPageHeight = 15840 - 400; // less the printer's margin the job keeps

int16_t rowsPerPage()
{
    return int16_t((kPageHeight - 1200) / core::app().CellSize);
}

// The print window without its load, which would run a whole print job; it lives to the end of
// the process.
FormStampa& stampa()
{
    static FormStampa* const form = new FormStampa;
    return *form;
}

void setUp()
{
    vb::resetProgramState();
    core::app().CellSize = 480;
    benchsupport::fillLadderSheet(kRows);
    stampa().Picture1.setPageSize(kPageWidth, kPageHeight);
    stampa().Picture1.setFont(QFont(QStringLiteral("DejaVu Sans"), 8));
}

// The reference: the page image filled white.
void BM_FillPageImage(benchmark::State& state)
{
    QImage image = stampa().Picture1.blankImage(kDpi);
    for (auto _ : state) {
        image.fill(Qt::white);
        benchmark::DoNotOptimize(image.bits());
    }
}

// One ladder page of the code view (0) or the symbolic view (1): written onto the canvas and
// rendered into the image.
void BM_PrintLadderPage(benchmark::State& state)
{
    FormStampa& form = stampa();
    QImage image = form.Picture1.blankImage(kDpi);
    benchsupport::PagesAndFills times(image);
    const int16_t first = 101; // a page without a separator's title
    for (auto _ : state)
        times.time([&] {
            form.Picture1.Cls();
            if (state.range(0) == 0)
                form.WritePage(first, rowsPerPage());
            else
                form.WritePageVar(first, rowsPerPage());
            image.fill(Qt::white);
            QPainter p(&image);
            form.Picture1.paintOnto(p);
        });
    times.report(state);
    state.counters["rows"] = rowsPerPage();
}

BENCHMARK(BM_FillPageImage)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PrintLadderPage)->Arg(0)->Arg(1)->ArgName("symbolic")->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return benchsupport::benchmarkMain<QApplication>(argc, argv, setUp, [] { vb::resetProgramState(); });
}
