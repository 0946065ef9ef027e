// The variable table's rebuild on a sheet of 10,000 rows with 20,000 cell operands (a marker
// per row, one of 64 outputs per row) and 4,000 parameter slots holding words, against a bare
// walk that reads the same cells' operand and slot texts, timed in turn, so the ratio shows what
// the table costs whatever the machine. Measured bare (the table and the symbolic texts) and as the user
// waits for it in the variable window (with the grid filled and ordered).
#include "bench/benchmain.h"
#include "bench/inturn.h"
#include "core/model_selection.h"
#include "core/project_ui.h"
#include "core/sheet.h"
#include "core/state.h"
#include "core/vartable.h"
#include "mainwin/formnomidescrizioni.h"
#include "platform/grid/flexgrid.h"
#include "platform/shell/paths.h"
#include "platform/vb/fixedstring.h"
#include "platform/vb/programstate.h"
#include "render/page_ui.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int kRows = 10000;
constexpr int kSlotEvery = 5; // every fifth row an instruction with two words and a bit

// No main window: what the sheet and the variable window ask of it is answered by nothing.
class BenchUi : public core::ProjectUi, public render::PageUi {
public:
    void sheetRowsAdded(int) override {}
    void rebuildProjectTree() override {}
    void redrawPage() override {}
    void releaseSymbolView() override {}
    int statusPanelCount() const override { return 3; }
    void setStatusPanelText(int, const QString&) override {}
};

QTemporaryDir* g_folder = nullptr;
BenchUi g_ui;
int g_operands = 0;
int g_slots = 0;

void fillSheet()
{
    core::InizializzaMemoriaCelle();
    Variabili_A::GrowSheet(int16_t(kRows - core::StartSheetRows));
    core::InizializzaFoglioVariabili();
    core::Sheet& s = core::sheet();
    const auto operand = [&](int r, int c, int16_t kind, const QString& code, int number) {
        s.IndiceBitMapCella_RC(r, c) = kind;
        s.TestoFunzioneLogicaEnumero_RC(r, c) = code;
        s.IndiceTipoFunzioneLogicaCella_RC(r, c) = 0;
        s.NumeroFunzioneLogicaCella_RC(r, c) = int16_t(number);
        ++g_operands;
    };
    for (int r = 0; r < kRows; ++r) {
        s.IndiceBitMapCella_RC(r, 0) = core::VCC;
        operand(r, 1, core::NA, QStringLiteral("M%1").arg(r + 1), r);
        operand(r, 17, core::BOB, QStringLiteral("Q%1").arg(r % 64 + 1), r % 64);
        if (r % kSlotEvery == 0) {
            s.IndiceBitMapCella_RC(r, 5) = core::IFF;
            const int16_t ids[3] = {1, 1, 102};
            const int16_t subRanges[3] = {1, 1, 3};
            const int32_t values[3] = {r % 2000, (r + 7) % 2000, 0};
            for (int k = 0; k < 3; ++k) {
                s.AuxALParametro_NRC0(k, r, 5) = ids[k];
                s.TipoParametro_NRC0(k, r, 5) = subRanges[k];
                s.ValoreParametro_NRC0(k, r, 5) = values[k];
            }
            g_slots += 2;
        }
    }
}

void setUp()
{
    g_folder = benchsupport::makeProgramFolder(QStringLiteral(LADRIX_DIST_DIR), {QStringLiteral("var.mdb")});

    vb::resetProgramState();
    core::app().AppPath = g_folder->path();
    core::app().CellSize = 480;
    core::settings().PlcType = QStringLiteral("KR470A");
    core::setProjectUi(&g_ui);
    render::setPageUi(&g_ui);
    C_File::SelectPlcModel();
    fillSheet();
    // Names on every tenth address, kept by the rebuilds.
    Modulo_SchedaVar::RebuildVarTable();
    auto& table = Modulo_SchedaVar::VarTable();
    for (size_t i = 1; i < table.size(); i += 10)
        table[i].Nome = QStringLiteral("name %1").arg(i);
}

// The reference: every cell's operand text and its four slots' texts, read and trimmed.
qsizetype bareWalk()
{
    const core::Sheet& s = core::sheet();
    qsizetype length = 0;
    for (int r = 0; r < s.SheetRows; ++r)
        for (int c = 0; c < core::SheetColumns; ++c) {
            length += vb::trimBlanks(s.TestoFunzioneLogicaEnumero_RC(r, c)).size();
            for (int k = 0; k < core::ParamSlots; ++k)
                length += vb::trimBlanks(s.TestoNomeParametro_NRC(k, r, c)).size();
        }
    return length;
}

void BM_BareWalk(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(bareWalk());
    state.SetItemsProcessed(int64_t(state.iterations()) * kRows);
}

// Each rebuild against the bare walk, timed in turn (vs_walk).
void BM_RebuildVarTable(benchmark::State& state)
{
    benchsupport::InTurn times;
    for (auto _ : state)
        times.time([] { Modulo_SchedaVar::RebuildVarTable(); }, [] { benchmark::DoNotOptimize(bareWalk()); });
    state.SetItemsProcessed(int64_t(state.iterations()) * kRows);
    state.counters["entries"] = double(Modulo_SchedaVar::VarTable().size() - 1);
    state.counters["operands"] = double(g_operands);
    state.counters["slot_words"] = double(g_slots);
    times.report(state, "vs_walk");
}

// As the user waits for it: the window's rebuild, with the grid emptied, filled and ordered;
// against the bare walk, timed in turn (vs_walk).
void BM_WindowRebuild(benchmark::State& state)
{
    FormNomiDescrizioni& form = FormNomiDescrizioni::Load();
    benchsupport::InTurn times;
    for (auto _ : state)
        times.time(
            [&] {
                core::variableWindow().VariabileModificata = true;
                form.CmdUpdate_Click();
            },
            [] { benchmark::DoNotOptimize(bareWalk()); });
    state.SetItemsProcessed(int64_t(state.iterations()) * kRows);
    state.counters["grid_rows"] = double(form.GridVariabili->Rows() - 1);
    times.report(state, "vs_walk");
}

BENCHMARK(BM_BareWalk)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RebuildVarTable)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowRebuild)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    argv = benchsupport::withDefaultMinTime(argc, argv, "3");
    return benchsupport::benchmarkMain<QApplication>(argc, argv, setUp, [] {
        vb::resetProgramState();
        C_File::CloseVarDatabase();
        delete g_folder;
    });
}
