// The export of the built program for the downloader, on an MT560 image with its logic image,
// against copying the same file (read whole, written beside and renamed), timed in turn, so the
// ratio shows whatever the machine.
#include "bench/benchmain.h"
#include "bench/inturn.h"
#include "core/build_inputs.h"
#include "core/lxbin_export.h"
#include "core/project_ui.h"
#include "core/state.h"
#include "platform/vb/programstate.h"
#include "platform/vb/record.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// Kernel area, firmware area, program area and a logic image of an MT560.
constexpr qsizetype kImageSize = 0x1000 + 0x1F000 + 0x60000 + 0x30001;

class BenchUi : public core::ProjectUi {
public:
    void setBusyPointer(bool) override {}
};

QTemporaryDir* g_folder = nullptr;
BenchUi g_ui;

QString memoPath()
{
    return QDir(g_folder->path()).filePath(QStringLiteral("Vostek/MT560/MemoFirmLadd.bin"));
}

QString exportPath()
{
    return QDir(g_folder->path()).filePath(QStringLiteral("bench.lxbin"));
}

void setUp()
{
    g_folder = new QTemporaryDir;
    QDir(g_folder->path()).mkpath(QStringLiteral("Vostek/MT560"));
    qputenv("LADRIX40_ROOT", g_folder->path().toLocal8Bit());
    QByteArray image(kImageSize, '\0');
    for (qsizetype i = 0; i < kImageSize; ++i)
        image[i] = char(i % 251);
    vb::writeFileAtomically(memoPath(), image);

    vb::resetProgramState();
    core::setProjectUi(&g_ui);
    core::settings().PlcType = QStringLiteral("MT560");
    core::ProjectState& p = core::project();
    p.PlcChosen = true;
    p.BuildState = core::Built;
    p.IdPlc = 41;
    p.ProjectFile = QDir(g_folder->path()).filePath(QStringLiteral("bench.lxp"));
    core::recordBuild(core::currentBuildInputs());
}

// Each export against copying the same image, read whole and written through a temporary file
// and a rename, timed in turn (vs_copy).
void BM_ExportMT560(benchmark::State& state)
{
    const QString copy = QDir(g_folder->path()).filePath(QStringLiteral("copy.bin"));
    benchsupport::InTurn times;
    for (auto _ : state)
        times.time([] { ExportCommands::MenuEsportaFileLXBIN_Click(); },
                   [&] { vb::writeFileAtomically(copy, vb::readWholeFile(memoPath())); });
    times.report(state, "vs_copy");
    if (QFileInfo(exportPath()).size() != kImageSize - 0x1000 + 8)
        state.SkipWithError("the export wrote no file");
    state.SetBytesProcessed(int64_t(state.iterations()) * kImageSize);
}

// The reference alone: the same image read whole and written through a temporary file and a rename.
void BM_CopySameBytes(benchmark::State& state)
{
    const QString copy = QDir(g_folder->path()).filePath(QStringLiteral("copy.bin"));
    for (auto _ : state)
        vb::writeFileAtomically(copy, vb::readWholeFile(memoPath()));
    state.SetBytesProcessed(int64_t(state.iterations()) * kImageSize);
}

BENCHMARK(BM_CopySameBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportMT560)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return benchsupport::benchmarkMain<QCoreApplication>(argc, argv, setUp, [] {
        core::setProjectUi(nullptr);
        delete g_folder;
    });
}
