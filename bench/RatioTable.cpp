#include "RatioTable.h"

#include <cstdio>
#include <optional>
#include <ostream>
#include <set>

namespace {

std::string formatTime(double seconds) {
    char text[32];
    if (seconds >= 1e-1)
        std::snprintf(text, sizeof text, "%.3f s", seconds);
    else if (seconds >= 1e-4)
        std::snprintf(text, sizeof text, "%.3f ms", seconds * 1e3);
    else
        std::snprintf(text, sizeof text, "%.2f us", seconds * 1e6);
    return text;
}

double counter(const benchmark::BenchmarkReporter::Run& run, const char* name) {
    const auto it = run.counters.find(name);
    return it == run.counters.end() ? 0 : it->second.value;
}

// Google Benchmark 1.8 turned a run's error into a skip (Debian 12 has 1.7, Debian 13 1.9).
template <typename R>
std::optional<std::string> failureOf(const R& run) {
    if constexpr (requires { run.error_occurred; }) {
        if (run.error_occurred) return run.error_message;
    } else {
        if (run.skipped) return run.skip_message;
    }
    return std::nullopt;
}

}  // namespace

void RatioTable::ReportRuns(const std::vector<Run>& runs) {
    // Of the aggregates, only the medians are shown: the table is made of them.
    std::vector<Run> shown;
    for (const Run& run : runs)
        if (run.run_type != Run::RT_Aggregate || run.aggregate_name == "median")
            shown.push_back(run);
    ConsoleReporter::ReportRuns(shown);
    for (const Run& run : runs) {
        const std::string& name = run.run_name.function_name;
        if (const auto failure = failureOf(run)) {
            errors_.push_back(name + ": " + *failure);
            continue;
        }
        const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
        Figures& f = figures_[name];
        // A median, once there, outranks single repetitions.
        if (!median && (run.run_type == Run::RT_Aggregate || f.median)) continue;
        f.seconds = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
        f.floorSeconds = counter(run, "floor_us") * 1e-6;
        f.ratio = counter(run, "ratio");
        f.median = median;
    }
}

void RatioTable::Finalize() {
    std::ostream& out = GetOutputStream();
    char line[256];
    out << "\nFigure against floor (medians; each iteration times both, in turn)\n";
    std::snprintf(line, sizeof line, "%-28s %12s %12s %7s %7s\n", "benchmark", "figure", "floor",
                  "ratio", "goal");
    out << line;
    for (const Pair& pair : pairs_) {
        const auto it = figures_.find(pair.name);
        if (it == figures_.end()) continue;  // filtered out or failed
        const Figures& f = it->second;
        std::string goal = "-";
        std::string verdict;
        if (pair.goal > 0) {
            std::snprintf(line, sizeof line, "<=%.2f", pair.goal);
            goal = line;
            verdict = f.ratio <= pair.goal ? "  ok" : "  OVER";
        }
        std::snprintf(line, sizeof line, "%-28s %12s %12s %7.2f %7s%s\n", pair.name.c_str(),
                      formatTime(f.seconds).c_str(), formatTime(f.floorSeconds).c_str(), f.ratio,
                      goal.c_str(), verdict.c_str());
        out << line;
    }
    for (const Linearity& lin : linearities_) {
        const auto small = figures_.find(lin.small);
        const auto large = figures_.find(lin.large);
        if (small == figures_.end() || large == figures_.end()) continue;
        const double ratio = large->second.seconds / small->second.seconds;
        const double floorRatio = large->second.floorSeconds / small->second.floorSeconds;
        const bool ok = ratio >= lin.low && ratio <= lin.high;
        std::snprintf(line, sizeof line, "%-28s %11.2fx %11.2fx %7s %.0fx-%.0fx%s\n",
                      lin.name.c_str(), ratio, floorRatio, "", lin.low, lin.high,
                      ok ? "  ok" : "  OUTSIDE");
        out << line;
    }
    out << "\nFloors:\n";
    std::set<std::string> shown;
    for (const Pair& pair : pairs_) {
        if (!figures_.count(pair.name) || !shown.insert(pair.floorName).second) continue;
        out << "  " << pair.name.substr(0, pair.name.find('/')) << ": " << pair.floorName << "\n";
    }
    for (const std::string& error : errors_) out << "ERROR " << error << "\n";
    out.flush();
}
