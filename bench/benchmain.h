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
    benchmark::RunSpecifiedBenchmarks();
    tearDown();
    benchmark::Shutdown();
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
