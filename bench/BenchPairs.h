#pragma once

#include "RatioTable.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <string>
#include <vector>

// A figure and its floor, timed in alternation within every iteration of one benchmark, so that
// both see the same machine at the same moment; the ratio of the two is what a run reports.
class BenchPairs {
public:
    struct Case {
        std::function<void()> figure;
        std::function<void()> floor;
        // After the timed loop: empty when all is well, else what went wrong.
        std::function<std::string()> verify;
    };
    // Called once per repetition, outside the timing; may call state.SkipWithError.
    using Setup = std::function<Case(benchmark::State&)>;

    using Pair = RatioTable::Pair;
    using Linearity = RatioTable::Linearity;

    static void add(const std::string& name, const std::string& floorName, double goal,
                    Setup setup);
    // Time of the large pair's figure over the small one's, expected within [low, high].
    static void addLinearity(const std::string& name, const std::string& small,
                             const std::string& large, double low, double high);

    // Runs every registered pair and prints the ratio table of them; the exit code for main.
    static int run(int argc, char** argv);

private:
    static std::vector<Pair>& pairs_();
    static std::vector<Linearity>& linearities_();
};
