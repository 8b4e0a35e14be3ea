#include "ratio_reporter.h"

#include <cstdio>

#include <unistd.h>

RatioReporter::RatioReporter(std::vector<Pair> pairs)
    : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular), pairs_(std::move(pairs)) {}

void RatioReporter::ReportRuns(const std::vector<Run>& runs) {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
        if (run.error_occurred || run.iterations == 0) continue;
        // With repetitions, the median stands for the benchmark.
        if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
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
        std::printf("%-45s %8.2f x %s\n", pair.measured.c_str(), measured->second / baseline->second,
                    pair.baseline.c_str());
    }
    std::fflush(stdout);
}
