// Generating the C sources of a 10,000-row sheet in each compile mode, against writing the
// same number of bytes to the same folder.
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

void BM_GenerateLadderC(benchmark::State& state)
{
    Setup& s = setup();
    core::sheet().TestoDescrizioneCella_RC(1, 0) = QString::fromLatin1(kModes[state.range(0)]);
    for (auto _ : state) {
        B_Compiler::NumberNodes();
        B_Compiler::GenerateLadderC();
    }
    const qint64 bytes = s.generatedBytes();
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes);
    state.counters["bytes"] = double(bytes);
    state.SetLabel(state.range(0) == 0 ? "default" : kModes[state.range(0)]);
}
BENCHMARK(BM_GenerateLadderC)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// The reference: the same number of bytes written the same way, in five files.
void BM_WriteSameBytes(benchmark::State& state)
{
    Setup& s = setup();
    core::sheet().TestoDescrizioneCella_RC(1, 0) = QString::fromLatin1(kModes[state.range(0)]);
    B_Compiler::NumberNodes();
    B_Compiler::GenerateLadderC();
    const qint64 bytes = s.generatedBytes();
    const QByteArray part(bytes / 5, 'x');
    const QString dir = s.root.path() + QStringLiteral("/Vostek/KR470A/");
    for (auto _ : state)
        for (int i = 0; i < 5; ++i)
            vb::writeFileAtomically(dir + QStringLiteral("copy%1.c").arg(i), part);
    state.SetBytesProcessed(int64_t(state.iterations()) * part.size() * 5);
    state.counters["bytes"] = double(part.size() * 5);
    state.SetLabel(state.range(0) == 0 ? "default" : kModes[state.range(0)]);
}
BENCHMARK(BM_WriteSameBytes)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return benchsupport::benchmarkMain<QCoreApplication>(argc, argv);
}
