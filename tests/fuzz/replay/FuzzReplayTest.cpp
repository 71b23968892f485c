// Every input a fuzz target once crashed on (tests/fuzz/regressions/TARGET/) and every seed kept
// in the tree (tests/fuzz/corpus/TARGET/), fed through the same entry as the fuzz target. A
// target with no kept input at all fails: a replay of nothing would pass whatever the entry did.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "entries/FuzzEntries.h"

namespace brisklet::fuzz {
void PrintTo(const Target& target, std::ostream* out) { *out << target.name; }

namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class FuzzReplay : public ::testing::TestWithParam<Target> {};

TEST_P(FuzzReplay, KeptInputsRunThroughTheEntry) {
    const Target& target = GetParam();
    int replayed = 0;
    for (const char* kept : {"regressions", "corpus"}) {
        const fs::path folder = fs::path(BRISKLET_SOURCE_DIR) / "tests/fuzz" / kept / target.name;
        if (!fs::is_directory(folder)) continue;
        for (const auto& file : fs::directory_iterator(folder)) {
            if (!file.is_regular_file()) continue;
            SCOPED_TRACE(file.path().string());
            const auto bytes = readBytes(file.path());
            target.run(bytes);  // a crash or sanitizer report fails the test
            ++replayed;
        }
    }
    EXPECT_GT(replayed, 0) << "no kept input for the " << target.name
                           << " target: keep a seed in tests/fuzz/corpus/" << target.name << "/";
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzReplay,
                         ::testing::ValuesIn(targets().begin(), targets().end()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace brisklet::fuzz
