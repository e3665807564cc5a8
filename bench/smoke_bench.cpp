#include <benchmark/benchmark.h>

#include "support/allocation_counter.h"

// Every allocation figure below rests on the hook; it fails loudly if the hook does not count.
static void BM_AllocationHookSelfTest(benchmark::State& state) {
    if (!alloc_count::CounterWorks()) {
        state.SkipWithError("the allocation hook does not count allocations");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(alloc_count::Allocations());
}
BENCHMARK(BM_AllocationHookSelfTest)->Iterations(1);

int main(int argc, char** argv) {
    if (!alloc_count::CounterWorks()) return 2;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
