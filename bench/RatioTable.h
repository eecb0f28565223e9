#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

// The console report (medians only, when there are repetitions), followed by a table of each
// figure, its floor and their ratio (medians over the repetitions), and of the linearity checks.
class RatioTable : public benchmark::ConsoleReporter {
public:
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
    std::map<std::string, Figures> figures_;
    std::vector<std::string> errors_;
};
