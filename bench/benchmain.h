#pragma once
// The body of a benchmark program's main(), after it made its application object: the set-up,
// every benchmark asked for, then the tear-down. A set-up that fails says why and ends with 1.
#include "platform/vb/err.h"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace benchsupport {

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
    return 0;
}

} // namespace benchsupport
