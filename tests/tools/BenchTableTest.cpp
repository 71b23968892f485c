// scripts/bench-table, the summary of make bench: every BENCH line becomes a row, also one that
// follows a benchmark table's colour codes on the same line; nothing else does.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "CommandRun.h"

namespace brisklet::test {
namespace {

namespace fs = std::filesystem;

TEST(BenchTable, EveryBenchLineIsARowWhateverColourCodesComeBeforeIt) {
    const fs::path log = fs::temp_directory_path() / ("bench-" + std::to_string(::getpid()));
    std::ofstream(log) << "== build/release/bench/bench_fetch_download\n"
                          "\033[32mFetchServiceIntoMemory\033[m   \033[33m96 ms\033[m\n"
                          "\033[mBENCH fetch service, against curl | 1.02 x | <= 1.00 x | not met\n"
                          "BENCH start to the first frame | 41.00 ms | <= 60.00 ms | met\n"
                          "  BENCH indented is no row | 1 | 2 | met\n";
    const CommandRun run = runCommand(BRISKLET_SOURCE_DIR "/scripts/bench-table " + log.string());
    fs::remove(log);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output,
              "| measure | figure | goal | |\n"
              "|---|---|---|---|\n"
              "| fetch service, against curl | 1.02 x | <= 1.00 x | not met |\n"
              "| start to the first frame | 41.00 ms | <= 60.00 ms | met |\n");
}

}  // namespace
}  // namespace brisklet::test
