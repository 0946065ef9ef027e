// The tests' own minimal loader (not the program's: bench_download_throughput measures that one
// against it) sending a 64 KiB image through the boot mode of a simulated controller that paces
// its line both ways: the line time of the image's frames against the time the transfer took.
// It measures the simulated line, the reference the program's loader is held to: the simulator
// must never let a transfer beat its line (of_line_time at most 1.0); one answer byte per
// 133-byte frame bounds it at 133/134.
#include "tests/support/rawloader.h"
#include "tools/ctlsim/simulator.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include "bench/benchmain.h"
#include "bench/simbench.h"

#include <benchmark/benchmark.h>

namespace {

void MinimalLoaderBootImagePaced(benchmark::State& state)
{
    const int rate = static_cast<int>(state.range(0));
    const auto sim = benchsupport::startController(state, "KR310", -1); // the speed the loader sets
    if (!sim)
        return;
    testsupport::RawLoader loader(sim->slavePath());
    if (!loader.isOpen() || !loader.sync() || !loader.setSpeed(rate) || !loader.kernel(QByteArray(16, char(0x5A)))) {
        state.SkipWithError("the simulated controller did not take the synchronisation and kernel");
        return;
    }
    QByteArray image(64 * 1024, Qt::Uninitialized);
    for (qsizetype i = 0; i < image.size(); ++i)
        image[i] = static_cast<char>(i * 13);
    const double frames = static_cast<double>(image.size() / 128);
    QElapsedTimer clock;
    clock.start();
    for (auto _ : state) {
        if (!loader.image(0, image)) {
            state.SkipWithError("a frame was not acknowledged");
            break;
        }
    }
    const double seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    const double lineSeconds = static_cast<double>(state.iterations()) * frames * 133 * 10 / rate;
    state.counters["of_line_time"] = lineSeconds / seconds;
    state.counters["stop_and_wait_bound"] = 133.0 / 134.0;
    state.counters["image_bytes_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations() * image.size()), benchmark::Counter::kIsRate);
    state.SetLabel("the tests' minimal loader, " + std::to_string(rate) + " bit/s, 512 frames");
    sim->stop();
}

} // namespace

BENCHMARK(MinimalLoaderBootImagePaced)->Arg(57600)->Arg(625000)->UseRealTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return benchsupport::benchmarkMain<QCoreApplication>(argc, argv);
}
