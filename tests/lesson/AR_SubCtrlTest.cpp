// Sentence rows following a real video: the strict window, red and black, the caption modes and
// the full-screen caption, playing a row's sentence, and keeping the current row in view.

#include <gtest/gtest.h>

#include <algorithm>

#include "LessonTestSupport.h"
#include "platform/text/PangoTextMeasure.h"

namespace brisklet {
namespace {

using test::sentence;

struct RowsFixture : ::testing::Test {
    test::LessonApp app;

    std::vector<bool> redRows() {
        std::vector<bool> red;
        for (auto* r : app.rows()) {
            const bool en = test::labelColour(r->ObjTextEn) == AR_SubCtrl::kSpokenColor;
            EXPECT_EQ(test::labelColour(r->ObjTextCht) == AR_SubCtrl::kSpokenColor, en);
            red.push_back(en);
        }
        return red;
    }
};

TEST_F(RowsFixture, ARowIsCurrentOnlyStrictlyInsideItsWindow) {
    app.startWithSentences({sentence(1000, 2000, "A", "甲"), sentence(2000, 3000, "B", "乙"),
                            sentence(2500, 3500, "C", "丙")});
    app.loadVideo();
    struct Case {
        int ms;
        std::vector<bool> red;
        std::string caption;  // "" when no row wrote one in that frame
    };
    for (const Case& c : std::vector<Case>{
             {1000, {false, false, false}, ""},  // at a start
             {1500, {true, false, false}, "A"},
             {2000, {false, false, false}, ""},  // where two windows touch
             {2700, {false, true, true}, "C"},   // overlapping: the last row to run wins
             {3000, {false, false, true}, "C"},
             {3500, {false, false, false}, ""},  // at an end
         }) {
        app.shared().fullScreenSub = "";
        app.showPosition(c.ms);
        EXPECT_EQ(redRows(), c.red) << c.ms;
        EXPECT_EQ(app.shared().fullScreenSub, c.caption) << c.ms;
    }
}

TEST_F(RowsFixture, TheCaptionModeChoosesTheLinesAndTheCaption) {
    app.startWithSentences(
        {sentence(1000, 3000, "A\nB", "C"), sentence(5000, 6000, "Hello", "你好", "Tom")});
    app.loadVideo();
    struct Case {
        std::int32_t substate;
        int ms;
        bool en, cht;
        std::string caption;
    };
    for (const Case& c : std::vector<Case>{
             {0, 2000, true, true, "AB\r\nC"},  // only line feeds go
             {1, 2000, true, false, "AB"},
             {2, 2000, false, true, "C"},
             {5, 2000, false, true, "kept"},  // unknown: nothing changes
             {1, 5500, true, false, "Tom :\r\rHello"},
         }) {
        app.shared().substate = c.substate;
        app.shared().fullScreenSub = "kept";
        app.showPosition(c.ms);
        const AR_SubCtrl& row = *app.rows()[0];
        EXPECT_EQ(row.ObjTextEn->shown(), c.en) << c.substate;
        EXPECT_EQ(row.ObjTextCht->shown(), c.cht) << c.substate;
        EXPECT_TRUE(row.ObjTextEnTitle->shown());
        EXPECT_EQ(app.shared().fullScreenSub, c.caption) << c.substate;
    }
}

// The lower and upper edges of an object, in its parent's units from its anchor.
std::pair<float, float> edges(const ScreenObject& o) {
    const float centre = o.anchoredPosition().y + (0.5f - o.pivot().y) * o.size().y;
    return {centre - o.size().y / 2, centre + o.size().y / 2};
}

TEST_F(RowsFixture, ARowIsAsTallAsTheLinesItShowsSoTheNextRowCutsNone) {
    std::string longEnglish;
    for (int i = 0; i < 12; ++i) longEnglish += "a sentence that wraps ";
    app.startWithSentences(
        {sentence(0, 400, longEnglish, "很長的中文句子。"), sentence(500, 900, "Short.", "短。")});
    app.shared().substate = 0;  // both languages
    app.engine().runFrames(2);
    const AR_SubCtrl& first = *app.rows()[0];
    const ScreenObject& row = first.object();
    const ScreenObject& next = app.rows()[1]->object();
    // The lines from the row's centre, the rows from the content's top.
    const auto [englishBottom, englishTop] = edges(*first.ObjTextEn);
    const auto [chineseBottom, chineseTop] = edges(*first.ObjTextCht);
    const float half = row.size().y / 2;
    EXPECT_GT(englishTop - englishBottom, 3 * 40) << "the English wraps to several lines";
    EXPECT_LE(englishTop, half);
    EXPECT_LE(chineseTop, englishBottom) << "the Chinese line starts below the English";
    EXPECT_GE(chineseBottom, -half) << "and ends inside the row";
    EXPECT_LE(edges(next).second, edges(row).first) << "the next row starts below it";
    const float both = row.size().y;
    EXPECT_GT(both, test::kRowHeight);

    struct Case {
        std::int32_t substate;
        const Ref<ScreenObject>& shown;
    };
    for (const Case& c : {Case{1, first.ObjTextEn}, Case{2, first.ObjTextCht}}) {
        app.shared().substate = c.substate;
        app.engine().runFrames(2);
        const auto [lineBottom, lineTop] = edges(*c.shown);
        EXPECT_LT(row.size().y, both) << c.substate;
        EXPECT_NEAR(lineTop, -lineBottom, 0.5) << "the one line sits in the middle of the row";
    }
}

// The screen starts in English only: Chinese lines are measured a few rows a frame, and the
// rest at once when the caption mode shows them. Either way every row then holds both lines.
TEST_F(RowsFixture, ChineseLinesMeasuredLaterStillFitTheirRows) {
    std::vector<nlohmann::json> sentences;
    const std::string tall = "第一行很長很長很長很長很長很長很長很長很長很長很長很長的中文句子。";
    for (int i = 0; i < 150; ++i)
        sentences.push_back(
            sentence(i * 100, i * 100 + 100, "Row " + std::to_string(i), tall + tall + tall));
    app.startWithSentences(sentences);
    app.engine().runFrames(2);  // some Chinese lines measured in spare time, not all
    app.shared().substate = 0;
    app.engine().runFrames(2);
    for (const AR_SubCtrl* row : app.rows()) {
        SCOPED_TRACE(row->object().name());
        const auto [englishBottom, englishTop] = edges(*row->ObjTextEn);
        const auto [chineseBottom, chineseTop] = edges(*row->ObjTextCht);
        EXPECT_GT(chineseTop - chineseBottom, 2 * 26) << "the Chinese wraps";
        EXPECT_LE(chineseTop, englishBottom);
        EXPECT_GE(chineseBottom, -row->object().size().y / 2) << "and ends inside the row";
    }
}

TEST_F(RowsFixture, ATapWhilePausedPlaysTheSentenceAndTheScreenStopsAtItsEnd) {
    app.startWithSentences({sentence(0, 1000, "A", "甲"), sentence(2000, 2500, "B", "乙")});
    app.loadVideo();
    app.showPosition(500);
    ASSERT_TRUE(app.rows()[1]->object().getComponent<Button>()->tap());
    EXPECT_EQ(app.player->positionMs(), 2000);
    EXPECT_EQ(app.player->state(), VideoState::Playing);
    EXPECT_FLOAT_EQ(app.shared().stopTime, 2.5f);
    app.engine().runFrames(14);
    EXPECT_EQ(app.player->state(), VideoState::Playing);
    app.engine().runFrame();  // 15 frames of 1/30 s: the published position reaches 2.5
    EXPECT_EQ(app.player->state(), VideoState::Paused);
    EXPECT_EQ(app.player->positionMs(), 2500);
    EXPECT_EQ(app.shared().stopTime, 0);
}

TEST_F(RowsFixture, ATapThePlayerCannotSeekStillPlaysAndArmsTheStop) {
    app.startWithSentences({sentence(2000, 2500, "B", "乙")});
    app.loadVideo();
    AR_SubCtrl& row = *app.rows()[0];

    app.player->unload();  // not ready: no seek, and play loads the file again
    row.quickSeek();
    EXPECT_FLOAT_EQ(app.shared().stopTime, 2.5f);
    app.engine().runFrame();
    EXPECT_EQ(app.player->state(), VideoState::Playing);
    EXPECT_LT(app.player->positionMs(), 2000);

    app.player->seek(test::kLessonVideoMs);  // ended: no seek, play starts from 0
    app.engine().runFrames(2);
    ASSERT_EQ(app.player->state(), VideoState::End);
    app.shared().stopTime = 0;
    row.quickSeek();
    EXPECT_EQ(app.player->state(), VideoState::Playing);
    EXPECT_EQ(app.player->positionMs(), 0);
    EXPECT_FLOAT_EQ(app.shared().stopTime, 2.5f);
}

TEST_F(RowsFixture, ThePlayingRowIsPulledIntoViewButNeverPastTheListsEnd) {
    std::vector<nlohmann::json> sentences;
    for (int i = 0; i < 20; ++i) sentences.push_back(sentence(i * 500, i * 500 + 400, "s", "句"));
    app.startWithSentences(sentences);
    app.loadVideo();
    const float V = app.viewport->size().y;
    const float C = app.content->size().y;
    const float step = app.rows()[0]->object().size().y + test::kRowSpacing;  // rows alike
    ASSERT_GT(C, V);
    const AR_SubCtrl& first = *app.rows()[0];
    EXPECT_FLOAT_EQ(first.feildLength, V);
    EXPECT_FLOAT_EQ(first.feildTop, V / 2);
    EXPECT_FLOAT_EQ(first.feildDown, C - V / 2);
    EXPECT_FLOAT_EQ(app.content->anchoredPosition().y, V / 2);  // the list shows its top

    // Row 12 lies wholly below the viewport: its top edge is brought to the viewport's top.
    app.showPosition(12 * 500 + 100);
    EXPECT_FLOAT_EQ(app.content->anchoredPosition().y, 12 * step + V / 2);

    // Paused, the learner may scroll away: the list stays where it was put.
    app.content->setAnchoredPosition({0, V / 2});
    app.engine().runFrames(3);
    EXPECT_FLOAT_EQ(app.content->anchoredPosition().y, V / 2);

    // The last row: the content's bottom edge meets the viewport's bottom instead.
    app.showPosition(19 * 500 + 100);
    EXPECT_FLOAT_EQ(app.content->anchoredPosition().y, C - V / 2);

    // A row sticking out above is pulled back down to the top edge too.
    app.showPosition(2 * 500 + 100);
    EXPECT_FLOAT_EQ(app.content->anchoredPosition().y, 2 * step + V / 2);
}

TEST_F(RowsFixture, TheMetricsFollowTheViewportsHeightOnly) {
    app.startWithSentences({sentence(0, 400, "a", "甲"), sentence(500, 900, "b", "乙")});
    AR_SubCtrl& first = *app.rows()[0];
    const float before = first.feildDown;

    app.engine().instantiate(*app.list->SubObj, app.content);  // the content grows alone
    app.engine().runFrames(2);
    EXPECT_FLOAT_EQ(first.feildDown, before);

    app.ctrl->UILessonField->setSize({700, 1170});  // a taller viewport: recomputed
    app.engine().runFrame();
    EXPECT_FLOAT_EQ(first.feildLength, 1170);
    EXPECT_FLOAT_EQ(first.feildDown, 1170 / 2.0f + app.content->size().y - 1170);
}

TEST_F(RowsFixture, ARowOutsideTheScreenStructureSaysSo) {
    app.startWithSentences({sentence(0, 400, "a", "甲")});
    ScreenObject* loose = app.engine().instantiate(*app.list->SubObj, app.ctrl->UIVideo.get());
    app.engine().runFrame();
    EXPECT_TRUE(app.log.contains("fourth ancestor carries no AR_VideoCtrl"));
    EXPECT_FALSE(loose->getComponent<AR_SubCtrl>()->scrMedia);
    EXPECT_EQ(app.rows()[0]->scrMedia.get(), app.player);
}

// The real measurement, counting the lines it is asked for that are not plain ASCII.
class CountingMeasure final : public TextMeasure {
public:
    int nonAscii = 0;
    Result<TextSize> measure(std::string_view utf8, int pixelSize, float wrapWidth) override {
        return m_real.measure(utf8, pixelSize, wrapWidth);
    }
    Result<float> height(std::string_view utf8, int pixelSize, float wrapWidth) override {
        if (std::any_of(utf8.begin(), utf8.end(), [](char c) { return c & 0x80; })) ++nonAscii;
        return m_real.height(utf8, pixelSize, wrapWidth);
    }

private:
    PangoTextMeasure m_real;
};

// The Chinese lines measured in a frame's spare time are counted per engine: the rows of a
// second engine in the same process, in a frame of the same number, get a share of their own.
TEST(RowsOfTwoEngines, EachEngineLendsItsOwnRowsTheirShareOfAFrame) {
    std::vector<nlohmann::json> sentences;
    for (int i = 0; i < 150; ++i)
        sentences.push_back(
            sentence(i * 100, i * 100 + 100, "Row " + std::to_string(i), "中文句子。"));
    test::LessonApp first, second;
    first.startWithSentences(sentences);
    second.startWithSentences(sentences);
    ASSERT_EQ(first.engine().frameCount(), second.engine().frameCount());
    std::vector<std::shared_ptr<CountingMeasure>> counts;
    for (test::LessonApp* app : {&first, &second}) {
        counts.push_back(std::make_shared<CountingMeasure>());
        app->engine().addService<TextMeasure>(counts.back());
        app->engine().runFrame();  // English only: the Chinese lines wait for spare time
    }
    EXPECT_GT(counts[0]->nonAscii, 0);
    EXPECT_EQ(counts[1]->nonAscii, counts[0]->nonAscii);
}

}  // namespace
}  // namespace brisklet
