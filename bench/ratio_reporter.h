// The console report of Google Benchmark, followed by the ratio of each measured
// benchmark to its baseline from the same run, so that an overhead reads as one number.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

class RatioReporter : public benchmark::ConsoleReporter {
public:
    struct Pair {
        std::string measured;
        std::string baseline;
    };
    explicit RatioReporter(std::vector<Pair> pairs);

    void ReportRuns(const std::vector<Run>& runs) override;
    void Finalize() override;

private:
    std::vector<Pair> pairs_;
    std::map<std::string, double> seconds_;  // per iteration, by benchmark name
};
