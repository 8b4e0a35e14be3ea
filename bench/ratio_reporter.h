// The console report of Google Benchmark, followed by each measured benchmark beside its
// floor from the same run (both times and their ratio) and beside its goal, so that an
// overhead reads as one number.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

class RatioReporter : public benchmark::ConsoleReporter {
public:
    struct Pair {
        std::string measured;
        std::string baseline;
    };
    struct Goal {
        std::string measured;
        double seconds;  // per iteration, at most
    };
    RatioReporter(std::vector<Pair> pairs, std::vector<Goal> goals = {});

    void ReportRuns(const std::vector<Run>& runs) override;
    void Finalize() override;

private:
    std::vector<Pair> pairs_;
    std::vector<Goal> goals_;
    std::map<std::string, double> seconds_;  // per iteration, by benchmark name
};
