// Quentor's loader window sending a 64 KiB program image to a simulated controller that paces
// its line at the speed of each phase. FramePhase: image bytes per second while the frames go
// out, as a share of the line's bytes per second (one answer byte per 133-byte frame carrying
// 128 image bytes bounds it at 128/134). WholeRun: the user's wait from the synchronisation to
// "Program completed" with the window's own waits.
#include "bench/benchmain.h"
#include "bench/simbench.h"
#include "platform/vb/record.h"
#include "quentor/formloadh8s2134af.h"
#include "quentor/modulo1.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr int kCom = 6;
constexpr qsizetype kImageBytes = 64 * 1024;
constexpr qsizetype kKernelBytes = 4096; // long enough that no erase wait is left before the frames

std::unique_ptr<QTemporaryDir> folder;

QByteArray bytes(qsizetype n, int step)
{
    QByteArray out(n, Qt::Uninitialized);
    for (qsizetype i = 0; i < n; ++i)
        out[i] = static_cast<char>(i * step + i / 251);
    return out;
}

void setUp()
{
    folder = std::make_unique<QTemporaryDir>();
    const QDir dir(folder->path());
    shell::setExeDirForTests(folder->path());
    const QByteArray image = bytes(kImageBytes, 13);
    vb::writeFileAtomically(dir.filePath(QStringLiteral("Prg.bin")), image);
    vb::writeFileAtomically(dir.filePath(QStringLiteral("Kernel7")), bytes(kKernelBytes, 7));
    quentor::modulo1().Images = {
        {QStringLiteral("Prg.bin"), image.size(), QCryptographicHash::hash(image, QCryptographicHash::Sha256)}};
}

struct Outcome {
    bool ok = false;
    double frameSeconds = 0;
    double wholeSeconds = 0;
};

// One opening of the loader window at `rate` (57600, or 625000 over the fast cable).
Outcome download(int rate)
{
    quentor::Modulo1& m = quentor::modulo1();
    m.LoadMode = 1;
    m.ComPort = kCom;
    m.LoaderSpeedIndex = 11;
    m.FastCable = rate == 625000 ? 1 : 0;
    quentor::FormLoadH8S2134AF& w = quentor::FormLoadH8S2134AF::Load();
    w.TimerStart->stop();
    QElapsedTimer whole, frames;
    w.onPhaseStart = [&](int phase) {
        if (phase == 2)
            frames.start();
    };
    whole.start();
    w.StartTransfer();
    Outcome out;
    out.ok = w.succeeded();
    out.wholeSeconds = static_cast<double>(whole.nsecsElapsed()) / 1e9;
    out.frameSeconds = frames.isValid() ? static_cast<double>(frames.nsecsElapsed()) / 1e9 : 0;
    w.onPhaseStart = nullptr;
    w.Command1_Click();
    w.WaitForEndAndUnload();
    return out;
}

void run(benchmark::State& state, bool framesOnly)
{
    const int rate = static_cast<int>(state.range(0));
    const auto sim = benchsupport::startController(state, "KR470A", -1, kCom);
    if (!sim)
        return;
    comm::BootTimes& times = quentor::FormLoadH8S2134AF::timing().boot;
    times = quentor::FormLoadH8S2134AF::Timing::quentorTimes();
    if (framesOnly)
        times.pauseBeforeFramesMs = 0; // the frames alone
    double frameSeconds = 0, wholeSeconds = 0;
    for (auto _ : state) {
        const Outcome o = download(rate);
        if (!o.ok) {
            state.SkipWithError("the download did not complete");
            break;
        }
        frameSeconds += o.frameSeconds;
        wholeSeconds += o.wholeSeconds;
        state.SetIterationTime(framesOnly ? o.frameSeconds : o.wholeSeconds);
        // Back in its main program (after its idle time in the boot mode) before the next run.
        QThread::msleep(2700);
    }
    const double n = static_cast<double>(state.iterations());
    if (n > 0 && framesOnly && frameSeconds > 0) {
        const double imageRate = n * static_cast<double>(kImageBytes) / frameSeconds;
        state.counters["image_bytes_per_s"] = imageRate;
        state.counters["of_line_rate"] = imageRate / (rate / 10.0);
        state.counters["ceiling"] = 128.0 / 134.0;
    }
    if (n > 0)
        state.counters["whole_run_s"] = wholeSeconds / n;
    state.SetLabel(std::to_string(rate) + " bit/s, 64 KiB program image");
    sim->stop();
}

void QuentorFramePhase(benchmark::State& state)
{
    run(state, true);
}

void QuentorWholeRun(benchmark::State& state)
{
    run(state, false);
}

} // namespace

BENCHMARK(QuentorFramePhase)->Arg(57600)->Arg(625000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(QuentorWholeRun)->Arg(57600)->Arg(625000)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return benchsupport::benchmarkMain<QApplication>(argc, argv, setUp, [] {
        shell::setExeDirForTests(QString());
        folder.reset();
    });
}
