#pragma once
// The fuzz entry functions: each takes one input and feeds it to the code that reads such input
// in the app, the way the app does. The libFuzzer targets call them, and so does the replay test
// that runs every kept crash input in the normal test build. An entry aborts on a broken
// invariant (a write outside the package folder, a JSON text that does not read back), so the
// fuzzer records it as a crash; the code under test must never crash on its own.

#include <cstdint>
#include <span>
#include <string_view>

namespace brisklet::fuzz {

using Input = std::span<const std::uint8_t>;

void json(Input input);         // JSON texts, and the package file list and lesson file records
void zipInstall(Input input);   // a received package archive installed into its folder
void dataset(Input input);      // a dataset: description and data file (see datasetParts)
void picture(Input input);      // a picture file loaded as a texture and as a page picture
void video(Input input);        // a video file opened and decoded at a few positions
void audio(Input input);        // a sound file decoded into a clip
void preferences(Input input);  // the preference file read, then written over
void script(Input input);       // a headless script run against the self-test scene
void subtitles(Input input);    // a subtitle file read, written out and read back, made a lesson

struct Target {
    std::string_view name;
    void (*run)(Input);
};
std::span<const Target> targets();
const Target* findTarget(std::string_view name);  // null for an unknown name

// A dataset input is the description's length as two little-endian bytes, the description
// (NAME.xml), then the data file (NAME.dat). joinDataset makes one from the two files.
struct DatasetParts {
    std::string_view description;
    std::span<const std::uint8_t> data;
};
DatasetParts datasetParts(Input input);

}  // namespace brisklet::fuzz
