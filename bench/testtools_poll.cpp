// Poll cycles of the test programs over a simulated controller paced at the line's speed,
// against the line time of the very frames each cycle exchanged (requests, replies and the
// frame gap before each, 10 bits a byte). The ratio is the figure: how much of a
// cycle is the line's and how much the program's.
#include "bench/benchmain.h"
#include "bench/simbench.h"
#include "platform/vb/programstate.h"
#include "testtools/frame/formmain.h"
#include "testtools/models/models.h"

#include <QApplication>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>

namespace {

constexpr int kPort = 14;

void CyclePaced(benchmark::State& state, const testtools::MonitorModel& model, const char* controller, int rate)
{
    const auto sim = benchsupport::startController(state, controller, -1, kPort); // paced at the speed the program sets
    if (!sim)
        return;
    vb::resetProgramState();
    testtools::setMonitorModel(model);
    testtools::frameState().CommandLine = QStringLiteral(" %1 %2,n,8,1").arg(kPort).arg(rate);
    FormMain& form = FormMain::Load();
    form.TimerTx.stop(); // the cycles are run here, one after another
    if (!form.InviaStringaIO()) {
        state.SkipWithError("the first cycle failed");
        FormMain::Discard();
        return;
    }
    sim->clearLog();

    int64_t failed = 0;
    QElapsedTimer clock;
    clock.start();
    for (auto _ : state)
        failed += form.InviaStringaIO() ? 0 : 1;
    const double seconds = double(clock.nsecsElapsed()) / 1e9;

    double lineSeconds = 0;
    int requests = 0;
    for (const ctlsim::LogEntry& e : sim->log()) {
        if (e.kind != ctlsim::LogEntry::Kind::Modbus)
            continue;
        lineSeconds += benchsupport::modbusExchangeSeconds(int(e.frame.size()), int(e.reply.size()), rate);
        ++requests;
    }
    const double cycles = double(state.iterations());
    state.counters["requests_per_cycle"] = requests / cycles;
    state.counters["cycle_ms"] = seconds * 1000 / cycles;
    state.counters["line_ms"] = lineSeconds * 1000 / cycles;
    state.counters["of_line_time"] = seconds / lineSeconds;
    state.counters["failed_cycles"] = double(failed);
    state.SetLabel(std::string(controller) + " at " + std::to_string(rate) + " bit/s");
    FormMain::Discard();
    vb::resetProgramState();
    sim->stop();
    qunsetenv("LADRIX_COM14");
}

void Mt560CyclePaced(benchmark::State& state)
{
    CyclePaced(state, testtools::mt560MonitorModel(), "MT560", 57600);
}

void Kr480CyclePaced(benchmark::State& state)
{
    CyclePaced(state, testtools::kr480MonitorModel(), "KR480x1", 19200);
}

void Kr310CyclePaced(benchmark::State& state)
{
    CyclePaced(state, testtools::kr310MonitorModel(), "KR310", 57600);
}

// TestKR470 1.06: eight requests a cycle at the KR470's 19200 bit/s.
void Kr470CyclePaced(benchmark::State& state)
{
    CyclePaced(state, testtools::kr470MonitorModel(), "KR470A", 19200);
}

// TestKR470 1.02: its own RTU master, 24 single-register requests a cycle at 19200 bit/s.
void Kr470v102CyclePaced(benchmark::State& state)
{
    CyclePaced(state, testtools::kr470v102MonitorModel(), "KR470A", 19200);
}

// TestRCQ900: eight requests a cycle at 19200 bit/s, the forcing masks only when changed.
void Rcq900CyclePaced(benchmark::State& state)
{
    CyclePaced(state, testtools::rcq900MonitorModel(), "RCQ900", 19200);
}

// TestQKR303: nine requests a cycle at 19200 bit/s, the output's points read one by one.
void Qkr303CyclePaced(benchmark::State& state)
{
    CyclePaced(state, testtools::qkr303MonitorModel(), "QKR303", 19200);
}

BENCHMARK(Mt560CyclePaced)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Kr480CyclePaced)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Kr310CyclePaced)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Kr470CyclePaced)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Kr470v102CyclePaced)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Rcq900CyclePaced)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Qkr303CyclePaced)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return benchsupport::benchmarkMain<QApplication>(argc, argv, [] {}, [] { vb::resetProgramState(); });
}
