// The synthesis engine under the speech synthesizer: renders a text with a
// voice and a rate into 16-bit mono samples and the sample offset of each
// word. One engine serves the process; calls are serialised.
#pragma once

#include "Platform/Foundation/Values/Range.hpp"
#include "Platform/Foundation/Values/String.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace svc {

struct SpokenWord {
    std::int64_t sample = 0;  // where the word starts in the rendered samples
    ns::Range range;          // UTF-16 units of the rendered text
};

struct RenderedSpeech {
    int sampleRate = 0;
    std::vector<std::int16_t> samples;
    std::vector<SpokenWord> words;  // in speaking order
};

namespace SpeechEngine {

// The texts longer than this are rendered in pieces, each ending at a blank
// where one is near: the engine holds a whole piece's audio in memory.
inline constexpr ns::Integer cLargestPiece = 1000;

// The engine's voice for a BCP 47 code: the code itself, else its language
// part; nil when neither is installed (or the engine cannot start).
std::optional<std::string> voiceIdentifierForLanguage(const ns::String& languageCode);
std::string defaultVoiceIdentifier();
// The engine's sample rate; 0 when it cannot start.
int sampleRate();

// The text with control characters (line feeds included) replaced by blanks,
// so that every position still matches the original.
ns::String speakableText(const ns::String& text);
// The pieces of `text` of at most cLargestPiece units, in order, covering it;
// no piece splits a surrogate pair. None for an empty text.
std::vector<ns::Range> piecesOfText(const ns::String& text);

// Renders `text` (one piece). Nil when the engine cannot start or the voice
// is unknown to it.
std::optional<RenderedSpeech> render(const ns::String& text, const std::string& voiceIdentifier, int wordsPerMinute);

}  // namespace SpeechEngine

}  // namespace svc
