// Saving a project of 10,000 sheet rows against writing its bytes (through a temporary file and
// a rename, as the project writer does), and opening it against reading its bytes, each timed in
// turn with its reference, so the ratio shows whatever the machine. And reading an lx4 file of
// 606 rows, the format's largest band, against reading its bytes. And opening a small file whose
// one cell lies on the sheet's last row, so the sheet grows to its limit, against that growth.
#include "bench/benchmain.h"
#include "bench/inturn.h"
#include "core/c_file.h"
#include "core/legacy_files.h"
#include "core/model_selection.h"
#include "core/model_state.h"
#include "core/modulo_db.h"
#include "core/modulo_fs.h"
#include "core/project_ui.h"
#include "core/sheet.h"
#include "core/state.h"
#include "core/vartable.h"
#include "platform/shell/paths.h"
#include "platform/vb/err.h"
#include "platform/vb/programstate.h"
#include "platform/vb/record.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <chrono>

namespace {

constexpr int kRows = 10000;
const QString kModel = QStringLiteral("KR470A");

// No windows: what the readers ask of them is answered by nothing.
class BenchUi : public core::ProjectUi {
public:
    QString userDatabaseName() const override { return userDb; }
    void setStatusText(const QString&) override {}
    void setCaption(const QString&) override {}
    void redrawPage() override {}
    void unloadVariableWindow() override {}
    void releaseSymbolView() override {}
    void sheetRowsAdded(int) override {}
    QString userDb;
};

constexpr int kLx4Rows = 606;

QTemporaryDir* g_folder = nullptr;
BenchUi g_ui;

QString distDir()
{
    return QStringLiteral(LADRIX_DIST_DIR);
}

QString projectPath()
{
    return QDir(g_folder->path()).filePath(QStringLiteral("bench.lxp"));
}

// A full ladder: every row holds the rail, contacts on the odd columns, wires between them, a
// coil at the end, and every tenth row a comment and a four-parameter instruction.
void fillSheet()
{
    core::InizializzaMemoriaCelle();
    Variabili_A::GrowSheet(int16_t(kRows - core::StartSheetRows));
    core::InizializzaFoglioVariabili();
    core::Sheet& s = core::sheet();
    for (int r = 0; r < kRows; ++r) {
        s.IndiceBitMapCella_RC(r, 0) = core::VCC;
        for (int c = 1; c < 17; ++c) {
            const bool contact = c % 2 == 1;
            s.IndiceBitMapCella_RC(r, c) = contact ? core::NA : core::WIRE;
            if (contact) {
                s.TestoFunzioneLogicaEnumero_RC(r, c) = QStringLiteral("I%1").arg(c);
                s.IndiceTipoFunzioneLogicaCella_RC(r, c) = 0;
                s.NumeroFunzioneLogicaCella_RC(r, c) = int16_t(c - 1);
            }
        }
        s.IndiceBitMapCella_RC(r, 17) = core::BOB;
        s.TestoFunzioneLogicaEnumero_RC(r, 17) = QStringLiteral("Q%1").arg(r % 64);
        if (r % 10 == 0) {
            s.TestoDescrizioneCella_RC(r, 1) = QStringLiteral("rung %1: start of the conveyor sequence").arg(r);
            s.IndiceBitMapCella_RC(r, 5) = core::IFF;
            s.TestoParametriFunzioneLogica_RC(r, 5) = QStringLiteral("D1 D2 D3 D4");
            for (int k = 0; k < 4; ++k) {
                s.ValoreParametro_NRC0(k, r, 5) = r * 4 + k;
                s.AuxALParametro_NRC0(k, r, 5) = int16_t(10 + k);
                s.TipoParametro_NRC0(k, r, 5) = 1;
            }
        }
    }
    Modulo_SchedaVar::IndexedVarTable table(Modulo_SchedaVar::VarTable());
    for (int i = 0; i < 200; ++i)
        Modulo_SchedaVar::AddVarUse(table, QStringLiteral("M%1").arg(i), i, i * 18);
}

QString lx4Path()
{
    return QDir(g_folder->path()).filePath(QStringLiteral("bench.lx4"));
}

// The sheet's first rows as an lx4 file: cells, the unread records, the trailer.
void writeLx4()
{
    vb::RecordWriter w(qsizetype(kLx4Rows * core::SheetColumns + C_File::LegacyTrailerGap) * C_File::LegacyRecordLength);
    for (int r = 0; r < kLx4Rows; ++r)
        for (int c = 0; c < core::SheetColumns; ++c)
            C_File::WriteLegacyCell(w, r, c);
    w.bytes(QByteArray((C_File::LegacyTrailerGap - 1) * C_File::LegacyRecordLength, '\0'));
    w.fixedText(kModel, 32).fixedText(QStringLiteral("MODBUS-SLAVE"), 32).fixedText(QStringLiteral("MODBUS-SLAVE"), 32);
    w.bytes(QByteArray(C_File::LegacyRecordLength - 3 * 32, '\0'));
    vb::writeFileAtomically(lx4Path(), w.data());
}

QString farPath()
{
    return QDir(g_folder->path()).filePath(QStringLiteral("far.lxp"));
}

void writeFar()
{
    core::InizializzaMemoriaCelle();
    Variabili_A::GrowSheet(int16_t(core::MaxSheetRows - core::StartSheetRows));
    core::sheet().IndiceBitMapCella_RC(core::MaxSheetRows - 1, 3) = core::WIRE;
    core::project().ProjectFile = farPath();
    ModuloFS::SaveFileLxp();
}

void setUp()
{
    g_folder = new QTemporaryDir;
    const QDir program(g_folder->path());
    program.mkpath(QStringLiteral("FileInc"));
    program.mkpath(QStringLiteral("Vostek/") + kModel);
    const QDir installed(QDir(distDir()).filePath(QStringLiteral("FileInc")));
    for (const QString& name : {QStringLiteral("var.mdb"), QStringLiteral("UserTable.mdb"), QStringLiteral("DatiKR470A_ita.mdb")})
        QFile::copy(installed.filePath(name), program.filePath(QStringLiteral("FileInc/") + name));
    QFile::copy(installed.filePath(QStringLiteral("UserTable.mdb")), program.filePath(QStringLiteral("FileInc/DBswap.mdb")));
    QFile::copy(installed.filePath(QStringLiteral("UserTable.mdb")), program.filePath(QStringLiteral("FileInc/DBswapTMP.mdb")));
    qputenv("LADRIX40_ROOT", g_folder->path().toLocal8Bit());
    shell::setExeDirForTests(g_folder->path());

    vb::resetProgramState();
    core::app().AppPath = g_folder->path();
    core::sheetView().VisibleRows = 28;
    core::settings().PlcType = kModel;
    C_File::SelectPlcModel();
    ModuloFS::GetPlcDatabaseName();
    g_ui.userDb = QStringLiteral("DatiKR470A_ita.mdb");
    core::setProjectUi(&g_ui);
    writeFar();
    fillSheet();
    core::project().ProjectFile = projectPath();
    ModuloFS::SaveFileLxp();
    writeLx4();
}

// Each save against writing the same bytes, held in memory as the save holds the project,
// through a temporary file, synced and renamed as the save writes them (vs_write).
void BM_SaveProject(benchmark::State& state)
{
    const QString copy = QDir(g_folder->path()).filePath(QStringLiteral("copy.bin"));
    const QByteArray bytes = vb::readWholeFile(projectPath());
    benchsupport::InTurn times;
    for (auto _ : state)
        times.time(
            [] {
                core::project().ProjectFile = projectPath();
                ModuloFS::SaveFileLxp();
            },
            [&] { vb::writeFileAtomically(copy, bytes); });
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes.size());
    state.counters["file_MB"] = double(bytes.size()) / 1e6;
    times.report(state, "vs_write");
}

// The file's bytes read whole into a fresh buffer, the plain way.
QByteArray rawRead(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

// Each open (the sheet emptied and the file read, checked and taken in, as the open command
// does) against reading the same file whole into a fresh buffer (vs_read).
void BM_OpenProject(benchmark::State& state)
{
    benchsupport::InTurn times;
    for (auto _ : state)
        times.time(
            [] {
                core::project().ProjectFile = projectPath();
                core::InizializzaFoglioVariabili();
                ModuloFS::LoadFileLxp();
            },
            [] { benchmark::DoNotOptimize(rawRead(projectPath())); });
    state.SetBytesProcessed(int64_t(state.iterations()) * QFileInfo(projectPath()).size());
    times.report(state, "vs_read");
}

// The reference alone: the same bytes written through a temporary file and a rename.
void BM_WriteSameBytes(benchmark::State& state)
{
    const QString copy = QDir(g_folder->path()).filePath(QStringLiteral("copy.bin"));
    const QByteArray bytes = vb::readWholeFile(projectPath());
    for (auto _ : state)
        vb::writeFileAtomically(copy, bytes);
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes.size());
}

// Each read of the lx4 file (the sheet emptied, the file read and taken in) against reading its
// bytes whole, timed in turn (vs_bytes).
void BM_ReadLx4(benchmark::State& state)
{
    benchsupport::InTurn times;
    for (auto _ : state)
        times.time(
            [] {
                core::project().ProjectFile = lx4Path();
                core::InizializzaFoglioVariabili();
                C_File::LoadFileLx4();
            },
            [] { benchmark::DoNotOptimize(vb::readWholeFile(lx4Path())); });
    state.SetBytesProcessed(int64_t(state.iterations()) * QFileInfo(lx4Path()).size());
    times.report(state, "vs_bytes");
}

// The reference alone: the same file's bytes read whole.
void BM_ReadLx4Bytes(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(vb::readWholeFile(lx4Path()));
    state.SetBytesProcessed(int64_t(state.iterations()) * QFileInfo(lx4Path()).size());
}

// From a fresh sheet each time, against growing a fresh sheet to the same limit, which the open
// cannot avoid, timed in turn (vs_grow). Run alone (--benchmark_filter) it shows a program that
// has just started, whose memory is not yet mapped: about ten times the time after the other
// cases.
void BM_OpenCellOnTheLastRow(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    benchsupport::InTurn times;
    for (auto _ : state) {
        core::InizializzaMemoriaCelle();
        auto from = Clock::now();
        core::project().ProjectFile = farPath();
        ModuloFS::LoadFileLxp();
        const double open = std::chrono::duration<double>(Clock::now() - from).count();
        core::InizializzaMemoriaCelle();
        from = Clock::now();
        Variabili_A::GrowSheet(int16_t(core::MaxSheetRows - core::StartSheetRows));
        times.add(open, std::chrono::duration<double>(Clock::now() - from).count());
        state.SetIterationTime(open);
    }
    state.counters["file_bytes"] = double(QFileInfo(farPath()).size());
    times.report(state, "vs_grow");
}

BENCHMARK(BM_WriteSameBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveProject)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenProject)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadLx4Bytes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadLx4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenCellOnTheLastRow)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    argv = benchsupport::withDefaultMinTime(argc, argv, "5");
    return benchsupport::benchmarkMain<QCoreApplication>(argc, argv, setUp, [] {
        core::setProjectUi(nullptr);
        C_File::CloseVarDatabase();
        delete g_folder;
    });
}
