// A speech audio sink that writes a WAV file (PCM, 16-bit mono). The file
// is written under a temporary name beside the target and renamed to it by
// finish(), so the target never holds half a file; a writer dropped without
// finish() removes its temporary file.
//
// Example:
//   ns::ErrorPtr error;
//   auto wave = svc::WaveFileWriter::create(u"/tmp/out.wav", &error);
//   synthesizer->setAudioSink(wave);
//   … speak …
//   if (!wave->finish(&error)) …
#pragma once

#include "Platform/Services/Speech/SpeechAudioSink.hpp"

#include "Platform/Foundation/Values/Error.hpp"
#include "Platform/Foundation/Values/String.hpp"

#include <cstdio>
#include <memory>
#include <string>

namespace svc {

class WaveFileWriter final : public SpeechAudioSink {
public:
    static constexpr int cDefaultSampleRate = 22050;
    // Nil and an error when the temporary file cannot be created.
    static std::shared_ptr<WaveFileWriter> create(const ns::String& path, ns::ErrorPtr* error);
    ~WaveFileWriter() override;

    // The first call fixes the file's rate; later samples of another rate are dropped.
    void writeSamples(std::span<const std::int16_t> samples, int sampleRate) override;
    std::uint64_t sampleCount() const { return samples_; }
    // Completes the header and renames the file to its target; NO and an
    // error when writing failed (the temporary file is then removed).
    bool finish(ns::ErrorPtr* error);

private:
    WaveFileWriter(std::string target, std::string temporary, std::FILE* file);
    bool writeHeader();
    void discard();

    std::string target_, temporary_;
    std::FILE* file_ = nullptr;
    int sampleRate_ = 0;
    std::uint64_t samples_ = 0;
    bool failed_ = false;
};

}  // namespace svc
