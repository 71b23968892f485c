#pragma once
// One row of the sentence list, following the lesson video on its own every frame: it shows its
// English and Chinese lines by the caption mode (the row's height follows the measured height of
// the lines it shows, so no line runs under the next row), turns red while the published position
// lies strictly inside its window, feeds the full-screen caption, pulls itself back into view while
// the video plays, and plays its own sentence when tapped.
//
// It relies on the list's structure: row > content > viewport > scroll view > the object with
// the screen's AR_VideoCtrl (the row's fourth ancestor), laid out as platform/engine/Layout.h
// describes.

#include <optional>
#include <string>
#include <string_view>

#include "platform/base/Math.h"
#include "platform/engine/Component.h"
#include "platform/nodes/AudioSource.h"
#include "platform/nodes/VideoPlayer.h"

namespace brisklet {

struct AppState;

class AR_SubCtrl : public ComponentOf<AR_SubCtrl> {
public:
    static constexpr std::string_view kTypeName = "AR_SubCtrl";
    // The spoken row's red, dark enough to read at 4.5:1 on the list's white.
    static constexpr Color kSpokenColor = Color::fromBytes(196, 28, 28);
    static constexpr Color kRowColor = Color::black();

    Ref<ScreenObject> ObjTextEn;
    Ref<ScreenObject> ObjTextCht;
    Ref<ScreenObject> ObjTextEnTitle;
    Ref<ScreenObject> ObjTextChtTitle;
    std::string TxtTextEn;
    std::string TxtTextCht;
    float startTime = 0;  // s
    float endTime = 0;    // s
    Ref<VideoPlayer> scrMedia;
    Ref<AudioSource> scrAudio;  // the screen's sound, on an audio page's lesson panel
    float feildTop = 0;         // half the viewport's height
    float feildDown = 0;        // greatest scroll offset of the content
    float feildLength = 0;      // the viewport's height when the metrics were last computed
    float lastPlayTime = 0;

    void onStart() override;
    void onFrame() override;
    void fitToText();  // measures the lines once their texts are set; the row then fits them
    void PosSeek();
    void quickSeek();
    void fields(Fields& f) override;

private:
    struct Lines {
        ScreenObject* english;
        ScreenObject* chinese;
    };
    void updateMetrics();
    void placeLines(const Lines& lines, std::int32_t substate);
    void measureChinese(bool shown);
    static bool showsChinese(std::int32_t substate) { return substate == 0 || substate == 2; }
    static void showLines(const Lines& lines, std::int32_t substate);
    static void colourLines(const Lines& lines, Color colour);
    void writeCaption(AppState& state) const;

    AppState* m_state = nullptr;  // the engine's, which outlives every scene
    // What the lines were last set to show: the caption mode, and red for the current row.
    std::optional<std::int32_t> m_linesShown;
    std::optional<bool> m_linesCurrent;
    // The measured lines and the room around them, from fitToText (the Chinese line's later);
    // unmeasured rows keep their template's layout.
    std::optional<float> m_englishHeight, m_chineseHeight;
    float m_margin = 0;
    float m_leastHeight = 0;        // the template's
    std::int32_t m_placedFor = -1;  // the caption mode the lines were last placed for
};

}  // namespace brisklet
