#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

// The console report (medians only, when there are repetitions), followed by a table of each
// figure, its floor and their ratio (medians over the repetitions), and of the linearity checks.
class RatioTable : public benchmark::ConsoleReporter {
public:
    // The rows of the table, by the names of the benchmarks that report their figures.
    struct Pair {
        std::string name;
        std::string floorName;
        double goal;  // greatest acceptable ratio; 0 when there is none
    };
    struct Linearity {
        std::string name;
        std::string small;
        std::string large;
        double low;
        double high;
    };

    RatioTable(std::vector<Pair> pairs, std::vector<Linearity> linearities)
        : pairs_(std::move(pairs)), linearities_(std::move(linearities)) {}

    void ReportRuns(const std::vector<Run>& runs) override;
    void Finalize() override;

    // Some benchmark reported an error.
    bool failed() const { return !errors_.empty(); }

private:
    struct Figures {
        double seconds = 0;
        double floorSeconds = 0;
        double ratio = 0;
        bool median = false;
    };
    std::vector<Pair> pairs_;
    std::vector<Linearity> linearities_;
    std::map<std::string, Figures> figures_;
    std::vector<std::string> errors_;
};
