#pragma once
// The line every benchmark prints for the summary table of scripts/run-bench:
//   BENCH name | figure | goal | met/not met
// Figures are "lower is better" against an upper-bound goal.

#include <cstdio>
#include <string>

namespace brisklet::bench {

inline void report(const std::string& name, double figure, const std::string& unit, double goal) {
    std::printf("BENCH %s | %.2f %s | <= %.2f %s | %s\n", name.c_str(), figure, unit.c_str(), goal,
                unit.c_str(), figure <= goal ? "met" : "not met");
    std::fflush(stdout);
}

}  // namespace brisklet::bench
