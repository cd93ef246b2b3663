// The speech synthesizer: speaks utterances one after another, reporting to
// its delegate when one starts, before each word, and when it pauses,
// continues, is cancelled or finishes. Every report reaches the delegate on
// the main run loop, never inside the call that caused it.
//
// Speaking follows the main loop's clock: each word is reported when the
// audio before it has been played, so a virtual clock moves speech as fast as
// the test advances it. The audio goes to the sink as it is played.
// Pausing and stopping act at once. A paused utterance continues from the
// last reported word, whose audio plays again (no word is reported twice).
//
// Example:
//   auto synthesizer = std::make_shared<svc::SpeechSynthesizer>();
//   synthesizer->setDelegate(panel);
//   auto utterance = svc::SpeechUtterance::speechUtteranceWithString(u"Guten Tag.");
//   utterance->setVoice(svc::SpeechSynthesisVoice::voiceWithLanguage(u"de-DE"));
//   synthesizer->speakUtterance(utterance);
#pragma once

#include "Platform/Services/Speech/SpeechAudioSink.hpp"
#include "Platform/Services/Speech/SpeechEngine.hpp"
#include "Platform/Services/Speech/SpeechUtterance.hpp"

#include "Platform/Foundation/Values/Object.hpp"

#include <deque>
#include <functional>
#include <memory>
#include <optional>

namespace svc {

class SpeechSynthesizer;

class SpeechSynthesizerDelegate {
public:
    virtual ~SpeechSynthesizerDelegate() = default;
    virtual void speechSynthesizer_didStartSpeechUtterance(SpeechSynthesizer&, const SpeechUtterancePtr&) {}
    // `range` is in UTF-16 units of the utterance's speech string.
    virtual void speechSynthesizer_willSpeakRangeOfSpeechString_utterance(SpeechSynthesizer&, ns::Range,
                                                                          const SpeechUtterancePtr&) {}
    virtual void speechSynthesizer_didPauseSpeechUtterance(SpeechSynthesizer&, const SpeechUtterancePtr&) {}
    virtual void speechSynthesizer_didContinueSpeechUtterance(SpeechSynthesizer&, const SpeechUtterancePtr&) {}
    virtual void speechSynthesizer_didCancelSpeechUtterance(SpeechSynthesizer&, const SpeechUtterancePtr&) {}
    virtual void speechSynthesizer_didFinishSpeechUtterance(SpeechSynthesizer&, const SpeechUtterancePtr&) {}
};

enum class SpeechBoundary { Immediate, Word };

class SpeechSynthesizer : public ns::Object {
public:
    SpeechSynthesizer() = default;
    ~SpeechSynthesizer() override;
    ns::String className() const override { return u"AVSpeechSynthesizer"; }

    void setDelegate(const std::shared_ptr<SpeechSynthesizerDelegate>& delegate) { delegate_ = delegate; }
    // Nil: the audio is discarded.
    void setAudioSink(std::shared_ptr<SpeechAudioSink> sink) { sink_ = std::move(sink); }

    // Queues the utterance behind those not yet finished.
    void speakUtterance(const SpeechUtterancePtr& utterance);
    // Both boundaries act at once. NO when nothing was speaking (or already paused).
    bool stopSpeakingAtBoundary(SpeechBoundary boundary);
    bool pauseSpeakingAtBoundary(SpeechBoundary boundary);
    // NO when not paused.
    bool continueSpeaking();
    // YES while an utterance is spoken, paused or waiting.
    bool isSpeaking() const { return current_ != nullptr || !queue_.empty(); }
    bool isPaused() const { return paused_; }

private:
    struct Playback {
        SpeechUtterancePtr utterance;
        ns::String text;               // the speakable text
        std::vector<ns::Range> pieces;
        size_t piece = 0;
        RenderedSpeech rendered;       // of the current piece
        size_t nextWord = 0;
        std::int64_t playedSample = 0;  // sent to the sink
        std::int64_t resumeSample = 0;  // where playing (re)started
        double resumeTime = 0;          // the clock when it did
    };

    void scheduleStart();
    void startNext();
    // Renders the current piece and plays it from its start; false when
    // there is no piece left (or it cannot be rendered).
    bool beginPiece();
    void scheduleTick();
    void tick();
    void finishCurrent();
    void play(std::int64_t untilSample);
    double timeOfSample(std::int64_t sample) const;
    void cancelTicks();
    void post(std::function<void(SpeechSynthesizerDelegate&, SpeechSynthesizer&)> report);

    std::weak_ptr<SpeechSynthesizerDelegate> delegate_;
    std::shared_ptr<SpeechAudioSink> sink_;
    std::deque<SpeechUtterancePtr> queue_;
    SpeechUtterancePtr current_;
    std::optional<Playback> playback_;
    bool paused_ = false;
    bool startScheduled_ = false;
    // Bumped by stop: a start scheduled before it is void.
    std::uint64_t generation_ = 0;
};

using SpeechSynthesizerPtr = std::shared_ptr<SpeechSynthesizer>;

}  // namespace svc
