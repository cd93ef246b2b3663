// The synthesizer's queue and its playback on the main loop's clock: one
// timer at a time waits for the next word (or the end of the piece).
#include "Platform/Services/Speech/SpeechSynthesizer.hpp"

#include "Platform/Foundation/Runtime/RunLoop.hpp"
#include "Platform/Foundation/Values/Clock.hpp"
#include "Platform/Foundation/Values/Log.hpp"

#include <algorithm>

namespace svc {

namespace {

// Scheduling and cancelling must use the same selector, or cancelTicks would miss the pending
// timer.
const ns::String kTickSelector = u"speechTick";

double now() { return ns::Clock::current().monotonicNow(); }

}  // namespace

SpeechSynthesizer::~SpeechSynthesizer() = default;

// ---- reports -----------------------------------------------------------------------------------

void SpeechSynthesizer::post(std::function<void(SpeechSynthesizerDelegate&, SpeechSynthesizer&)> report) {
    // Needs a synthesizer owned by a shared_ptr. The delegate is fixed when the report is posted,
    // so a later setDelegate does not redirect it. Weak pointers drop the report if either side is
    // gone by then.
    std::weak_ptr<SpeechSynthesizer> weak = std::static_pointer_cast<SpeechSynthesizer>(shared_from_this());
    std::weak_ptr<SpeechSynthesizerDelegate> delegate = delegate_;
    ns::RunLoop::main().enqueueBlock([weak, delegate, report = std::move(report)] {
        auto self = weak.lock();
        auto target = delegate.lock();
        if (self && target) report(*target, *self);
    });
}

// ---- the queue ---------------------------------------------------------------------------------

void SpeechSynthesizer::speakUtterance(const SpeechUtterancePtr& utterance) {
    if (!utterance) return;
    queue_.push_back(utterance);
    // While something is being spoken, finishCurrent starts the next utterance, and after a pause
    // continueSpeaking does, so no start is scheduled here.
    if (!current_ && !paused_) scheduleStart();
}

void SpeechSynthesizer::scheduleStart() {
    // Several utterances queued in a row share one pending start.
    if (startScheduled_) return;
    startScheduled_ = true;
    std::weak_ptr<SpeechSynthesizer> weak = std::static_pointer_cast<SpeechSynthesizer>(shared_from_this());
    const auto generation = generation_;
    ns::RunLoop::main().enqueueBlock([weak, generation] {
        auto self = weak.lock();
        // A block that captured generation 0 does nothing once a stop has made it 1. It must also
        // leave startScheduled_ alone, because the flag may by now belong to a newer start.
        if (!self || self->generation_ != generation) return;
        self->startScheduled_ = false;
        self->startNext();
    });
}

void SpeechSynthesizer::startNext() {
    if (current_ || paused_ || queue_.empty()) return;
    // The delegate may release the last other reference during its callback; this one keeps the
    // object alive until the method ends.
    auto keep = shared_from_this();
    auto utterance = queue_.front();
    queue_.pop_front();
    current_ = utterance;
    Playback playback;
    playback.utterance = utterance;
    playback.text = SpeechEngine::speakableText(utterance->speechString());
    playback.pieces = SpeechEngine::piecesOfText(playback.text);
    // Stored before the start is reported, so that a delegate pausing inside that report finds a
    // playback to pause.
    playback_ = std::move(playback);
    if (auto delegate = delegate_.lock()) delegate->speechSynthesizer_didStartSpeechUtterance(*this, utterance);
    // The delegate may have stopped or replaced the speech.
    if (current_ != utterance || !playback_) return;
    // An empty text has no pieces, so its finish is reported right after its start.
    if (!beginPiece()) {
        finishCurrent();
        return;
    }
    // If the delegate paused during the start report, the rendered piece waits here and
    // continueSpeaking schedules its first tick.
    if (!paused_) scheduleTick();
}

bool SpeechSynthesizer::beginPiece() {
    auto& playback = *playback_;
    if (playback.piece >= playback.pieces.size()) return false;
    const auto& utterance = *playback.utterance;
    const std::string voice = utterance.voice() ? utterance.voice()->identifier() : SpeechEngine::defaultVoiceIdentifier();
    auto rendered = SpeechEngine::render(playback.text.substringWithRange(playback.pieces[playback.piece]), voice,
                                         SpeechUtterance::wordsPerMinuteForRate(utterance.rate()));
    if (!rendered || rendered->sampleRate <= 0) {
        ns::Log("Speech: the voice '%@' could not speak", ns::String(voice));
        return false;
    }
    playback.rendered = std::move(*rendered);
    playback.nextWord = 0;
    playback.playedSample = 0;
    playback.resumeSample = 0;
    // Read after rendering, so the time the engine took does not count as time played.
    playback.resumeTime = now();
    return true;
}

void SpeechSynthesizer::finishCurrent() {
    auto keep = shared_from_this();
    auto utterance = current_;
    // The state is cleared and the next start scheduled before the delegate is told, so it sees a
    // synthesizer that is done with this utterance and may queue or stop speech at once.
    current_ = nullptr;
    playback_.reset();
    if (!queue_.empty()) scheduleStart();
    if (auto delegate = delegate_.lock(); delegate && utterance)
        delegate->speechSynthesizer_didFinishSpeechUtterance(*this, utterance);
}

// ---- playback ----------------------------------------------------------------------------------

double SpeechSynthesizer::timeOfSample(std::int64_t sample) const {
    const auto& playback = *playback_;
    // With playing resumed at sample 22050 at time 10.0 and a rate of 22050, sample 33075 is due
    // at 10.5. The rate must be above zero, which beginPiece checks.
    return playback.resumeTime +
           static_cast<double>(sample - playback.resumeSample) / static_cast<double>(playback.rendered.sampleRate);
}

void SpeechSynthesizer::scheduleTick() {
    if (!playback_) return;
    const auto& playback = *playback_;
    const auto& words = playback.rendered.words;
    const std::int64_t target = playback.nextWord < words.size() ? words[playback.nextWord].sample
                                                                  : static_cast<std::int64_t>(playback.rendered.samples.size());
    // Due times count from the resume point, not from the previous tick, so late timers do not add
    // up. A word already overdue gets a delay of zero.
    const double delay = std::max(0.0, timeOfSample(std::max(target, playback.resumeSample)) - now());
    std::weak_ptr<SpeechSynthesizer> weak = std::static_pointer_cast<SpeechSynthesizer>(shared_from_this());
    ns::RunLoop::main().performAfterDelay(shared_from_this(), kTickSelector, {}, delay, [weak] {
        if (auto self = weak.lock()) self->tick();
    });
}

void SpeechSynthesizer::cancelTicks() {
    ns::RunLoop::main().cancelPreviousPerformRequestsWithTarget_selector_object(shared_from_this(), kTickSelector, {});
}

void SpeechSynthesizer::play(std::int64_t untilSample) {
    auto& playback = *playback_;
    const auto& samples = playback.rendered.samples;
    // Clamped because a word's sample offset is computed from milliseconds and need not fall
    // inside the rendered samples.
    const auto end = std::clamp<std::int64_t>(untilSample, 0, static_cast<std::int64_t>(samples.size()));
    if (sink_ && end > playback.playedSample)
        sink_->writeSamples(std::span<const std::int16_t>(samples.data() + playback.playedSample,
                                                          static_cast<size_t>(end - playback.playedSample)),
                            playback.rendered.sampleRate);
    // Never moves back, so a position at or before what was already sent writes nothing twice.
    playback.playedSample = std::max(playback.playedSample, end);
}

void SpeechSynthesizer::tick() {
    if (!playback_ || paused_) return;
    auto keep = shared_from_this();
    auto& playback = *playback_;
    const auto& words = playback.rendered.words;
    if (playback.nextWord < words.size()) {
        // The word is copied and the index advanced before anything else, since scheduleTick reads
        // the index to find the following word. The reported range adds the piece's start: a word
        // at 12 in a piece starting at 950 is reported at 962.
        const SpokenWord word = words[playback.nextWord++];
        play(word.sample);
        scheduleTick();
        // Last: the delegate may stop, pause or replace the speech.
        const ns::Range range{playback.pieces[playback.piece].location + word.range.location, word.range.length};
        // A copy, because a stop inside the callback destroys the playback that holds the
        // original.
        auto utterance = playback.utterance;
        if (auto delegate = delegate_.lock())
            delegate->speechSynthesizer_willSpeakRangeOfSpeechString_utterance(*this, range, utterance);
        return;
    }
    // Sends what follows the last word's start, up to the end of the piece, before the next piece
    // replaces the samples.
    play(static_cast<std::int64_t>(playback.rendered.samples.size()));
    ++playback.piece;
    if (beginPiece()) scheduleTick();
    else finishCurrent();
}

// ---- control -----------------------------------------------------------------------------------

bool SpeechSynthesizer::stopSpeakingAtBoundary(SpeechBoundary) {
    // Read before the queue is cleared, so stopping utterances that only wait also returns true.
    const bool wasSpeaking = isSpeaking();
    cancelTicks();
    ++generation_;
    // The pending start is now void, so the flag must be cleared or a later speakUtterance would
    // never schedule one.
    startScheduled_ = false;
    auto utterance = current_;
    current_ = nullptr;
    playback_.reset();
    queue_.clear();
    paused_ = false;
    // Only the utterance in progress is reported as cancelled; those still waiting are dropped
    // without a report.
    if (utterance)
        post([utterance](SpeechSynthesizerDelegate& delegate, SpeechSynthesizer& self) {
            delegate.speechSynthesizer_didCancelSpeechUtterance(self, utterance);
        });
    return wasSpeaking;
}

bool SpeechSynthesizer::pauseSpeakingAtBoundary(SpeechBoundary) {
    if (!current_ || paused_ || !playback_) return false;
    cancelTicks();
    paused_ = true;
    // The index already points past the reported word: with nextWord at 3, playing resumes at
    // words[2]. Before the first word it resumes at the start of the piece.
    auto& playback = *playback_;
    // Continuing replays the last reported word.
    playback.resumeSample = playback.nextWord > 0 ? playback.rendered.words[playback.nextWord - 1].sample : 0;
    auto utterance = current_;
    post([utterance](SpeechSynthesizerDelegate& delegate, SpeechSynthesizer& self) {
        delegate.speechSynthesizer_didPauseSpeechUtterance(self, utterance);
    });
    return true;
}

bool SpeechSynthesizer::continueSpeaking() {
    if (!paused_) return false;
    paused_ = false;
    // Nothing is left to resume if the pause came during the start report and the piece then could
    // not begin. The queue has been waiting since and is started here.
    if (!current_ || !playback_) {
        if (!queue_.empty()) scheduleStart();
        return true;
    }
    auto& playback = *playback_;
    // Restarts the clock at the resume sample, so the length of the pause does not count as
    // played. It must be set before scheduleTick computes the delay.
    playback.resumeTime = now();
    playback.playedSample = playback.resumeSample;
    auto utterance = current_;
    post([utterance](SpeechSynthesizerDelegate& delegate, SpeechSynthesizer& self) {
        delegate.speechSynthesizer_didContinueSpeechUtterance(self, utterance);
    });
    scheduleTick();
    return true;
}

}  // namespace svc
