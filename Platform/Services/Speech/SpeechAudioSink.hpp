// Where the synthesizer's audio goes as it is spoken: nowhere by default, a
// WAV file for the host. Samples are 16-bit mono at the engine's rate.
#pragma once

#include <cstdint>
#include <span>

namespace svc {

class SpeechAudioSink {
public:
    virtual ~SpeechAudioSink() = default;
    virtual void writeSamples(std::span<const std::int16_t> samples, int sampleRate) = 0;
};

}  // namespace svc
