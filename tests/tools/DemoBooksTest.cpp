// The demo course's two books on one desk: with Book 1 open, Book 2's pages, which print the
// same layout (course header, title line, text, cell block, border), are never taken for
// Book 1's, in any pose the window's camera keys and the tour's camera steps hold a page in.

#include <gtest/gtest.h>

#include "Course.h"
#include "PageArt.h"
#include "platform/tracking/CameraSource.h"
#include "platform/tracking/Recogniser.h"
#include "platform/tracking/SharedLayout.h"

namespace brisklet {
namespace {

// A book's pages as brisklet-pack makes its dataset: drawn as printed, then scaled and marked.
std::shared_ptr<Dataset> bookDataset(const demo::Course& course, const demo::Package& book) {
    auto dataset = std::make_shared<Dataset>(Dataset{book.folder, {}});
    for (const demo::Page& page : book.pages)
        dataset->targets.push_back(
            makeImageTarget(page.name, demo::drawPage(course, book, page), 0.21f).value());
    markSharedLayout(*dataset);
    return dataset;
}

std::vector<std::string> found(const Recogniser& recogniser) {
    std::vector<std::string> names;
    for (const TargetResult& r : recogniser.results())
        if (r.status != TargetStatus::NotFound) names.push_back(r.target->name);
    return names;
}

TEST(DemoBooks, BookTwosPagesAreNeverTakenForBookOnes) {
    const Result<demo::Course> course =
        demo::loadCourse(BRISKLET_SOURCE_DIR "/tools/brisklet-demo-pages/course.json");
    ASSERT_TRUE(course) << course.error();
    ASSERT_GE(course->packages.size(), 2u);
    const auto bookOne = bookDataset(*course, course->packages[0]);
    const auto bookTwo = bookDataset(*course, course->packages[1]);
    Recogniser recogniser;
    recogniser.addDataset(bookOne);
    SyntheticCamera camera(3);
    for (const ImageTarget& page : bookTwo->targets) {
        const cv::Mat picture = decodePicture(page);
        for (std::string_view pose : poseNames()) {
            SCOPED_TRACE(page.name + " " + std::string(pose));
            camera.showPage(picture, *namedPose(pose));
            recogniser.reset();
            for (int frame = 0; frame < 3; ++frame) {
                recogniser.processFrame(*camera.newestFrame());
                EXPECT_TRUE(found(recogniser).empty()) << "frame " << frame;
            }
        }
    }
    // Book 1's own pages are found as themselves.
    for (const ImageTarget& page : bookOne->targets) {
        SCOPED_TRACE(page.name);
        camera.showPage(decodePicture(page), *namedPose("centre"));
        recogniser.reset();
        recogniser.processFrame(*camera.newestFrame());
        EXPECT_EQ(found(recogniser), std::vector<std::string>{page.name});
    }
}

}  // namespace
}  // namespace brisklet
