// The project tree is rebuilt after nearly every command: SetTreeView on a sheet of 10,000 rows
// with 1,000 area and bookmark rows, against a bare scan of column 0 of the same sheet timed in
// turn with it, so the ratio shows what building the nodes costs whatever the machine.
#include "bench/benchmain.h"
#include "bench/inturn.h"
#include "core/c_file.h"
#include "core/model_selection.h"
#include "core/project_ui.h"
#include "core/sheet.h"
#include "core/state.h"
#include "mainwin/formtreeview.h"
#include "platform/shell/paths.h"
#include "platform/vb/programstate.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int kRows = 10000;
constexpr int kMarkedEvery = 10; // every tenth row an area or a bookmark

// The sheet grows through the windows' interface; nothing here shows it.
class BenchUi : public core::ProjectUi {
public:
    void sheetRowsAdded(int) override {}
};

QTemporaryDir* g_folder = nullptr;
BenchUi g_ui;

void fillSheet()
{
    core::InizializzaMemoriaCelle();
    Variabili_A::GrowSheet(int16_t(kRows - core::StartSheetRows));
    core::InizializzaFoglioVariabili();
    core::Sheet& s = core::sheet();
    for (int r = 0; r < kRows; ++r) {
        if (r % kMarkedEvery != 0) {
            s.IndiceBitMapCella_RC(r, 0) = core::VCC;
            continue;
        }
        const bool area = (r / kMarkedEvery) % 2 == 0;
        s.IndiceBitMapCella_RC(r, 0) = area ? core::SEPA : core::BLANK;
        s.TestoDescrizioneCella_RC(r, 0) = area ? QStringLiteral("Sub %1 filling station").arg(r) : QStringLiteral("  valve %1").arg(r);
    }
}

void setUp()
{
    g_folder = benchsupport::makeProgramFolder(QStringLiteral(LADRIX_DIST_DIR), {QStringLiteral("var.mdb")});

    vb::resetProgramState();
    core::app().AppPath = g_folder->path();
    core::app().CellSize = 480;
    core::setProjectUi(&g_ui);
    C_File::SelectPlcModel();
    fillSheet();
    FormTreeView& tree = FormTreeView::Load();
    tree.resize(400, 600);
    tree.show();
}

// The cells the rebuild looks at, read and trimmed, with no tree: the reference.
int scanColumn0()
{
    const core::Sheet& s = core::sheet();
    int marked = 0;
    for (int r = 0; r < s.SheetRows; ++r) {
        const int16_t kind = s.IndiceBitMapCella_RC(r, 0);
        if ((kind == core::BLANK || kind == core::SEPA) && !s.TestoDescrizioneCella_RC(r, 0).str().trimmed().isEmpty())
            ++marked;
    }
    return marked;
}

// Each rebuild of the tree against the bare scan, timed in turn (vs_scan).
void BM_SetTreeView(benchmark::State& state)
{
    FormTreeView& tree = *FormTreeView::instance();
    benchsupport::InTurn times;
    for (auto _ : state)
        times.time([&] { tree.SetTreeView(); }, [] { benchmark::DoNotOptimize(scanColumn0()); });
    state.SetItemsProcessed(int64_t(state.iterations()) * kRows);
    state.counters["nodes"] = double(kRows / kMarkedEvery);
    times.report(state, "vs_scan");
}

// The reference alone.
void BM_ScanColumn0(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(scanColumn0());
    state.SetItemsProcessed(int64_t(state.iterations()) * kRows);
}

BENCHMARK(BM_ScanColumn0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SetTreeView)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return benchsupport::benchmarkMain<QApplication>(argc, argv, setUp, [] {
        vb::resetProgramState();
        C_File::CloseVarDatabase();
        delete g_folder;
    });
}
