// Image bytes per second of the loaders' frame transfer (comm::BootLoaderProtocol::sendImage)
// over a simulated controller that paces its line both ways, as a share of the line's bytes per
// second. Stop-and-wait with one answer byte per 133-byte frame of 128 image bytes bounds it at
// 128/134; the transfer should reach 0.9 of that bound.
#include "platform/comm/bootprotocol.h"
#include "platform/comm/mscomm.h"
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
    const auto sim = benchsupport::startController(state, "KR310", -1, 8); // the speed the loader sets
    if (!sim)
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
    // Small enough that one run at 57600 bit/s takes about a second.
    QByteArray image(6 * 1024, Qt::Uninitialized);
    for (qsizetype i = 0; i < image.size(); ++i)
        image[i] = static_cast<char>(i * 13);
    QElapsedTimer clock;
    clock.start();
    for (auto _ : state) {
        if (!boot.sendImage(image, 0).ok()) {
            state.SkipWithError("a frame was not acknowledged");
            break;
        }
    }
    const double seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    const double bytesPerSecond = static_cast<double>(state.iterations() * image.size()) / seconds;
    const double lineBytesPerSecond = rate / 10.0;
    state.counters["image_bytes_per_s"] = bytesPerSecond;
    state.counters["of_line_rate"] = bytesPerSecond / lineBytesPerSecond;
    state.counters["stop_and_wait_bound"] = 128.0 / 134.0;
    state.counters["of_bound"] = bytesPerSecond / lineBytesPerSecond / (128.0 / 134.0);
    state.SetLabel(std::to_string(rate) + " bit/s, 48 frames");
    com.setPortOpen(false);
    sim->stop();
    qunsetenv("LADRIX_COM8");
}

} // namespace

BENCHMARK(DownloadThroughput)->Arg(57600)->Arg(625000)->UseRealTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return benchsupport::benchmarkMain<QCoreApplication>(argc, argv);
}
