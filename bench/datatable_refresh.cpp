// The data-table refresh over a simulated controller paced at 19200 bit/s: ticks back to back
// (the 200 ms interval is not measured) on 18 rows of contiguous registers (one request a
// tick) and on 18 rows of spread registers (18 requests a tick). Registers shown per second
// against what the line could carry for the same requests.
#include "bench/benchmain.h"
#include "bench/simbench.h"
#include "core/c_file.h"
#include "core/model_selection.h"
#include "core/state.h"
#include "link/commonsmrx.h"
#include "link/formleggidatiplc.h"
#include "link/link_services.h"
#include "platform/dao/dao.h"
#include "platform/vb/programstate.h"
#include "tests/support/fakelinkui.h"
#include "tools/ctlsim/simulator.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>

namespace {

constexpr int kRate = 19200;
constexpr int kRows = 18; // 17 visible rows and the row after them
constexpr int kComPort = 13;

QTemporaryDir* g_folder = nullptr;
std::unique_ptr<ctlsim::Simulator> g_sim;
std::unique_ptr<testsupport::FakeLinkUi> g_ui;

void setUp()
{
    g_folder = benchsupport::makeProgramFolder(
        QStringLiteral(LADRIX_DIST_DIR),
        {QStringLiteral("var.mdb"), QStringLiteral("DatiKR470A_ita.mdb"), QStringLiteral("freccia.bmp"), QStringLiteral("freccia_inv.bmp")});
    vb::resetProgramState();
    core::app().AppPath = g_folder->path();
    core::project().SerialSettings = QStringLiteral("%1,n,8,1").arg(kRate);
    core::settings().PlcType = QStringLiteral("KR470A");
    core::settings().ComPortNumber = kComPort;
    C_File::SelectPlcModel();
    g_ui = std::make_unique<testsupport::FakeLinkUi>();

    ctlsim::Config cfg;
    cfg.model = *ctlsim::findModel(QStringLiteral("KR470A"));
    cfg.paceBaud = kRate;
    g_sim = std::make_unique<ctlsim::Simulator>(cfg);
    QString error;
    if (!g_sim->start(&error))
        vb::raise(1, QStringLiteral("bench"), error);
    qputenv("LADRIX_COM13", g_sim->portPath().toLocal8Bit());

    plclink::DetectionResult& d = plclink::detection();
    d.DetectedModel = QStringLiteral("KR470A");
    d.DeviceDetected = true;
    d.DeviceRunsMainProgram = true;
    d.DeviceIdPlc = core::project().IdPlc;
    plclink::holdDetectedController(); // as the detection leaves a controller of the project's model
}

void tearDown()
{
    if (FormLeggiDatiPLC::IsLoaded())
        FormLeggiDatiPLC::Unload();
    g_sim->stop();
    g_sim.reset();
    g_ui.reset();
    qunsetenv("LADRIX_COM13");
    delete g_folder;
}

// Line seconds of one request of n registers: request, reply, and the frame gap before each.
double lineSeconds(int n)
{
    return benchsupport::modbusExchangeSeconds(8, 5 + 2 * n, kRate);
}

void Ticks(benchmark::State& state)
{
    const int step = static_cast<int>(state.range(0)); // register distance between rows
    {
        std::unique_ptr<dao::Database> db = dao::Database::Open(g_folder->filePath(QStringLiteral("FileInc/DatiKR470A_ita.mdb")));
        db->Execute(QStringLiteral("DELETE FROM TabSistema"));
        for (int r = 1; r <= kRows; ++r)
            db->Execute(QStringLiteral("INSERT INTO TabSistema VALUES (?, ?, ?, '', 8, '', '', '', 0, 0)"),
                        {r, QStringLiteral("row %1").arg(r), 100 + (r - 1) * step});
    }
    FormLeggiDatiPLC& w = FormLeggiDatiPLC::Load();
    w.SetOffLine();
    w.SetOnLine();
    w.TmrRefresh->stop(); // back to back, not every 200 ms
    const bool contiguous = (kRows - 1) * step + 1 <= 20;
    const double lineSecondsPerTick = contiguous ? lineSeconds(kRows) : kRows * lineSeconds(1);
    QElapsedTimer clock;
    clock.start();
    for (auto _ : state) {
        w.TmrRefresh_Timer();
        if (w.OfflineFlag) {
            state.SkipWithError("the refresh failed and went off-line");
            break;
        }
    }
    const double seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    const double regs = static_cast<double>(state.iterations()) * kRows;
    const double lineLimit = kRows / lineSecondsPerTick;
    state.counters["regs_per_s"] = benchmark::Counter(regs, benchmark::Counter::kIsRate);
    state.counters["line_limit_regs_per_s"] = lineLimit;
    state.counters["of_line_limit"] = seconds > 0 ? regs / seconds / lineLimit : 0;
    state.SetLabel(contiguous ? "18 rows, one request a tick" : "18 rows, 18 requests a tick");
    FormLeggiDatiPLC::Unload();
}

BENCHMARK(Ticks)->Arg(1)->Arg(10)->UseRealTime()->MinTime(1.0)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return benchsupport::benchmarkMain<QApplication>(argc, argv, setUp, tearDown);
}
