#pragma once
// A sound output that keeps the last voices handed over, where a test cannot listen to a
// sound device.

#include <vector>

#include "platform/audio/AudioOutput.h"

namespace brisklet::test {

class RecordedOutput final : public AudioOutput {
public:
    explicit RecordedOutput(std::vector<Voice>& last) : m_last(last) {}
    void submit(const std::vector<Voice>& voices) override { m_last = voices; }

private:
    std::vector<Voice>& m_last;
};

}  // namespace brisklet::test
