// One libFuzzer target: BRISKLET_FUZZ_TARGET names the entry it feeds.

#include <cstddef>
#include <cstdint>

#include "entries/FuzzEntries.h"
#include "platform/video/Decoding.h"

// The decoding module is opened before the first input, so that libFuzzer counts the coverage
// of its code from the start.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    (void)brisklet::decodingModule();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const auto* target = brisklet::fuzz::findTarget(BRISKLET_FUZZ_TARGET);
    target->run({data, size});
    return 0;
}
