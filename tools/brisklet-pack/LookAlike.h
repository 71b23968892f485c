#pragma once
// Pages that look alike: how much of one page's features another page has at the same place
// (the same corner, within a step of the page's size). Pages of one book share their layout (a
// header, a frame, the unit's banner), and a page whose features are mostly shared may be taken
// for another. FIXME: a stand-in, of its own here so that it can be swapped, for the
// recognition's pack-time finding of what pages share; the check uses only this interface.

#include <cstddef>
#include <vector>

#include "platform/tracking/Dataset.h"

namespace brisklet::pack {

struct LookAlike {
    std::size_t page = 0;   // index into the dataset's targets: the page that may be mistaken
    std::size_t other = 0;  // the page it may be mistaken for
    double share = 0;       // of page's features that other has at the same place, 0..1
};

struct PageLikeness {
    std::vector<LookAlike> pairs;  // every pair of pages once, most alike first
    // Per page: its features (indices into its keypoints) that some other page has at the
    // same place, the ones drawn as shared in the report.
    std::vector<std::vector<std::size_t>> shared;
};

PageLikeness findLookAlikePages(const Dataset& dataset);

}  // namespace brisklet::pack
