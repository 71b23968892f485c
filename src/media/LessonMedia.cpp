/*
 * Forwards each operation to the video player if there is one, otherwise to the audio source,
 * whose float seconds are converted to and from milliseconds. With neither, duration and position
 * read 0, play returns an error, and pause and seek do nothing.
 */
#include "media/LessonMedia.h"

namespace brisklet {

namespace {
// The cast drops the fraction instead of rounding: 1.9996 s gives 1999.
int milliseconds(float seconds) { return static_cast<int>(seconds * 1000.0f); }
}  // namespace

bool LessonMedia::ready() const {
    if (m_video) return m_video->initialised();
    return m_sound && m_sound->clip();
}

int LessonMedia::durationMs() const {
    if (m_video) return m_video->durationMs();
    return m_sound ? milliseconds(m_sound->clipLength()) : 0;
}

int LessonMedia::positionMs() const {
    if (m_video) return m_video->positionMs();
    return m_sound ? milliseconds(m_sound->time()) : 0;
}

Result<> LessonMedia::play() {
    if (m_video) return m_video->play();
    if (!m_sound || !m_sound->clip()) return Error{"no sound to play"};
    m_sound->play();
    return {};
}

void LessonMedia::pause() {
    if (m_video)
        m_video->pause();
    else if (m_sound)
        m_sound->pause();
}

void LessonMedia::seek(int ms) {
    if (m_video)
        m_video->seek(ms);
    else if (m_sound)
        m_sound->setTime(static_cast<float>(ms) / 1000.0f);
}

}  // namespace brisklet
