#include "platform/audio/AudioOutput.h"

#include <SDL.h>

#include <span>
#include <string>

#include "platform/log/Log.h"

namespace brisklet {

DeviceAudioOutput::DeviceAudioOutput(Log& log) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        log.warning(std::string("no sound device: ") + SDL_GetError());
        return;
    }
    SDL_AudioSpec want{};
    want.freq = kMixSampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = kMixChannels;
    want.samples = 1024;
    want.callback = &DeviceAudioOutput::feed;
    want.userdata = this;
    SDL_AudioSpec got{};
    // No allowed changes: SDL converts to whatever the device needs.
    m_device = SDL_OpenAudioDevice(nullptr, 0, &want, &got, 0);
    if (m_device == 0) {
        log.warning(std::string("cannot open the sound device: ") + SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    SDL_PauseAudioDevice(m_device, 0);
}

DeviceAudioOutput::~DeviceAudioOutput() {
    if (m_device == 0) return;
    SDL_CloseAudioDevice(m_device);  // waits for a running callback
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void DeviceAudioOutput::submit(const std::vector<Voice>& voices) {
    std::lock_guard lock(m_mutex);
    m_pending.assign(voices.begin(), voices.end());
    m_hasPending = true;
}

void DeviceAudioOutput::feed(void* self, std::uint8_t* stream, int bytes) {
    auto& out = *static_cast<DeviceAudioOutput*>(self);
    {
        // Swapping leaves the old voices with the app thread, which frees their clips.
        std::lock_guard lock(out.m_mutex);
        if (out.m_hasPending) out.m_mixer.setVoices(out.m_pending);
        out.m_hasPending = false;
    }
    const std::span<float> samples(reinterpret_cast<float*>(stream),
                                   static_cast<std::size_t>(bytes) / sizeof(float));
    out.m_mixer.mix(samples);
    out.m_framesMixed += samples.size() / kMixChannels;
}

std::unique_ptr<AudioOutput> openAudioOutput(AudioMode mode, Log& log) {
    if (mode == AudioMode::Device) {
        auto device = std::make_unique<DeviceAudioOutput>(log);
        if (device->isOpen()) return device;
        log.warning("sound plays nowhere");
    }
    return std::make_unique<SilentAudioOutput>();
}

}  // namespace brisklet
