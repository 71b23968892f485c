#pragma once
// What the pages of one dataset share: the pages of a book repeat a layout (a header, a footer,
// a unit banner, the same characters drawn again), and a feature printed at the same place on
// several pages says nothing about which of them is in view. Found at pack time, from the
// pages' own features: a feature of one page is shared when another page of the dataset has a
// feature of nearly the same descriptor at nearly the same place (positions taken as shares of
// the page, so pages of one book printed at one size line up). A cell of a grid over the page
// whose features are mostly shared is a shared cell, kept in the dataset (ImageTarget::shared);
// the recogniser neither counts the votes of features there towards finding the page nor
// looks at the picture there to confirm it.

#include <cstddef>
#include <vector>

#include "platform/tracking/Dataset.h"

namespace brisklet {

// Another page that one page looks alike.
struct LookAlike {
    std::size_t page = 0;  // its index in the dataset
    double share = 0;      // of the first page's features, the share found at the same place there
};

// Per page of the dataset, in dataset order: the pages that share part of it, most shared first
// (none below kLookAlikeShare). Deterministic; costs a few seconds for a book of 200 pages.
inline constexpr double kLookAlikeShare = 0.02;
std::vector<std::vector<LookAlike>> lookAlikePages(const Dataset& dataset);

// Fills every target's shared cells from what the pages share (none for a dataset of one page).
void markSharedLayout(Dataset& dataset);

// A page whose features outside its shared cells are this few is told apart from the pages
// it looks like by too little (brisklet-pack warns about it).
inline constexpr std::size_t kMinDistinctFeatures = 150;
std::size_t distinctFeatureCount(const ImageTarget& target);

}  // namespace brisklet
