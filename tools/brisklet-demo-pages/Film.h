#pragma once
// A hand-held camera's film of a printed page on a desk, for browsers' fake cameras and for the
// tests and benchmarks that measure from the page entering the stream: the desk alone, the page
// sliding in from a side, held with a little shake, tilted back up to 45 degrees and upright
// again, sliding out the other side, the desk alone. The poses are the synthetic camera's
// (Synthetic.h), worked out at its 640x480 and scaled to the film's size, so a film of any
// size shows the same motion. Everything is drawn from the seed: the same page and options give
// the same bytes.
//
// The film is YUV4MPEG2 (planar 4:2:0, the form browsers' fake cameras read). Beside it, a
// JSON file tells per frame where the page is: its phase, how much of it the frame shows, and
// its four corners in frame pixels.

#include <opencv2/core.hpp>
#include <string>
#include <vector>

#include "platform/base/Result.h"
#include "platform/tracking/Synthetic.h"

namespace brisklet::demo {

struct FilmOptions {
    cv::Size size{640, 480};  // even width and height
    int fps = 30;
    double seconds = 6;
    unsigned seed = 1;  // the desk, the side the page comes from, the shake, the sensor noise
};

enum class FilmPhase { Desk, Entering, Held, Tilted, Leaving };
enum class PageView { None, Part, Whole };  // how much of the page the frame shows

struct FilmFrame {
    FilmPhase phase = FilmPhase::Desk;
    Quad corners{};      // top-left, top-right, bottom-right, bottom-left, in frame pixels
    double visible = 0;  // the share of the page's area inside the frame
    PageView view = PageView::None;
};

std::vector<FilmFrame> planFilm(cv::Size page, const FilmOptions& options);  // one per frame

// Writes the film of `page` (BGR) to `film` and its frames' plan to `sidecar`.
Result<> writeFilm(const cv::Mat& page, const FilmOptions& options, const std::string& film,
                   const std::string& sidecar);

}  // namespace brisklet::demo
