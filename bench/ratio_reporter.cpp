/*
 * Passes each run on to the console reporter and records its seconds per iteration by name.
 * Finalize then prints each pair's measured time, their ratio and the baseline time, followed by
 * each goal. Any pair or goal whose benchmark failed or did not run is left out.
 */
#include "ratio_reporter.h"

#include <cstdio>

#include <unistd.h>

namespace {

// Microseconds, or milliseconds from 10 ms on.
std::string time_text(double seconds) {
    char text[32];
    // 0.0123 s prints as "    12.30 ms"; 0.000045 s prints as "    45.00 us".
    if (seconds >= 0.01)
        std::snprintf(text, sizeof text, "%9.2f ms", seconds * 1e3);
    else
        std::snprintf(text, sizeof text, "%9.2f us", seconds * 1e6);
    return text;
}

}  // namespace

RatioReporter::RatioReporter(std::vector<Pair> pairs, std::vector<Goal> goals)
    : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular), pairs_(std::move(pairs)),
      goals_(std::move(goals)) {}

void RatioReporter::ReportRuns(const std::vector<Run>& runs) {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
        if (run.error_occurred || run.iterations == 0) continue;
        // With repetitions, the median stands for the benchmark.
        if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
        // The time is real time divided by iterations. A later run with the same name overwrites
        // an earlier one.
        seconds_[run.run_name.function_name] = run.real_accumulated_time / static_cast<double>(run.iterations);
    }
}

void RatioReporter::Finalize() {
    ConsoleReporter::Finalize();
    std::printf("\n");
    for (const Pair& pair : pairs_) {
        const auto measured = seconds_.find(pair.measured);
        const auto baseline = seconds_.find(pair.baseline);
        if (measured == seconds_.end() || baseline == seconds_.end()) continue;
        // A measured 30 us beside a 10 us baseline prints a ratio of 3.00.
        std::printf("%-48s %s = %5.2f x %s %s\n", pair.measured.c_str(), time_text(measured->second).c_str(),
                    measured->second / baseline->second, time_text(baseline->second).c_str(),
                    pair.baseline.c_str());
    }
    for (const Goal& goal : goals_) {
        const auto measured = seconds_.find(goal.measured);
        if (measured == seconds_.end()) continue;
        std::printf("%-48s %s   goal: under %s\n", goal.measured.c_str(), time_text(measured->second).c_str(),
                    time_text(goal.seconds).c_str());
    }
    std::fflush(stdout);
}
