// Voices by language code, over the engine's installed voices.
#include "Platform/Services/Speech/SpeechSynthesisVoice.hpp"

#include "Platform/Services/Speech/SpeechEngine.hpp"

namespace svc {

std::shared_ptr<SpeechSynthesisVoice> SpeechSynthesisVoice::voiceWithLanguage(const ns::String& languageCode) {
    auto identifier = SpeechEngine::voiceIdentifierForLanguage(languageCode);
    if (!identifier) return nullptr;
    // The voice keeps the code that was asked for, even when the identifier found belongs to the
    // language alone.
    return std::make_shared<SpeechSynthesisVoice>(languageCode, *identifier);
}

std::shared_ptr<SpeechSynthesisVoice> SpeechSynthesisVoice::defaultVoice() {
    // Each call makes a new object, so default voices compare equal by identifier, not by pointer.
    return std::make_shared<SpeechSynthesisVoice>(u"en-GB", SpeechEngine::defaultVoiceIdentifier());
}

}  // namespace svc
