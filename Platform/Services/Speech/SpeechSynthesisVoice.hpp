// The voices of the speech synthesizer: one per language code the installed
// voice data speaks. Codes are BCP 47 with a hyphen ("de-DE", "en-GB"); a
// code whose region has no voice of its own falls back to its language.
//
// Example:
//   auto voice = svc::SpeechSynthesisVoice::voiceWithLanguage(u"en-GB");   // British English
//   auto none = svc::SpeechSynthesisVoice::voiceWithLanguage(u"xx-XX");    // nil
#pragma once

#include "Platform/Foundation/Values/String.hpp"

#include <memory>
#include <string>

namespace svc {

class SpeechSynthesisVoice {
public:
    SpeechSynthesisVoice(ns::String language, std::string identifier)
        : language_(std::move(language)), identifier_(std::move(identifier)) {}

    // Nil when no installed voice speaks the language.
    static std::shared_ptr<SpeechSynthesisVoice> voiceWithLanguage(const ns::String& languageCode);
    // The voice used when an utterance names none (British English).
    static std::shared_ptr<SpeechSynthesisVoice> defaultVoice();

    // The code the voice was asked for.
    const ns::String& language() const { return language_; }
    // The synthesis engine's name of the voice ("gmw/en", "gmw/de").
    const std::string& identifier() const { return identifier_; }

private:
    ns::String language_;
    std::string identifier_;
};

using SpeechSynthesisVoicePtr = std::shared_ptr<SpeechSynthesisVoice>;

}  // namespace svc
