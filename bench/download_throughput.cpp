// Image bytes per second of the loaders' frame transfer (comm::BootLoaderProtocol::sendImage)
// over a simulated controller that paces its line both ways, as a share of the line's bytes per
// second, and against the tests' minimal loader sending the same image to a second simulated
// controller, turn about with it in the same run (of_minimal_loader: what the loaders add to
// each frame; 1.0 when nothing). Stop-and-wait with one answer byte per 133-byte frame of 128
// image bytes bounds the share at 128/134.
#include "platform/comm/bootprotocol.h"
#include "platform/comm/mscomm.h"
#include "tests/support/rawloader.h"
#include "tools/ctlsim/simulator.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include "bench/benchmain.h"
#include "bench/simbench.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kCom = 8;

void DownloadThroughput(benchmark::State& state)
{
    const int rate = static_cast<int>(state.range(0));
    const auto sim = benchsupport::startController(state, "KR310", -1, kCom); // the speed the loader sets
    const auto minimalSim = benchsupport::startController(state, "KR310", -1);
    if (!sim || !minimalSim)
        return;
    comm::MSComm com;
    com.setCommPort(kCom);
    com.setPortOpen(true);
    com.setSettings(QStringLiteral("19200,N,8,1"));
    com.setInputLen(1);
    comm::BootPolicy policy;
    policy.times.pauseBeforeFramesMs = 0; // the frames alone are measured
    comm::BootLoaderProtocol boot(com, policy);
    if (!boot.sync().ok()) {
        state.SkipWithError("the simulated controller did not synchronise");
        return;
    }
    com.setSettings(QStringLiteral("%1,N,8,1").arg(rate));
    if (!boot.uploadKernel(QByteArray(16, char(0x5A))).ok()) {
        state.SkipWithError("the simulated controller did not take the kernel");
        return;
    }
    testsupport::RawLoader minimal(minimalSim->slavePath());
    if (!minimal.isOpen() || !minimal.sync() || !minimal.setSpeed(rate) || !minimal.kernel(QByteArray(16, char(0x5A)))) {
        state.SkipWithError("the second simulated controller did not take the minimal loader's kernel");
        return;
    }
    // Small enough that one run at 57600 bit/s takes about a second.
    QByteArray image(6 * 1024, Qt::Uninitialized);
    for (qsizetype i = 0; i < image.size(); ++i)
        image[i] = static_cast<char>(i * 13);
    qint64 loaderNs = 0;
    qint64 minimalNs = 0;
    QElapsedTimer clock;
    for (auto _ : state) {
        clock.start();
        if (!boot.sendImage(image, 0).ok()) {
            state.SkipWithError("a frame was not acknowledged");
            break;
        }
        loaderNs += clock.nsecsElapsed();
        state.PauseTiming();
        clock.start();
        const bool minimalDone = minimal.image(0, image);
        minimalNs += clock.nsecsElapsed();
        state.ResumeTiming();
        if (!minimalDone) {
            state.SkipWithError("a frame of the minimal loader was not acknowledged");
            break;
        }
    }
    const double bytes = static_cast<double>(state.iterations() * image.size());
    const double bytesPerSecond = bytes / (static_cast<double>(loaderNs) / 1e9);
    const double lineBytesPerSecond = rate / 10.0;
    state.counters["image_bytes_per_s"] = bytesPerSecond;
    state.counters["of_line_rate"] = bytesPerSecond / lineBytesPerSecond;
    state.counters["stop_and_wait_bound"] = 128.0 / 134.0;
    state.counters["of_bound"] = bytesPerSecond / lineBytesPerSecond / (128.0 / 134.0);
    state.counters["minimal_bytes_per_s"] = bytes / (static_cast<double>(minimalNs) / 1e9);
    state.counters["of_minimal_loader"] = static_cast<double>(minimalNs) / static_cast<double>(loaderNs);
    state.SetLabel(std::to_string(rate) + " bit/s, 48 frames");
    com.setPortOpen(false);
    sim->stop();
    minimalSim->stop();
    qunsetenv("LADRIX_COM8");
}

} // namespace

// Both loaders take turns for some seconds, so that a busy spell of the machine falls on either.
BENCHMARK(DownloadThroughput)->Arg(57600)->Arg(625000)->UseRealTime()->MinTime(3.0)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return benchsupport::benchmarkMain<QCoreApplication>(argc, argv);
}
