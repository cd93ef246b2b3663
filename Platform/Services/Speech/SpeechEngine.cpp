// The synthesis engine over espeak-ng in synchronous mode. Its word events
// count Unicode code points of the UTF-8 input from 1; they are mapped back
// to UTF-16 units here. The library is loaded on the first use of the engine:
// most processes never speak.
#include "Platform/Services/Speech/SpeechEngine.hpp"

#include "Platform/Foundation/Runtime/SharedLibrary.hpp"
#include "Platform/Foundation/Values/Log.hpp"

#include <espeak-ng/speak_lib.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>

namespace svc::SpeechEngine {

namespace {

// espeak-ng keeps its voice, rate and callback for the whole process, so this one mutex has to
// cover a complete render, not just single library calls.
std::mutex& engineMutex() {
    static std::mutex mutex;
    return mutex;
}

// The functions the engine calls, from the runtime package's soname.
#define VELMORA_ESPEAK_FUNCTIONS(F)                                                                   \
    F(espeak_, Initialize) F(espeak_, ListVoices) F(espeak_, SetVoiceByName) F(espeak_, SetParameter) \
    F(espeak_, SetSynthCallback) F(espeak_, Synth) F(espeak_, Synchronize)

struct EspeakLibrary {
    static constexpr const char* soname = "libespeak-ng.so.1";
    VELMORA_PREFIXED_LIBRARY_FUNCTIONS(VELMORA_ESPEAK_FUNCTIONS)
};

// A sample rate of 0 marks an engine that did not start; its voice map is then empty too.
struct EngineState {
    EspeakLibrary espeak;
    int sampleRate = 0;
    // Language (lower case) to voice identifier, the best priority first.
    std::map<std::string, std::pair<int, std::string>> voices;
};

// Starts the engine once; the caller holds the mutex.
EngineState& engine() {
    // The initializer runs once and its result is kept even when it fails, so a missing library is
    // logged once and not tried again in this process.
    static EngineState state = [] {
        EngineState made;
        std::string error;
        const EspeakLibrary* espeak = ns::libraryFunctions<EspeakLibrary>(error);
        if (!espeak) {
            ns::Log(u"speech is unavailable: %@", ns::String(error));
            return made;
        }
        made.espeak = *espeak;
        // Synchronous output hands the samples to the callback instead of playing them. The
        // DONT_EXIT flag makes missing voice data come back as an error rather than end the
        // process.
        const int rate = made.espeak.Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, espeakINITIALIZE_DONT_EXIT);
        if (rate <= 0) return made;
        made.sampleRate = rate;
        for (const espeak_VOICE** voice = made.espeak.ListVoices(nullptr); voice && *voice; ++voice) {
            // languages: a priority byte, a NUL-terminated name, again, then a NUL.
            for (const char* entry = (*voice)->languages; entry && *entry; entry += std::char_traits<char>::length(entry + 1) + 2) {
                // For the bytes 5, 'e', 'n', 0 the priority is 5 and the name starts one byte
                // later. The loop then steps over 2 + 2 bytes to the next priority.
                const int priority = static_cast<unsigned char>(entry[0]);
                std::string language(entry + 1);
                auto found = made.voices.find(language);
                // A lower number is the better priority. With 5 stored, a voice of priority 2
                // replaces it, while a second voice of priority 2 does not, so the first one
                // listed wins a tie.
                if (found == made.voices.end() || priority < found->second.first)
                    made.voices[language] = {priority, (*voice)->identifier};
            }
        }
        return made;
    }();
    return state;
}

// Passed to the callback through the event's user data. It points at locals of render, so it must
// not be used after render returns.
struct Collector {
    RenderedSpeech* speech = nullptr;
    const std::vector<ns::Integer>* unitOfCodePoint = nullptr;
    ns::Integer length = 0;
};

// Called by the library during Synth, possibly many times per text, so samples and words are
// appended. Returning 0 tells the library to go on; 1 would abort the synthesis.
int collect(short* samples, int count, espeak_EVENT* events) {
    if (!events) return 0;
    auto* collector = static_cast<Collector*>(events->user_data);
    if (!collector) return 0;
    if (samples && count > 0) collector->speech->samples.insert(collector->speech->samples.end(), samples, samples + count);
    for (espeak_EVENT* event = events; event->type != espeakEVENT_LIST_TERMINATED; ++event) {
        if (event->type != espeakEVENT_WORD) continue;
        const auto& units = *collector->unitOfCodePoint;
        const auto first = static_cast<size_t>(std::max(event->text_position - 1, 0));
        // The table's last entry is the end of the text, not a code point, so a word may not start
        // there. The table is never empty, so the subtraction cannot wrap.
        if (first >= units.size() - 1) continue;
        // With the table {0, 1, 3, 4, 5}, a word at position 4 of length 1 gives first 3 and last
        // 4, hence location 4, end 5 and a range of one unit.
        const auto last = std::min(first + static_cast<size_t>(std::max(event->length, 0)), units.size() - 1);
        const ns::Integer location = units[first];
        const ns::Integer end = std::min(units[last], collector->length);
        // The event's position is in milliseconds: 1500 at 22050 Hz is sample 33075. Widening to
        // 64 bits first keeps the product from overflowing an int after about 97 seconds.
        const std::int64_t sample =
            static_cast<std::int64_t>(event->audio_position) * collector->speech->sampleRate / 1000;
        collector->speech->words.push_back({sample, {location, std::max<ns::Integer>(end - location, 0)}});
    }
    return 0;
}

}  // namespace

// Only two lookups are made: "de-DE" is tried as "de-de" and then as "de". The cut is at the first
// hyphen, so a code of three parts goes straight to its language.
std::optional<std::string> voiceIdentifierForLanguage(const ns::String& languageCode) {
    std::string code = languageCode.UTF8String();
    std::transform(code.begin(), code.end(), code.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    std::lock_guard lock(engineMutex());
    const auto& voices = engine().voices;
    if (auto found = voices.find(code); found != voices.end()) return found->second.second;
    const auto hyphen = code.find('-');
    if (hyphen != std::string::npos) {
        if (auto found = voices.find(code.substr(0, hyphen)); found != voices.end()) return found->second.second;
    }
    return std::nullopt;
}

// A fixed name, returned without starting the engine. Whether the voice is installed shows only
// when render selects it.
std::string defaultVoiceIdentifier() { return "gmw/en"; }

int sampleRate() {
    std::lock_guard lock(engineMutex());
    return engine().sampleRate;
}

// NUL becomes a blank as well, which matters because render passes the text on as a C string that
// would otherwise end there.
ns::String speakableText(const ns::String& text) {
    std::u16string units(text.view());
    for (auto& unit : units)
        if (unit < 0x20 || (unit >= 0x7F && unit < 0xA0)) unit = u' ';
    return ns::String(std::move(units));
}

std::vector<ns::Range> piecesOfText(const ns::String& text) {
    std::vector<ns::Range> pieces;
    const auto units = text.view();
    const auto length = static_cast<ns::Integer>(units.size());
    ns::Integer start = 0;
    while (start < length) {
        ns::Integer end = std::min(start + cLargestPiece, length);
        if (end < length) {
            // Back to a blank in the last quarter of the piece, else a cut between code points.
            ns::Integer blank = end;
            while (blank > start + cLargestPiece * 3 / 4 && units[static_cast<size_t>(blank - 1)] != u' ') --blank;
            // The blank stays with the piece it ends: with the last blank at index 899 the piece
            // is units 0 to 899 and the next starts at 900. A piece that is not the last keeps
            // more than three quarters of the limit, so the loop always advances.
            if (blank > start + cLargestPiece * 3 / 4) end = blank;
            else if (units[static_cast<size_t>(end)] >= 0xDC00 && units[static_cast<size_t>(end)] <= 0xDFFF) --end;
        }
        pieces.push_back({start, end - start});
        start = end;
    }
    return pieces;
}

std::optional<RenderedSpeech> render(const ns::String& text, const std::string& voiceIdentifier, int wordsPerMinute) {
    // The UTF-16 offset of every code point, and one past the end.
    std::vector<ns::Integer> unitOfCodePoint;
    const auto units = text.view();
    for (size_t i = 0; i < units.size(); ++i) {
        // An 'a', an emoji of two units, a blank and a 'b' give {0, 1, 3, 4} and then the end, 5.
        // An unpaired surrogate gets an entry of its own.
        unitOfCodePoint.push_back(static_cast<ns::Integer>(i));
        if (units[i] >= 0xD800 && units[i] <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) ++i;
    }
    unitOfCodePoint.push_back(static_cast<ns::Integer>(units.size()));
    const std::string utf8 = speakableText(text).UTF8String();

    // Held until the return, so no other render can change the voice, rate or callback halfway
    // through.
    std::lock_guard lock(engineMutex());
    auto& state = engine();
    // Must come before any library call, since the function pointers are not loaded when the
    // library is missing.
    if (state.sampleRate <= 0) return std::nullopt;
    const EspeakLibrary& espeak = state.espeak;
    if (espeak.SetVoiceByName(voiceIdentifier.c_str()) != EE_OK) return std::nullopt;
    espeak.SetParameter(espeakRATE, std::clamp(wordsPerMinute, espeakRATE_MINIMUM, espeakRATE_MAXIMUM), 0);
    RenderedSpeech speech;
    speech.sampleRate = state.sampleRate;
    Collector collector{&speech, &unitOfCodePoint, static_cast<ns::Integer>(units.size())};
    espeak.SetSynthCallback(collect);
    // An empty text skips the synthesis and yields a valid result without samples or words. The
    // size passed includes the terminating NUL.
    if (!utf8.empty() &&
        espeak.Synth(utf8.c_str(), utf8.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr, &collector) != EE_OK)
        return std::nullopt;
    espeak.Synchronize();
    return speech;
}

}  // namespace svc::SpeechEngine
