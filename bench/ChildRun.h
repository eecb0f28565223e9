#pragma once

#include <map>
#include <string>
#include <vector>

// A child process whose "step value" lines are collected, stopped by a watchdog when it prints
// nothing for a while: a step that freezes the window is cut off instead of hanging the run.
struct ChildRun {
    std::map<std::string, double> figures;
    // The child was killed by the watchdog after the last figure it printed.
    bool cutOff = false;
    // It ended on its own with a failure (exit status or signal), or could not be started.
    bool failed = false;
    // Peak resident memory of the whole child, also when it was killed.
    long peakKiB = 0;

    bool has(const std::string& step) const { return figures.count(step) != 0; }

    // Runs program with arguments; each printed line resets the watchdog. The child may use at
    // most memoryLimitBytes of address space, so a paste that grows without bound fails there
    // instead of taking the machine's memory.
    static ChildRun run(const std::string& program, const std::vector<std::string>& arguments,
                        int watchdogSeconds, long long memoryLimitBytes);
};
