/*
 * Hands encoded sound to the browser under a job number and later collects the samples. The clip's
 * description waits in m_jobs from start until finished gets an outcome, and is then joined with
 * the samples or dropped for an error.
 */
#include "platform/audio/WebSoundDecoder.h"

#include <cstdlib>

extern "C" {
// The job crosses as a double, which holds whole numbers exactly up to 2^53.
void brisklet_sound_decode(double job, const std::uint8_t* bytes, int length, int sampleRate);
// 0 while decoding; 1 done, its frames at `frames`; 2 failed, its reason at `reason` (the caller
// frees it).
int brisklet_sound_state(double job, double* frames, char** reason);
void brisklet_sound_take(double job, float* samples);  // interleaved stereo; forgets the job
void brisklet_sound_forget(double job);
}

namespace brisklet {

WebSoundDecoder::~WebSoundDecoder() {
    // Jobs whose outcome was not collected are still known to the browser's side.
    for (const auto& [job, clip] : m_jobs) brisklet_sound_forget(static_cast<double>(job));
}

std::uint64_t WebSoundDecoder::start(std::span<const std::uint8_t> bytes, std::string_view locator,
                                     ClipSpace space, ClipLoading loading) {
    const std::uint64_t job = ++m_lastJob;
    AudioClip& clip = m_jobs[job];
    clip.name = clipName(locator);
    clip.channels = kMixChannels;
    clip.sampleRate = kMixSampleRate;
    clip.space = space;
    clip.loading = loading;
    brisklet_sound_decode(static_cast<double>(job), bytes.data(), static_cast<int>(bytes.size()),
                          kMixSampleRate);
    return job;
}

std::optional<Result<AudioClip>> WebSoundDecoder::finished(std::uint64_t job) {
    auto it = m_jobs.find(job);
    // Also the answer when a job is asked for again after its outcome was given.
    if (it == m_jobs.end()) return Result<AudioClip>(Error{"no such decoding"});
    double frames = 0;
    char* reason = nullptr;
    const int state = brisklet_sound_state(static_cast<double>(job), &frames, &reason);
    if (state == 0) return std::nullopt;
    AudioClip clip = std::move(it->second);
    m_jobs.erase(it);
    if (state == 2) {
        // Copies the reason into the error before the buffer is freed.
        Error error{std::string("the browser cannot decode it: ") + reason};
        std::free(reason);
        return Result<AudioClip>(std::move(error));
    }
    // Sized first, as the take writes straight into it: 480 stereo frames need 960 floats.
    clip.samples.resize(static_cast<std::size_t>(frames) * kMixChannels);
    brisklet_sound_take(static_cast<double>(job), clip.samples.data());
    return Result<AudioClip>(std::move(clip));
}

}  // namespace brisklet
