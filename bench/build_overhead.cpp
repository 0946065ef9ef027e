// The build of a generated 2,000-row MT640 sheet (every tool, the message table, the headers,
// the copies and the memory image) against the bare cross tools in the same run, each timed in
// every iteration. vs_script: against exactly the commands the tools ran for it (compile, link,
// convert, in their order, nothing else). vs_gcc: against the cross compiler alone on the same
// C files.
#include "bench/benchmain.h"
#include "bench/laddersheet.h"
#include "bench/buildsupport.h"
#include "bench/inturn.h"
#include "compiler/b_compiler.h"
#include "core/model_state.h"
#include "core/sheet.h"
#include "core/state.h"
#include "core/texts.h"
#include "platform/dao/dao.h"
#include "platform/vb/programstate.h"
#include "tests/support/skips.h"
#include "tests/support/scopedenv.h"
#include "tools/h8tools/toolcommon.h"

#include <string>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kRows = 2000;
const QString kModel = QStringLiteral("MT640");

std::unique_ptr<QTemporaryDir> g_root;
std::unique_ptr<dao::Database> g_db;
std::vector<h8tools::LoggedCommand> g_script; // what the tools ran for the build

benchsupport::BuildStatus g_status;

QString modelDir()
{
    return g_root->path() + QStringLiteral("/Vostek/") + kModel;
}

// The installed model folder copied (the build writes into it), the tool folders linked.
void installModel()
{
    benchsupport::installModelFolder(QStringLiteral(LADRIX_DIST_DIR), g_root->path(), kModel);
    // The bare compiler finds the header only under the name the sources include.
    QFile::copy(modelDir() + QStringLiteral("/DefVar.h"), modelDir() + QStringLiteral("/defvar.h"));
}

// One build with the tools logging their commands and keeping their work folders (under the
// root, gone with it), so the script can run them again as they stand. A build before it
// assembles the message table, which the repeated builds then reuse.
void recordScript()
{
    B_Compiler::Build();
    const QString log = g_root->path() + QStringLiteral("/commands.log");
    const QString kept = g_root->path() + QStringLiteral("/kept");
    QDir().mkpath(kept);
    {
        const testsupport::ScopedEnv tmp("TMPDIR", kept);
        const testsupport::ScopedEnv logging(h8tools::kCommandLogSetting, log);
        B_Compiler::Build();
    }
    if (core::project().BuildState != core::Built || !QFileInfo::exists(log))
        return; // BM_Build says why
    try {
        g_script = h8tools::readCommandLog(log.toStdString());
    } catch (const h8tools::Failure& f) {
        vb::raise(vb::ErrInvalidCall, QStringLiteral("bench"), QString::fromStdString(f.message));
    }
}

void setUp()
{
    g_root = std::make_unique<QTemporaryDir>();
    qputenv("LADRIX40_ROOT", g_root->path().toLocal8Bit());
    vb::resetProgramState();
    installModel();
    QDir().mkpath(g_root->path() + QStringLiteral("/app"));
    g_db = dao::Database::Open(QStringLiteral(LADRIX_DIST_DIR "/FileInc/var.mdb"), true);
    Variabili_A::SetLingueRecordset(g_db->OpenTable(QStringLiteral("Lingue")));
    B_Compiler::setCompilerUi(&g_status);
    core::settings().PlcType = kModel;
    core::app().AppPath = g_root->path() + QStringLiteral("/app");
    core::project().ProjectFile = g_root->path() + QStringLiteral("/Plant.lxp");
    core::project().PlcChosen = true;
    core::model().PlcFileExtension = QStringLiteral("Utente.c");
    core::model().CompilerType = QStringLiteral("H8-2148");
    core::model().FlashSize = 786432;
    core::model().MaxNodes = 32767;
    core::InizializzaMemoriaCelle();
    core::InizializzaFoglioVariabili();
    benchsupport::drawRepeatedRungs(kRows);
    if (!B_Compiler::Compile())
        vb::raise(vb::ErrInvalidCall, QStringLiteral("bench"), QStringLiteral("the sheet did not pass the connection check"));
    recordScript();
}

// The cross compiler alone on the files the build compiles, with their options; -1 when one
// of them did not compile.
double plainCompileSeconds()
{
    const QString gcc = QStandardPaths::findExecutable(QStringLiteral("h8300-hms-gcc"));
    QElapsedTimer clock;
    clock.start();
    for (const char* source : {"ladder.c", "ladder1.c", "ladder2.c", "ladder3.c", "Call.c", "User.c"}) {
        QProcess p;
        p.setWorkingDirectory(modelDir());
        p.start(gcc, {QStringLiteral("-ms"), QStringLiteral("-std=gnu89"), QStringLiteral("-O2"), QStringLiteral("-I"), modelDir(),
                      QStringLiteral("-c"), QLatin1String(source), QStringLiteral("-o"), QStringLiteral("/dev/null")});
        if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            return -1;
    }
    return double(clock.nsecsElapsed()) / 1e9;
}

// The logged commands run bare, in order; -1 when one of them failed.
double scriptSeconds()
{
    QElapsedTimer clock;
    clock.start();
    for (const h8tools::LoggedCommand& c : g_script) {
        try {
            if (h8tools::run(c.program, c.args, c.workDir).exitCode != 0)
                return -1;
        } catch (const h8tools::Failure& f) {
            std::fprintf(stderr, "%s\n", f.message.c_str());
            return -1;
        }
    }
    return double(clock.nsecsElapsed()) / 1e9;
}

// Each build, then the bare commands it ran, then the cross compiler alone on its C files, in
// turn: vs_script and vs_gcc are the median build against the median of each.
void BM_Build(benchmark::State& state)
{
    if (QStandardPaths::findExecutable(QStringLiteral("h8300-hms-gcc")).isEmpty()) {
        state.SkipWithError((std::string(testsupport::kNotInstalled) + "h8300-hms-gcc").c_str());
        return;
    }
    if (g_script.empty()) {
        state.SkipWithError(qPrintable(QStringLiteral("the tools logged no commands: ") + g_status.last));
        return;
    }
    benchsupport::InTurn againstScript;
    benchsupport::InTurn againstGcc;
    QElapsedTimer clock;
    for (auto _ : state) {
        clock.start();
        B_Compiler::Build();
        const double build = double(clock.nsecsElapsed()) / 1e9;
        state.SetIterationTime(build);
        const double bare = scriptSeconds();
        if (bare < 0) {
            state.SkipWithError("a logged command failed when run again");
            return;
        }
        const double gcc = plainCompileSeconds();
        if (gcc < 0) {
            state.SkipWithError("the cross compiler failed on the generated files");
            return;
        }
        againstScript.add(build, bare);
        againstGcc.add(build, gcc);
    }
    if (core::project().BuildState != core::Built)
        state.SkipWithError(qPrintable(QStringLiteral("not built: ") + g_status.last));
    state.counters["commands"] = double(g_script.size());
    state.counters["script_s"] = againstScript.referenceMedian();
    state.counters["gcc_s"] = againstGcc.referenceMedian();
    againstScript.report(state, "vs_script");
    againstGcc.report(state, "vs_gcc");
}

void BM_PlainCompile(benchmark::State& state)
{
    for (auto _ : state)
        plainCompileSeconds();
}

BENCHMARK(BM_Build)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_PlainCompile)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    argv = benchsupport::withDefaultMinTime(argc, argv, "15");
    return benchsupport::benchmarkMain<QCoreApplication>(argc, argv, setUp, [] {
        vb::resetProgramState();
        g_db.reset();
        g_root.reset();
    });
}
