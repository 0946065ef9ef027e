// The find window's search on a 10,000-row sheet with a name matched in every ladder row: the
// search as the user starts it (both grids filled) against a plain loop over the same arrays
// doing the same comparisons, timed in turn, so the ratio (vs_loop) is the figure, whatever the
// machine.
#include "bench/benchmain.h"
#include "bench/pagebench.h"
#include "core/sheet.h"
#include "core/state.h"
#include "core/texts.h"
#include "editor/formfinde.h"
#include "editor/main_link.h"
#include "platform/dao/dao.h"
#include "platform/vb/fixedstring.h"
#include "platform/vb/programstate.h"

#include <QApplication>
#include <QDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr int kRows = 10000;
// The name of the first contact of every ladder row.
const QString kText = QStringLiteral("i1");

class BenchMainLink : public editor::MainLink {
public:
    int32_t projectTreeTop() const override { return 0; }
};

BenchMainLink g_mainLink;
std::unique_ptr<dao::Database> g_db;

void setUp()
{
    g_db = benchsupport::freshProgramWithInstalledTexts(QStringLiteral(LADRIX_DIST_DIR));
    editor::setMainLink(&g_mainLink);
    benchsupport::fillLadderSheet(kRows);
    // Every element of the page sheet has its instruction chosen, so the name and parameter
    // tests look at it.
    core::Sheet& s = core::sheet();
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < core::SheetColumns; ++c)
            if (s.IndiceBitMapCella_RC(r, c) == core::NA || s.IndiceBitMapCella_RC(r, c) == core::BOB
                || s.IndiceBitMapCella_RC(r, c) == core::IFF)
                s.IndiceTipoFunzioneLogicaCella_RC(r, c) = 0;
    FormFindE& find = FormFindE::Load();
    find.Text1->setText(kText);
    find.CheckIstr->setChecked(true);
    find.CheckArg->setChecked(true);
    find.CheckDescr->setChecked(true);
}

// The same tests over the same arrays, counting what they find.
int64_t plainLoop()
{
    const core::Sheet& s = core::sheet();
    int64_t found = 0;
    for (int r = 0; r < s.SheetRows; ++r) {
        for (int c = 0; c < core::SheetColumns; ++c) {
            const bool instruction = s.IndiceTipoFunzioneLogicaCella_RC(r, c) != -1;
            const QString& name = s.TestoFunzioneLogicaEnumero_RC(r, c);
            if (instruction && vb::trimBlanks(name).compare(kText, Qt::CaseInsensitive) == 0)
                ++found;
            if (instruction && s.TestoParametriFunzioneLogica_RC(r, c).str().contains(kText, Qt::CaseInsensitive))
                ++found;
            if (s.IndiceBitMapCella_RC(r, c) == core::BLANK
                && (s.TestoDescrizioneCella_RC(r, c).str().contains(kText, Qt::CaseInsensitive)
                    || name.contains(kText, Qt::CaseInsensitive)))
                ++found;
        }
    }
    return found;
}

void BM_PlainLoop(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(plainLoop());
}

// Each search against the plain loop, timed in turn (vs_loop).
void BM_FindButton(benchmark::State& state)
{
    FormFindE& find = *FormFindE::instance();
    benchsupport::InTurn times;
    for (auto _ : state)
        times.time(
            [&] {
                find.BttnFind_Click();
                find.MSFlexGridFind->Refresh();
            },
            [] { benchmark::DoNotOptimize(plainLoop()); });
    state.counters["results"] = double(find.MSFlexGridFind->Rows() - 1 + find.MSFlexGridFind2->Rows() - 1);
    times.report(state, "vs_loop");
}

BENCHMARK(BM_PlainLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindButton)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    argv = benchsupport::withDefaultMinTime(argc, argv, "3");
    return benchsupport::benchmarkMain<QApplication>(argc, argv, setUp, [] {
        vb::resetProgramState();
        g_db.reset();
    });
}
