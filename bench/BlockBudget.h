#pragma once

// Times one audio block per iteration and reports "budget_percent": the
// block's share of its real-time budget (the block's length in seconds).
// Benchmarks that use it register with ->UseManualTime().

#include <benchmark/benchmark.h>
#include <chrono>

namespace benchsupport
{
    template <typename Block>
    void measureBlocks (benchmark::State& state, double budgetSeconds, Block&& block)
    {
        double total = 0.0;

        for (auto _ : state)
        {
            const auto start = std::chrono::steady_clock::now();
            block();
            const auto seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
            state.SetIterationTime (seconds);
            total += seconds;
        }

        if (state.iterations() > 0)
            state.counters["budget_percent"] = 100.0 * total / (double) state.iterations() / budgetSeconds;
    }
}
