#pragma once
// What a lesson video screen and its sentence rows play: the video player the screen is given,
// or, on an audio page's lesson panel, an audio source holding the page's sound. The same
// operations either way, in whole milliseconds as the video player counts.

#include "platform/base/Result.h"
#include "platform/nodes/AudioSource.h"
#include "platform/nodes/VideoPlayer.h"

namespace brisklet {

class LessonMedia {
public:
    // The video player when there is one, else the sound; neither: nothing plays.
    LessonMedia(VideoPlayer* video, AudioSource* sound) : m_video(video), m_sound(sound) {}

    bool ready() const;      // takes play, pause and seek: a player in a live scene, a clip
    int durationMs() const;  // 0 without a duration
    int positionMs() const;  // 0 unless the player reports one
    [[nodiscard]] Result<> play();
    void pause();
    void seek(int ms);

private:
    VideoPlayer* m_video;
    AudioSource* m_sound;
};

}  // namespace brisklet
