// Registers read per second through the Modbus master over a simulated controller that paces
// its bytes at the line rate, against what the line itself could carry for the same frames with
// the frame gap before each (of_line_limit).
#include "platform/smrx/smrx.h"
#include "tools/ctlsim/simulator.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include "bench/benchmain.h"
#include "bench/simbench.h"

#include <benchmark/benchmark.h>

namespace {

void ReadRegistersPaced(benchmark::State& state)
{
    const int rate = static_cast<int>(state.range(0));
    const int count = static_cast<int>(state.range(1));
    const auto sim = benchsupport::startController(state, "KR310", rate, 12);
    if (!sim)
        return;
    smrx::SMRX m;
    m.setCommPort(12);
    m.setSettings(QStringLiteral("%1,n,8,1").arg(rate));
    m.setReplyTimeout(500);
    m.setPortOpen(true);
    std::vector<int16_t> buf(static_cast<size_t>(count));
    int64_t failures = 0;
    QElapsedTimer clock;
    clock.start();
    for (auto _ : state) {
        if (m.ReadRegisters(255, 1000, static_cast<int16_t>(count), buf.data()) != 0)
            ++failures;
    }
    const double lineLimit = count / benchsupport::modbusExchangeSeconds(8, 5 + 2 * count, rate);
    state.counters["regs_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()) * count, benchmark::Counter::kIsRate);
    state.counters["line_limit_regs_per_s"] = lineLimit;
    const double seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    state.counters["of_line_limit"] = static_cast<double>(state.iterations()) * count / seconds / lineLimit;
    state.counters["failures"] = static_cast<double>(failures);
    state.SetLabel(std::to_string(rate) + " bit/s, " + std::to_string(count) + " registers a request");
    sim->stop();
    qunsetenv("LADRIX_COM12");
}

} // namespace

BENCHMARK(ReadRegistersPaced)
    ->ArgsProduct({{19200, 115200}, {1, 10, 100}})
    ->UseRealTime()
    ->MinTime(1.0)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return benchsupport::benchmarkMain<QCoreApplication>(argc, argv);
}
