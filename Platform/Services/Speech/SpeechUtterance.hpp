// One text for the speech synthesizer, with its rate and voice. Subclasses
// may carry their own data (the speech panel keeps the range of the editor's
// text the utterance speaks).
#pragma once

#include "Platform/Services/Speech/SpeechSynthesisVoice.hpp"

#include "Platform/Foundation/Values/Object.hpp"
#include "Platform/Foundation/Values/String.hpp"

#include <memory>

namespace svc {

// The rates an utterance may have; the engine speaks 360 words per minute
// for each unit of rate, within the engine's limits.
inline constexpr float SpeechUtteranceMinimumSpeechRate = 0.0f;
inline constexpr float SpeechUtteranceMaximumSpeechRate = 1.0f;
inline constexpr float SpeechUtteranceDefaultSpeechRate = 0.5f;

class SpeechUtterance : public ns::Object {
public:
    explicit SpeechUtterance(ns::String speechString) : speechString_(std::move(speechString)) {}
    static std::shared_ptr<SpeechUtterance> speechUtteranceWithString(const ns::String& string) {
        return std::make_shared<SpeechUtterance>(string);
    }
    ns::String className() const override { return u"AVSpeechUtterance"; }

    const ns::String& speechString() const { return speechString_; }
    float rate() const { return rate_; }
    // Clamped to the minimum and maximum rate.
    void setRate(float rate);
    // Nil: the default voice.
    const SpeechSynthesisVoicePtr& voice() const { return voice_; }
    void setVoice(SpeechSynthesisVoicePtr voice) { voice_ = std::move(voice); }

    // The engine's words per minute for a rate: round(360 x rate) within 80 to 450.
    static int wordsPerMinuteForRate(float rate);

private:
    ns::String speechString_;
    float rate_ = SpeechUtteranceDefaultSpeechRate;
    SpeechSynthesisVoicePtr voice_;
};

using SpeechUtterancePtr = std::shared_ptr<SpeechUtterance>;

}  // namespace svc
