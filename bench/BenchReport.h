#pragma once
// The line every benchmark prints for the summary table of scripts/run-bench:
//   BENCH name | figure | goal | met/not met
// Figures are "lower is better" against an upper-bound goal.
//
// MeanTimes is the console table of a Google Benchmark run, kept plain (colour codes would run
// into the BENCH lines printed after it), that remembers each case's mean wall time, so that a
// benchmark can print its ratio to its peer of the same run.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace brisklet::bench {

inline void report(const std::string& name, double figure, const std::string& unit, double goal) {
    std::printf("BENCH %s | %.2f %s | <= %.2f %s | %s\n", name.c_str(), figure, unit.c_str(), goal,
                unit.c_str(), figure <= goal ? "met" : "not met");
    std::fflush(stdout);
}

class MeanTimes : public benchmark::ConsoleReporter {
public:
    MeanTimes() : ConsoleReporter(OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs)
            if (run.run_type == Run::RT_Iteration && run.iterations > 0)
                m_seconds[run.benchmark_name()] =
                    run.real_accumulated_time / static_cast<double>(run.iterations);
        ConsoleReporter::ReportRuns(runs);
    }
    // The mean seconds of the first case whose name starts with `name` ("Extract/bsdtar"); 0 when
    // none ran.
    double seconds(const std::string& name) const {
        for (const auto& [run, seconds] : m_seconds)
            if (run.starts_with(name)) return seconds;
        return 0;
    }
    // Prints "ours, against peer" as a time ratio when both ran.
    void reportRatio(const std::string& what, const std::string& ours, const std::string& peer,
                     double goal) const {
        if (seconds(ours) > 0 && seconds(peer) > 0)
            report(what, seconds(ours) / seconds(peer), "x", goal);
    }

private:
    std::map<std::string, double> m_seconds;
};

}  // namespace brisklet::bench
