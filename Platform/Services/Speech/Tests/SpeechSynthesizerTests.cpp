// The speech synthesizer on the virtual clock: reports in order and in time,
// word ranges in UTF-16 units, pause, continue and stop, voices, rates, the
// pieces long texts are rendered in, and the WAV writer.
#include "Platform/Services/Speech/SpeechSynthesizer.hpp"
#include "Platform/Services/Speech/WaveFileWriter.hpp"

#include "Platform/Testing/PlatformTest.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using svc::SpeechSynthesizer;
using svc::SpeechUtterance;
using svc::SpeechUtterancePtr;

// Flattens the delegate calls into strings, so that a test can compare a whole sequence at once. A
// spoken word goes into both lists: its text into words, a bare "word" into events, which keeps
// its place among the other reports. Start, cancel and finish carry the utterance's text, so
// queued utterances can be told apart.
class Recorder : public svc::SpeechSynthesizerDelegate {
public:
    std::vector<std::string> events;
    std::vector<std::string> words;
    void speechSynthesizer_didStartSpeechUtterance(SpeechSynthesizer&, const SpeechUtterancePtr& u) override {
        events.push_back("start " + u->speechString().UTF8String());
    }
    void speechSynthesizer_willSpeakRangeOfSpeechString_utterance(SpeechSynthesizer&, ns::Range range,
                                                                  const SpeechUtterancePtr& u) override {
        // The range is cut from the utterance's own string, so a range counted in other units
        // shows up as wrong text. Behind "Grüße, " the next word starts at unit 7 in UTF-16, but
        // at byte 9 in UTF-8.
        words.push_back(u->speechString().substringWithRange(range).UTF8String());
        events.push_back("word");
    }
    void speechSynthesizer_didPauseSpeechUtterance(SpeechSynthesizer&, const SpeechUtterancePtr&) override { events.push_back("pause"); }
    void speechSynthesizer_didContinueSpeechUtterance(SpeechSynthesizer&, const SpeechUtterancePtr&) override {
        events.push_back("continue");
    }
    void speechSynthesizer_didCancelSpeechUtterance(SpeechSynthesizer&, const SpeechUtterancePtr& u) override {
        events.push_back("cancel " + u->speechString().UTF8String());
    }
    void speechSynthesizer_didFinishSpeechUtterance(SpeechSynthesizer&, const SpeechUtterancePtr& u) override {
        events.push_back("finish " + u->speechString().UTF8String());
    }
};

class SpeechSynthesizerTest : public ns::testing::PlatformTest {
protected:
    // The base class sets up first, before the synthesizer is made. The fixture holds its own
    // reference to the recorder, so tests can read it whatever the synthesizer keeps.
    void SetUp() override {
        PlatformTest::SetUp();
        synthesizer = std::make_shared<SpeechSynthesizer>();
        recorder = std::make_shared<Recorder>();
        synthesizer->setDelegate(recorder);
    }
    // An unknown language gives a nil voice, which an utterance takes as the default voice. A
    // mistyped code therefore does not fail here.
    SpeechUtterancePtr utterance(const char16_t* text, const char16_t* language = u"de-DE") {
        auto made = SpeechUtterance::speechUtteranceWithString(text);
        made->setVoice(svc::SpeechSynthesisVoice::voiceWithLanguage(language));
        return made;
    }
    std::shared_ptr<SpeechSynthesizer> synthesizer;
    std::shared_ptr<Recorder> recorder;
};

// The emoji takes two UTF-16 units, so "Tag" begins at 16; counting code points would give 15 and
// cut the wrong text. Whether the emoji itself is reported as a word stays open: the checks name
// just the first two words and the last one.
TEST_F(SpeechSynthesizerTest, WordRangesCountUtf16UnitsPastUmlautsLigaturesAndEmoji) {
    synthesizer->speakUtterance(utterance(u"Grüße, œuvre \U0001F600 Tag."));
    runUntil([&] { return !synthesizer->isSpeaking(); }, 30);
    ASSERT_GE(recorder->words.size(), 3u);
    EXPECT_EQ(recorder->words.front(), "Grüße");
    EXPECT_EQ(recorder->words[1], "œuvre");
    EXPECT_EQ(recorder->words.back(), "Tag");
    EXPECT_EQ(recorder->events.front(), "start Grüße, œuvre \U0001F600 Tag.");
    EXPECT_EQ(recorder->events.back(), "finish Grüße, œuvre \U0001F600 Tag.");
}

// Both utterances are queued before anything runs. The word list must then show the second one's
// "Gut" behind the first one's "es", with no mixing.
TEST_F(SpeechSynthesizerTest, WordsFollowTheClockAndQueuedUtterancesFollowEachOther) {
    synthesizer->speakUtterance(utterance(u"Guten Tag. Wie geht es?"));
    synthesizer->speakUtterance(utterance(u"Gut."));
    runUntilIdle();
    // Started, the first word at once; the last words wait for their audio.
    EXPECT_EQ(recorder->words, (std::vector<std::string>{"Guten"}));
    // A small step of the clock must not bring the second word yet: it is due when its audio is,
    // not at the next turn of the loop.
    advanceBy(0.1);
    EXPECT_EQ(recorder->words.size(), 1u);
    runUntil([&] { return !synthesizer->isSpeaking(); }, 30);
    EXPECT_EQ(recorder->words, (std::vector<std::string>{"Guten", "Tag", "Wie", "geht", "es", "Gut"}));
    EXPECT_GT(clock().monotonicNow(), 1.0);
    EXPECT_EQ(recorder->events.back(), "finish Gut.");
}

// The pause comes right after the first word, so the remaining four show whether continuing
// repeats or loses one.
TEST_F(SpeechSynthesizerTest, PauseHoldsTheWordsAndContinueGoesOnWithoutRepeatingOne) {
    synthesizer->speakUtterance(utterance(u"eins zwei drei vier fünf"));
    runUntilIdle();
    ASSERT_TRUE(synthesizer->pauseSpeakingAtBoundary(svc::SpeechBoundary::Immediate));
    // A second pause is refused and must leave no second "pause" in the events compared below.
    EXPECT_FALSE(synthesizer->pauseSpeakingAtBoundary(svc::SpeechBoundary::Immediate));
    // Far longer than the words need: a report still scheduled from before the pause would come
    // out here.
    advanceBy(10);
    EXPECT_EQ(recorder->words, (std::vector<std::string>{"eins"}));
    // A paused synthesizer still counts as speaking. Waiting for isSpeaking() to turn false is
    // therefore of use only after continueSpeaking().
    EXPECT_TRUE(synthesizer->isSpeaking());
    EXPECT_TRUE(synthesizer->isPaused());
    ASSERT_TRUE(synthesizer->continueSpeaking());
    runUntil([&] { return !synthesizer->isSpeaking(); }, 30);
    EXPECT_EQ(recorder->words, (std::vector<std::string>{"eins", "zwei", "drei", "vier", "fünf"}));
    // Four events are enough to fix the order around the pause; the words and the finish that
    // follow are covered by the word list.
    const std::vector<std::string> expected = {"start eins zwei drei vier fünf", "word", "pause", "continue"};
    EXPECT_EQ(std::vector<std::string>(recorder->events.begin(), recorder->events.begin() + 4), expected);
}

// The last event must be the cancel of the current utterance, so the queued "vier" neither starts
// nor reports anything after it.
TEST_F(SpeechSynthesizerTest, StopCancelsTheCurrentUtteranceAndDropsTheQueue) {
    synthesizer->speakUtterance(utterance(u"eins zwei drei"));
    synthesizer->speakUtterance(utterance(u"vier"));
    runUntilIdle();
    EXPECT_TRUE(synthesizer->stopSpeakingAtBoundary(svc::SpeechBoundary::Immediate));
    EXPECT_FALSE(synthesizer->isSpeaking());
    // Gives word reports that were already scheduled the time to arrive; none may come after the
    // stop.
    advanceBy(10);
    EXPECT_EQ(recorder->words, (std::vector<std::string>{"eins"}));
    EXPECT_EQ(recorder->events.back(), "cancel eins zwei drei");
    // A stop before an utterance started leaves nothing behind.
    synthesizer->speakUtterance(utterance(u"fünf"));
    // Nothing runs between speaking and this stop, so "fünf" is still waiting to start. The word
    // count stays at the 1 left by "eins".
    synthesizer->stopSpeakingAtBoundary(svc::SpeechBoundary::Immediate);
    advanceBy(5);
    EXPECT_EQ(recorder->words.size(), 1u);
}

// Without text there is no audio to wait for, so running the loop without advancing the clock must
// be enough. Both events end in a blank because the text behind it is empty. The utterance is made
// without the helper and so uses the default voice.
TEST_F(SpeechSynthesizerTest, AnEmptyUtteranceStartsAndFinishesAtOnce) {
    synthesizer->speakUtterance(SpeechUtterance::speechUtteranceWithString(u""));
    runUntilIdle();
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"start ", "finish "}));
}

// A region matters where the engine has a voice for it: en-US gets its own, en-GB the plain
// English one. A bare language such as "hi" is found too, and an unknown code gives nil rather
// than a substitute.
TEST(SpeechVoices, LanguageCodesFindTheEngineVoices) {
    struct Case {
        const char16_t* code;
        const char* identifier;  // nullptr: no voice
    };
    const Case cases[] = {{u"en-GB", "gmw/en"}, {u"en-US", "gmw/en-US"}, {u"de-DE", "gmw/de"}, {u"fr-FR", "roa/fr"},
                          {u"es-ES", "roa/es"}, {u"hi", "inc/hi"},        {u"xx-XX", nullptr}};
    for (const auto& row : cases) {
        SCOPED_TRACE(ns::String(row.code).UTF8String());
        auto voice = svc::SpeechSynthesisVoice::voiceWithLanguage(row.code);
        if (!row.identifier) {
            EXPECT_EQ(voice, nullptr);
            continue;
        }
        ASSERT_NE(voice, nullptr);
        EXPECT_EQ(voice->identifier(), row.identifier);
    }
}

// 0.53 gives 190.8, rounded to 191. 0.475f lies slightly below 0.475, so cutting off instead of
// rounding would give 170. Rate 0 is raised to 80, and 2.0 gives 720, lowered to 450. The function
// does not limit the rate itself: setRate() would have made 2.0 into 1.0, which is 360.
TEST(SpeechRates, RateBecomesWordsPerMinuteWithinTheEnginesLimits) {
    const std::pair<float, int> cases[] = {{0.475f, 171}, {0.53f, 191}, {0.5f, 180}, {0.0f, 80}, {1.0f, 360}, {2.0f, 450}};
    for (const auto& [rate, wordsPerMinute] : cases) EXPECT_EQ(SpeechUtterance::wordsPerMinuteForRate(rate), wordsPerMinute) << rate;
}

TEST(SpeechPieces, LongTextsArePiecedAtBlanksWithoutSplittingSurrogates) {
    // One 100,000-unit word of emoji: cut between code points.
    std::u16string emoji;
    // Each emoji is a surrogate pair, so 50,000 of them make 100,000 units without a single blank
    // to cut at.
    for (int i = 0; i < 50000; ++i) emoji += u"\U0001F600";
    auto pieces = svc::SpeechEngine::piecesOfText(ns::String(emoji));
    // The end of the pieces seen so far. Each piece must start exactly there, which rules out gaps
    // and overlaps, and the final sum shows that the text is covered to its end.
    ns::Integer covered = 0;
    for (const auto& piece : pieces) {
        EXPECT_EQ(piece.location, covered);
        EXPECT_LE(piece.length, svc::SpeechEngine::cLargestPiece);
        // A piece that began with a low surrogate (0xDC00 to 0xDFFF) would have torn a pair apart.
        EXPECT_FALSE(emoji[static_cast<size_t>(piece.location)] >= 0xDC00 && emoji[static_cast<size_t>(piece.location)] <= 0xDFFF);
        covered += piece.length;
    }
    EXPECT_EQ(covered, 100000);
    // Words: each piece ends behind a blank.
    std::u16string words;
    for (int i = 0; i < 700; ++i) words += u"wort ";
    for (const auto& piece : svc::SpeechEngine::piecesOfText(ns::String(words))) {
        // The last piece is left out, since it ends where the text ends and not at a chosen cut.
        if (piece.location + piece.length < static_cast<ns::Integer>(words.size())) {
            EXPECT_EQ(words[static_cast<size_t>(piece.location + piece.length - 1)], u' ');
        }
    }
    EXPECT_TRUE(svc::SpeechEngine::piecesOfText(ns::String()).empty());
    // Control characters become blanks, positions unchanged.
    EXPECT_EQ(svc::SpeechEngine::speakableText(u"a\tb\nc\u0007d\u0085").view(), u"a b c d ");
}

TEST_F(SpeechSynthesizerTest, WaveFileAppearsOnlyWhenFinished) {
    const std::string path = sandboxHome() + "/speech.wav";
    ns::ErrorPtr error;
    auto wave = svc::WaveFileWriter::create(ns::String(path), &error);
    ASSERT_NE(wave, nullptr);
    synthesizer->setAudioSink(wave);
    synthesizer->speakUtterance(utterance(u"Hallo."));
    runUntil([&] { return !synthesizer->isSpeaking(); }, 30);
    // Speaking is over, but the samples are still under the temporary name; only finish() makes
    // the target appear.
    EXPECT_FALSE(std::filesystem::exists(path));
    ASSERT_TRUE(wave->finish(&error));
    ASSERT_TRUE(std::filesystem::exists(path));
    // 44 header bytes and two bytes for each 16-bit mono sample.
    EXPECT_EQ(std::filesystem::file_size(path), 44 + wave->sampleCount() * 2);
    EXPECT_GT(wave->sampleCount(), 1000u);
    std::ifstream in(path, std::ios::binary);
    // Bytes 0 to 3 hold "RIFF", 4 to 7 the size and 8 to 11 "WAVE".
    std::string header(12, '\0');
    in.read(header.data(), 12);
    EXPECT_EQ(header.substr(0, 4), "RIFF");
    EXPECT_EQ(header.substr(8, 4), "WAVE");
    // Dropped unfinished: no file at all, not even the temporary one.
    {
        // The inner block ends the writer's only reference, so its destructor runs before the
        // folder is listed.
        auto dropped = svc::WaveFileWriter::create(ns::String(sandboxHome() + "/dropped.wav"), &error);
        ASSERT_NE(dropped, nullptr);
    }
    // The temporary name is the target's name with a suffix, so looking for "dropped" finds either
    // file.
    for (const auto& entry : std::filesystem::directory_iterator(sandboxHome()))
        EXPECT_EQ(entry.path().filename().string().find("dropped"), std::string::npos);
    EXPECT_EQ(svc::WaveFileWriter::create(u"/nonexistent-folder/x.wav", &error), nullptr);
    EXPECT_NE(error, nullptr);
}

}  // namespace
