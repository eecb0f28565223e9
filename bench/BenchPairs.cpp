#include "BenchPairs.h"

#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

void runPair(benchmark::State& state, const BenchPairs::Setup& setup) {
    BenchPairs::Case c = setup(state);
    if (state.error_occurred()) return;
    double figureTotal = 0;
    double floorTotal = 0;
    bool figureFirst = true;
    for (auto _ : state) {
        // Alternating the order cancels whatever the first of the two leaves warm for the other.
        const auto t0 = Clock::now();
        figureFirst ? c.figure() : c.floor();
        const auto t1 = Clock::now();
        figureFirst ? c.floor() : c.figure();
        const auto t2 = Clock::now();
        const double first = seconds(t1 - t0);
        const double second = seconds(t2 - t1);
        const double figure = figureFirst ? first : second;
        figureTotal += figure;
        floorTotal += figureFirst ? second : first;
        state.SetIterationTime(figure);
        figureFirst = !figureFirst;
    }
    if (c.verify) {
        const std::string problem = c.verify();
        if (!problem.empty()) {
            state.SkipWithError(problem.c_str());
            return;
        }
    }
    using benchmark::Counter;
    state.counters["floor_us"] = Counter(floorTotal * 1e6, Counter::kAvgIterations);
    state.counters["ratio"] = floorTotal > 0 ? figureTotal / floorTotal : 0;
}

}  // namespace

std::vector<BenchPairs::Pair>& BenchPairs::pairs_() {
    static std::vector<Pair> all;
    return all;
}

std::vector<BenchPairs::Linearity>& BenchPairs::linearities_() {
    static std::vector<Linearity> all;
    return all;
}

void BenchPairs::add(const std::string& name, const std::string& floorName, double goal,
                     Setup setup) {
    pairs_().push_back({name, floorName, goal});
    benchmark::RegisterBenchmark(
        name.c_str(),
        [setup = std::move(setup)](benchmark::State& state) { runPair(state, setup); })
        ->UseManualTime()
        ->Unit(benchmark::kMicrosecond);
}

void BenchPairs::addLinearity(const std::string& name, const std::string& small,
                              const std::string& large, double low, double high) {
    linearities_().push_back({name, small, large, low, high});
}

int BenchPairs::run(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
    RatioTable table(pairs_(), linearities_());
    benchmark::RunSpecifiedBenchmarks(&table);
    benchmark::Shutdown();
    return table.failed() ? 1 : 0;
}
