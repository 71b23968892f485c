#pragma once
// Shared test material: small datasets of drawn pages, made once per test executable.

#include <filesystem>
#include <memory>
#include <string>

#include "platform/tracking/Dataset.h"
#include "platform/tracking/Synthetic.h"

namespace brisklet::testing {

inline constexpr int kSamplePages = 4;

// Pages P0..P3 drawn from seeds 0..3, at their scaled page size.
inline const std::shared_ptr<const Dataset>& sampleDataset() {
    static const std::shared_ptr<const Dataset> dataset = [] {
        auto d = std::make_shared<Dataset>();
        d->name = "sample";
        for (int i = 0; i < kSamplePages; ++i) {
            d->targets.push_back(makeImageTarget("P" + std::to_string(i),
                                                 drawSamplePage(static_cast<unsigned>(i)), 0.21f));
        }
        return d;
    }();
    return dataset;
}

// A fresh empty folder under the build tree, named after the running test.
inline std::filesystem::path freshFolder(const std::string& name) {
    const auto folder =
        std::filesystem::path(BRISKLET_BINARY_DIR) / "test-output" / "tracking" / name;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

}  // namespace brisklet::testing
