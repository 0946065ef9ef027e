#pragma once
// The body of a benchmark program's main(), after it made its application object: the set-up,
// every benchmark asked for, then the tear-down. A set-up that fails says why and ends with 1.
#include "platform/shell/paths.h"
#include "platform/vb/err.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace benchsupport {

// A program folder in a scratch directory holding these files of the installed tree's FileInc;
// the installation root and the executable's folder point at it.
inline QTemporaryDir* makeProgramFolder(const QString& distDir, const QStringList& fileIncFiles)
{
    auto* folder = new QTemporaryDir;
    const QDir program(folder->path());
    program.mkpath(QStringLiteral("FileInc"));
    const QDir installed(QDir(distDir).filePath(QStringLiteral("FileInc")));
    for (const QString& name : fileIncFiles)
        QFile::copy(installed.filePath(name), program.filePath(QStringLiteral("FileInc/") + name));
    qputenv("LADRIX40_ROOT", folder->path().toLocal8Bit());
    shell::setExeDirForTests(folder->path());
    return folder;
}

// The command line with a minimum time per benchmark of its own, unless it names one: for the
// programs whose work takes seconds, so that a run by hand times enough of it to repeat (ctest
// names its own, the shortest).
inline char** withDefaultMinTime(int& argc, char** argv, const char* seconds)
{
    static std::vector<std::string> kept;
    static std::vector<char*> args;
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--benchmark_min_time", 20) == 0)
            return argv;
    kept.assign(argv, argv + argc);
    kept.push_back(std::string("--benchmark_min_time=") + seconds);
    args.clear();
    for (std::string& a : kept)
        args.push_back(a.data());
    args.push_back(nullptr);
    argc = int(kept.size());
    return args.data();
}

// The report Google Benchmark would give (--benchmark_format, colour only on a terminal), counting
// the runs that stopped with an error (a missing tool, a frame not acknowledged, a build that
// failed): a figure that was never measured must not pass.
class ErrorCountingReporter : public benchmark::BenchmarkReporter {
public:
    int errors = 0;

    bool ReportContext(const Context& context) override { return shown_->ReportContext(context); }
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.error_occurred)
                ++errors;
        shown_->ReportRuns(runs);
    }
    void Finalize() override { shown_->Finalize(); }

private:
    // The library's own, made from the command line's flags; it keeps it.
    benchmark::BenchmarkReporter* shown_ = benchmark::CreateDefaultDisplayReporter();
};

// Ends non-zero when a set-up or any run failed.
template <class SetUp, class TearDown>
int runBenchmarks(int& argc, char** argv, SetUp setUp, TearDown tearDown)
{
    benchmark::Initialize(&argc, argv);
    try {
        setUp();
    } catch (const vb::Error& e) {
        std::fprintf(stderr, "set-up failed: %s\n", qPrintable(e.description()));
        return 1;
    }
    ErrorCountingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    tearDown();
    benchmark::Shutdown();
    if (reporter.errors > 0) {
        std::fprintf(stderr, "%d run(s) reported an error: nothing was measured there\n", reporter.errors);
        return 1;
    }
    return 0;
}

// A benchmark program's main(): its application object (QApplication where windows are drawn,
// offscreen unless a platform is named), then runBenchmarks.
template <class App, class SetUp, class TearDown>
int benchmarkMain(int argc, char** argv, SetUp setUp, TearDown tearDown)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    App app(argc, argv);
    return runBenchmarks(argc, argv, setUp, tearDown);
}

template <class App>
int benchmarkMain(int argc, char** argv)
{
    return benchmarkMain<App>(argc, argv, [] {}, [] {});
}

} // namespace benchsupport
