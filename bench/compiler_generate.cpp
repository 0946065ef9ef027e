// Generating the C sources of a 10,000-row sheet in each compile mode, against writing the
// same number of bytes to the same folder, measured in the same run.
#include "bench/laddersheet.h"
#include "compiler/b_compiler.h"
#include "core/model_state.h"
#include "core/sheet.h"
#include "core/state.h"
#include "platform/vb/programstate.h"
#include "platform/vb/record.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include "bench/benchmain.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>

namespace {

constexpr int kRows = 10000;

struct Setup {
    QTemporaryDir root;
    Setup()
    {
        qputenv("LADRIX40_ROOT", root.path().toLocal8Bit());
        QDir().mkpath(root.path() + QStringLiteral("/Vostek/KR470A"));
        QDir().mkpath(root.path() + QStringLiteral("/app"));
        vb::writeFileAtomically(root.path() + QStringLiteral("/Vostek/KR470A/Utente.c"), "void Utente(void)\r\n{\r\n}\r\n");
        vb::resetProgramState();
        core::settings().PlcType = QStringLiteral("KR470A");
        core::app().AppPath = root.path() + QStringLiteral("/app");
        core::project().ProjectFile = root.path() + QStringLiteral("/Plant.lxp");
        core::model().PlcFileExtension = QStringLiteral("Utente.c");
        core::InizializzaMemoriaCelle();
        core::InizializzaFoglioVariabili();
        benchsupport::drawRepeatedRungs(kRows);
    }

    qint64 generatedBytes() const
    {
        qint64 total = QFileInfo(root.path() + QStringLiteral("/app/ladder.c")).size();
        for (const char* f : {"ladder.c", "ladder1.c", "ladder2.c", "ladder3.c"})
            total += QFileInfo(root.path() + QStringLiteral("/Vostek/KR470A/") + QLatin1String(f)).size();
        return total;
    }
};

Setup& setup()
{
    static Setup s;
    return s;
}

const char* const kModes[] = {"", "O-SPEED", "O-ROW", "O-SEQ"};

// Seconds of processor time and of the clock.
struct Seconds {
    double cpu = 0;
    double wall = 0;
};

// The quickest of repeated runs, each part on its own: on a shared machine the other programs
// only ever add time, so the minimum is the figure that repeats.
class Fastest {
public:
    template <class Work>
    void time(Work work)
    {
        const std::clock_t cpu = std::clock();
        const auto wall = std::chrono::steady_clock::now();
        work();
        best_.cpu = std::min(best_.cpu, double(std::clock() - cpu) / CLOCKS_PER_SEC);
        best_.wall = std::min(best_.wall, std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count());
    }
    Seconds best() const { return best_; }

private:
    Seconds best_{1e9, 1e9};
};

// The reference: the same number of bytes written the same way, in five files.
void writeSameBytes(Setup& s, qint64 bytes)
{
    const QByteArray part(bytes / 5, 'x');
    const QString dir = s.root.path() + QStringLiteral("/Vostek/KR470A/");
    for (int i = 0; i < 5; ++i)
        vb::writeFileAtomically(dir + QStringLiteral("copy%1.c").arg(i), part);
}

// vs_write is the processor time against the reference's: both wait alike for the disk (the
// generation writes its files the same way), which the clock ratio vs_write_wall includes.
// Each iteration also writes the reference once, so both are measured side by side.
void BM_GenerateLadderC(benchmark::State& state)
{
    Setup& s = setup();
    core::sheet().TestoDescrizioneCella_RC(1, 0) = QString::fromLatin1(kModes[state.range(0)]);
    B_Compiler::NumberNodes();
    B_Compiler::GenerateLadderC();
    const qint64 bytes = s.generatedBytes();
    Fastest generation;
    Fastest reference;
    for (auto _ : state) {
        generation.time([] {
            B_Compiler::NumberNodes();
            B_Compiler::GenerateLadderC();
        });
        state.PauseTiming();
        reference.time([&] { writeSameBytes(s, bytes); });
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes);
    state.counters["bytes"] = double(bytes);
    state.counters["vs_write"] = generation.best().cpu / reference.best().cpu;
    state.counters["vs_write_wall"] = generation.best().wall / reference.best().wall;
    state.SetLabel(state.range(0) == 0 ? "default" : kModes[state.range(0)]);
}
BENCHMARK(BM_GenerateLadderC)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// The reference alone.
void BM_WriteSameBytes(benchmark::State& state)
{
    Setup& s = setup();
    core::sheet().TestoDescrizioneCella_RC(1, 0) = QString::fromLatin1(kModes[state.range(0)]);
    B_Compiler::NumberNodes();
    B_Compiler::GenerateLadderC();
    const qint64 bytes = s.generatedBytes();
    for (auto _ : state)
        writeSameBytes(s, bytes);
    state.SetBytesProcessed(int64_t(state.iterations()) * (bytes / 5) * 5);
    state.counters["bytes"] = double((bytes / 5) * 5);
    state.SetLabel(state.range(0) == 0 ? "default" : kModes[state.range(0)]);
}
BENCHMARK(BM_WriteSameBytes)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return benchsupport::benchmarkMain<QCoreApplication>(argc, argv);
}
