#pragma once
// A benchmark of the terminal's work runs on the heap the terminal sets at
// its start (HeapPolicy.h), so it measures the work as it runs there.
#include "HeapPolicy.h"

#include <benchmark/benchmark.h>

#define BENCHMARK_MAIN_WITH_PROGRAM_HEAP()                                  \
    int main(int argc, char** argv) {                                      \
        HeapPolicy::apply();                                               \
        benchmark::Initialize(&argc, argv);                                \
        if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;  \
        benchmark::RunSpecifiedBenchmarks();                               \
        benchmark::Shutdown();                                             \
        return 0;                                                          \
    }
