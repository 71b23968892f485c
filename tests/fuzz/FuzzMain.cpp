// One libFuzzer target: BRISKLET_FUZZ_TARGET names the entry it feeds.

#include <cstddef>
#include <cstdint>

#include "entries/FuzzEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const auto* target = brisklet::fuzz::findTarget(BRISKLET_FUZZ_TARGET);
    target->run({data, size});
    return 0;
}
