// From the compile command to the controller running, for the largest generated sheet that a
// KR310's program area takes, in one run: generate (numbering, check and C sources), cross build
// (the build's tools over the H8 cross toolchain, the images and their copies), and download
// over the fast cable: the send command's program transfer by the controller loader window,
// with the program's own waits, to a simulated KR310 that paces its line at the speed of each
// phase (625000 bit/s for the kernel and the frames), until the controller answers again in its
// main program. download_vs_line: the download against the line time of the frames the
// transfer sent (133 bytes of 10 bits for each 128 image bytes) at 625000 bit/s.
//
// The sheet is the repeated three-row rung of the compiler's benchmarks. Its size is searched
// in the set-up over whole rungs, from kBlocksFound: the largest that the build still takes
// (one rung more is refused: the program outgrows the program area, or the build's own checks
// refuse it). Each try is printed with its program bytes and nodes.
#include "bench/benchmain.h"
#include "bench/laddersheet.h"
#include "bench/buildsupport.h"
#include "bench/simbench.h"
#include "compiler/b_compiler.h"
#include "core/model_selection.h"
#include "core/model_state.h"
#include "core/sheet.h"
#include "core/state.h"
#include "link/formloadh8s2134a.h"
#include "link/plccommands.h"
#include "platform/comm/bootprotocol.h"
#include "platform/shell/paths.h"
#include "platform/smrx/smrx.h"
#include "platform/vb/programstate.h"
#include "platform/vb/record.h"
#include "tests/support/skips.h"
#include "tests/support/fakelinkui.h"
#include "tests/support/scripted_dialogs.h"

#include <string>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

namespace {

const QString kModel = QStringLiteral("KR310");
constexpr int kCom = 9;
constexpr int kFastRate = 625000;
// Rung blocks of three rows of the largest sheet found when this was written; the set-up
// checks it and searches again from it when the build's limit moved.
constexpr int kBlocksFound = 430;

std::unique_ptr<QTemporaryDir> g_folder;
std::unique_ptr<testsupport::FakeLinkUi> g_linkUi;
// A refused build's box is answered at once (refusal() says why).
std::unique_ptr<dialogs::ScopedScriptedDialogs> g_dialogs;
int g_rows = 0;
QString g_sizeNote; // how the search ended, for the label

benchsupport::BuildStatus g_status;

// A file of the model folder or of Vostek/Comm, found as the program finds it.
QString modelFile(const QString& name)
{
    return shell::joinPath(B_Compiler::ModelFolder(), name);
}

QString commFile(const QString& name)
{
    return shell::resolvePath(QStringLiteral("c:\\Ladrix40\\Vostek\\Comm\\") + name);
}

int rowsOf(int blocks)
{
    return 3 * blocks + 1;
}

void drawSheet(int rows)
{
    core::InizializzaMemoriaCelle();
    core::InizializzaFoglioVariabili();
    benchsupport::drawRepeatedRungs(rows);
}

// Why the last build left the project unbuilt ("" when it is built): the link's first error,
// or the check of the build's result that refused it.
QString refusal()
{
    if (core::project().BuildState == core::Built)
        return {};
    QFile map(modelFile(QStringLiteral("ladder.map")));
    if (map.open(QIODevice::ReadOnly))
        while (!map.atEnd()) {
            const QString line = QString::fromLatin1(map.readLine()).trimmed();
            if (line.contains(QLatin1String("Error["), Qt::CaseInsensitive))
                return line;
        }
    const qint64 bytes = QFileInfo(modelFile(QStringLiteral("Ladder.bin"))).size();
    const core::ModelState& m = core::model();
    if (B_Compiler::state().NodesUsed > m.MaxNodes)
        return QStringLiteral("nodes %1 above %2").arg(B_Compiler::state().NodesUsed).arg(m.MaxNodes);
    if (bytes > m.FlashSize)
        return QStringLiteral("program %1 bytes above %2").arg(bytes).arg(m.FlashSize);
    return g_status.last;
}

// One compile command on a sheet of that many rung blocks; true when it left the project built.
bool builds(int blocks)
{
    drawSheet(rowsOf(blocks));
    const bool built = B_Compiler::CompileCommand();
    const qint64 bytes = QFileInfo(modelFile(QStringLiteral("Ladder.bin"))).size();
    const QString outcome = built ? QStringLiteral("built, program %1 bytes").arg(bytes) : QStringLiteral("refused: ") + refusal();
    std::fprintf(stderr, "%d rows, %d nodes: %s\n", rowsOf(blocks), int(B_Compiler::state().NodesUsed), qPrintable(outcome));
    return built;
}

// The largest number of rung blocks that builds: kBlocksFound and one block more tried first,
// then halving the gap between a size that built and one that was refused.
int largestBlocks()
{
    int good = 0;
    int bad = 0;
    if (builds(kBlocksFound)) {
        good = kBlocksFound;
        for (int step = 1; bad == 0; step *= 2) {
            if (builds(good + step))
                good += step;
            else
                bad = good + step;
        }
    } else {
        bad = kBlocksFound;
    }
    while (bad - good > 1) {
        const int mid = (good + bad) / 2;
        (builds(mid) ? good : bad) = mid;
    }
    return good;
}

void setUp()
{
    if (QStandardPaths::findExecutable(QStringLiteral("h8300-hms-gcc")).isEmpty())
        return; // the benchmark says so
    g_folder.reset(benchsupport::makeProgramFolder(QStringLiteral(LADRIX_DIST_DIR), {QStringLiteral("var.mdb")}));
    vb::resetProgramState();
    benchsupport::installModelFolder(QStringLiteral(LADRIX_DIST_DIR), g_folder->path(), kModel);
    g_linkUi = std::make_unique<testsupport::FakeLinkUi>();
    g_dialogs = std::make_unique<dialogs::ScopedScriptedDialogs>();
    B_Compiler::setCompilerUi(&g_status);
    core::app().AppPath = g_folder->path();
    core::settings().PlcType = kModel;
    core::settings().ComPortNumber = kCom;
    C_File::SelectPlcModel();
    core::model().PlcFileExtension = QStringLiteral("Utente.c");
    core::ProjectState& p = core::project();
    p.ProjectFile = g_folder->path() + QStringLiteral("/Plant.lxp");
    p.PlcChosen = true;
    // As the detection of a KR310 on the fast cable leaves them.
    p.SerialSettings = QStringLiteral("19200,n,8,1");
    p.FastCableFlag = true;

    const int blocks = largestBlocks();
    g_rows = blocks > 0 ? rowsOf(blocks) : 0;
    g_sizeNote = blocks == kBlocksFound ? QString() : QStringLiteral(" (not %1 rows as found before)").arg(rowsOf(kBlocksFound));
}

struct Download {
    bool ok = false;
    QString failure;
    double seconds = 0;
    int frameSends = 0;
};

// The controller back in its main program: it answers a Modbus request again.
bool answersAgain()
{
    smrx::SMRX link;
    link.setSettings(core::project().SerialSettings);
    link.setReplyTimeout(1000);
    link.setCommPort(kCom);
    link.setPortOpen(true);
    int16_t identifier = 0;
    const bool answered = link.ReadRegisters(255, 0, 1, &identifier) == 0;
    link.setPortOpen(false);
    return answered;
}

// The send command's transfer of the built program to the controller, as its start timer runs
// it, up to the controller answering again. The window's close timer is not waited for: it
// only keeps the result on the screen.
Download download(ctlsim::Simulator& sim)
{
    core::ProjectState& p = core::project();
    // The send command's choice for a controller whose firmware and protocols are the project's.
    p.DownloadMode = plclink::loaderFor(kModel, plclink::chooseSend({}, 3).downloadMode, B_Compiler::state().NoLink64,
                                        p.FpgaImageFlag)
                         .downloadMode;
    Download d;
    QElapsedTimer clock;
    clock.start();
    FormLoadH8S2134A& w = FormLoadH8S2134A::Load();
    w.TimerStart->stop(); // run here, as its start timer would
    w.StartTransfer();
    const bool sent = w.succeeded();
    const bool running = sent && answersAgain();
    d.seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    d.frameSends = w.protocol() ? w.protocol()->frameSends() : 0;
    if (!sent)
        d.failure = QStringLiteral("the transfer failed: ") + w.Label1->text();
    else if (!running)
        d.failure = QStringLiteral("the controller did not answer after the transfer");
    if (sent)
        w.Timeresci_Timer();
    else
        w.Command1_Click();
    w.WaitForEndAndUnload();
    if (!d.failure.isEmpty())
        return d;
    const QByteArray image = vb::readWholeFile(commFile(QStringLiteral("Prg1.bin")));
    if (sim.memory().left(image.size()) != image) {
        d.failure = QStringLiteral("the controller does not hold the built program");
        return d;
    }
    d.ok = true;
    return d;
}

void EditToRun(benchmark::State& state)
{
    if (!g_folder) {
        state.SkipWithError((std::string(testsupport::kNotInstalled) + "h8300-hms-gcc").c_str());
        return;
    }
    if (g_rows == 0) {
        state.SkipWithError(qPrintable(QStringLiteral("no sheet builds: ") + refusal()));
        return;
    }
    ctlsim::Config cfg;
    cfg.model = *ctlsim::findModel(kModel);
    cfg.fastCable = true;
    cfg.paceBaud = -1; // each phase at the speed the loader set
    const auto sim = benchsupport::startController(state, cfg, kCom);
    if (!sim)
        return;
    drawSheet(g_rows);
    double generate = 0, build = 0, transfer = 0, line = 0;
    QElapsedTimer clock;
    for (auto _ : state) {
        clock.start();
        if (!B_Compiler::Compile()) {
            state.SkipWithError("the sheet did not pass the connection check");
            break;
        }
        const double g = static_cast<double>(clock.nsecsElapsed()) / 1e9;
        clock.start();
        B_Compiler::Build();
        const double b = static_cast<double>(clock.nsecsElapsed()) / 1e9;
        if (core::project().BuildState != core::Built) {
            state.SkipWithError(qPrintable(QStringLiteral("not built: ") + refusal()));
            break;
        }
        const Download d = download(*sim);
        if (!d.ok) {
            state.SkipWithError(qPrintable(d.failure));
            break;
        }
        state.SetIterationTime(g + b + d.seconds);
        generate += g;
        build += b;
        transfer += d.seconds;
        line += d.frameSends * comm::kBootFrameSize * 10.0 / kFastRate;
    }
    sim->stop();
    qunsetenv(QStringLiteral("LADRIX_COM%1").arg(kCom).toLatin1().constData());
    const double n = static_cast<double>(state.iterations());
    if (n == 0 || line == 0)
        return;
    state.counters["generate_s"] = generate / n;
    state.counters["build_s"] = build / n;
    state.counters["download_s"] = transfer / n;
    state.counters["total_s"] = (generate + build + transfer) / n;
    state.counters["line_s"] = line / n;
    state.counters["download_vs_line"] = transfer / line;
    state.counters["program_bytes"] = static_cast<double>(QFileInfo(commFile(QStringLiteral("Prg1.bin"))).size());
    state.SetLabel(QStringLiteral("%1 rows%2, 625000 bit/s").arg(g_rows).arg(g_sizeNote).toStdString());
}

BENCHMARK(EditToRun)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv)
{
    return benchsupport::benchmarkMain<QApplication>(argc, argv, setUp, [] {
        g_linkUi.reset();
        g_dialogs.reset();
        B_Compiler::setCompilerUi(nullptr);
        vb::resetProgramState();
        g_folder.reset();
    });
}
