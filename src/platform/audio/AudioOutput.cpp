#include "platform/audio/AudioOutput.h"

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <string_view>

#include "platform/log/Log.h"

namespace brisklet {

namespace {

bool runtimeFileExists(std::string_view name) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::error_code ec;
    return runtime && std::filesystem::exists(std::string(runtime) + "/" + std::string(name), ec);
}

bool hasSoundCard() {
    std::ifstream cards("/proc/asound/cards");
    std::string first;
    return std::getline(cards, first) && first.find("no soundcards") == std::string::npos;
}

// Whether a driver has something to talk to. SDL tries its drivers in turn, and a sound library
// whose server or card is missing prints its complaints on stderr; asking first keeps that away.
bool driverCanWork(std::string_view name) {
    std::error_code ec;
    if (name == "pipewire") return runtimeFileExists("pipewire-0");
    if (name == "pulseaudio")
        return std::getenv("PULSE_SERVER") != nullptr || runtimeFileExists("pulse/native");
    if (name == "alsa") return hasSoundCard();
    if (name == "dsp") return std::filesystem::exists("/dev/dsp", ec);
    if (name == "emscripten") return true;  // the browser's Web Audio
    return false;  // sound servers of other systems, and "disk" and "dummy", only when asked for
}

// The driver given by SDL_AUDIODRIVER, else the first of SDL's that can work; false for none.
bool chooseDriver(Log& log) {
    if (const char* asked = std::getenv("SDL_AUDIODRIVER"); asked && *asked) return true;
    for (int i = 0; i < SDL_GetNumAudioDrivers(); ++i) {
        const char* name = SDL_GetAudioDriver(i);
        if (!driverCanWork(name)) continue;
        SDL_SetHint(SDL_HINT_AUDIODRIVER, name);
        log.info(std::string("sound through ") + name);
        return true;
    }
    log.info("no sound server or sound card");
    return false;
}

}  // namespace

DeviceAudioOutput::DeviceAudioOutput(Log& log) {
    if (!chooseDriver(log)) return;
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
        log.info("sound plays nowhere");
    }
    return std::make_unique<SilentAudioOutput>();
}

}  // namespace brisklet
