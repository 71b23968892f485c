#pragma once
// Where the mixed sound goes. The app thread submits its voices once per frame; a device
// output mixes them on the sound thread of SDL's callback, which reads only the snapshot
// handed over under the mutex. The silent output, for headless runs, drops them.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/audio/AudioMixer.h"

namespace brisklet {

class Log;

class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    virtual void submit(const std::vector<Voice>& voices) = 0;  // this frame's voices
};

class SilentAudioOutput final : public AudioOutput {
public:
    void submit(const std::vector<Voice>&) override {}  // nothing is heard
};

class DeviceAudioOutput final : public AudioOutput {
public:
    explicit DeviceAudioOutput(Log& log);  // opens the default device; see isOpen()
    ~DeviceAudioOutput() override;         // closes the device before the mixer goes
    DeviceAudioOutput(const DeviceAudioOutput&) = delete;
    DeviceAudioOutput& operator=(const DeviceAudioOutput&) = delete;

    bool isOpen() const { return m_device != 0; }            // a device plays the mix
    void submit(const std::vector<Voice>& voices) override;  // copies them for the sound thread
    std::uint64_t framesMixed() const { return m_framesMixed.load(); }  // frames sent to the device

private:
    static void feed(void* self, std::uint8_t* stream, int bytes);  // SDL's sound thread

    std::mutex m_mutex;  // guards m_pending and m_hasPending
    std::vector<Voice> m_pending;
    bool m_hasPending = false;
    AudioMixer m_mixer;  // sound thread only, once the device is open
    std::atomic<std::uint64_t> m_framesMixed{0};
    std::uint32_t m_device = 0;
};

enum class AudioMode { Device, Silent };

// The device output when asked for and available (falling back to silence, with a log line).
std::unique_ptr<AudioOutput> openAudioOutput(AudioMode mode, Log& log);

}  // namespace brisklet
