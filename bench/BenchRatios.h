#pragma once
// Runs the registered benchmarks and then prints, for each named pair, the ratio of their
// times: both sides measured in the same process, one after the other.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

class TRatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration) Times[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> Times;
};

// pairs: {subject, reference, goal}; prints subject/reference and whether it meets the goal.
inline int RunWithRatios(int argc, char** argv,
                         const std::vector<std::tuple<std::string, std::string, double>>& pairs) {
    benchmark::Initialize(&argc, argv);
    TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const auto& [subject, reference, goal] : pairs) {
        auto s = reporter.Times.find(subject), r = reporter.Times.find(reference);
        if (s == reporter.Times.end() || r == reporter.Times.end()) continue;
        const double ratio = s->second / r->second;
        std::printf("ratio %s / %s = %.3f (goal <= %.2f: %s)\n", subject.c_str(), reference.c_str(), ratio, goal,
                    ratio <= goal ? "met" : "MISSED");
    }
    benchmark::Shutdown();
    return 0;
}
