// The memory backup of a whole V area (2000 registers) through a simulated controller that paces
// its bytes at the line rate: the read in blocks of 15 and the write in runs of 10, against what
// the line itself could carry for the same frames.
#include "link/datablocks.h"
#include "platform/smrx/smrx.h"
#include "tools/ctlsim/simulator.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include "bench/benchmain.h"
#include "bench/simbench.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int16_t kStart = 4000;
constexpr int16_t kCount = 2000;

void BackupPaced(benchmark::State& state)
{
    const bool write = state.range(0) != 0;
    const int rate = 19200;
    const auto sim = benchsupport::startController(state, "KR470A", rate, 13);
    if (!sim)
        return;
    smrx::SMRX master;
    master.setCommPort(13);
    master.setSettings(QStringLiteral("%1,N,8,1").arg(rate));
    const plclink::BackupLink link{master, 1, 0, 0};
    plclink::DataPairs pairs;
    for (int16_t k = 0; k < kCount; ++k)
        pairs.push_back({int16_t(kStart + k), k});
    int64_t failures = 0;
    QElapsedTimer clock;
    clock.start();
    for (auto _ : state) {
        if (write) {
            if (!plclink::WriteBlocks(link, pairs, nullptr))
                ++failures;
        } else if (plclink::ReadBlocks(link, kStart, kCount).failed) {
            ++failures;
        }
    }
    const double requests = write ? kCount / 10.0 : (kCount + 14) / 15;
    const double each = write ? benchsupport::modbusExchangeSeconds(9 + 20, 8, rate)
                              : benchsupport::modbusExchangeSeconds(8, 5 + 30, rate);
    // With the reply-delay write.
    const double lineSeconds = requests * each + benchsupport::modbusExchangeSeconds(8, 8, rate);
    const double seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9 / static_cast<double>(state.iterations());
    state.counters["line_limit_s"] = lineSeconds;
    state.counters["of_line_limit"] = lineSeconds / seconds;
    state.counters["failures"] = static_cast<double>(failures);
    state.SetLabel(std::string(write ? "send" : "read") + " of 2000 registers at 19200 bit/s");
    sim->stop();
    qunsetenv("LADRIX_COM13");
}

} // namespace

BENCHMARK(BackupPaced)->Arg(0)->Arg(1)->UseRealTime()->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return benchsupport::benchmarkMain<QCoreApplication>(argc, argv);
}
