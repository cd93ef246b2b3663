// The speech panel: reads the editor's text aloud sentence by sentence from
// the word at the caret, marks the spoken word and keeps it in view, steps
// to the previous or next sentence, switches between a slow and a fast rate,
// pauses and resumes, and cycles the speaking language through the
// dictionary's activated languages. Closing stops the speech and the mark.
//
// Example:
//   bar->openSpeechView();                                    // speaks from the caret
//   speech->buttonActionSpeechView(VLNAccessorySpeechViewController::cRateTag);   // faster from the next word
#pragma once

#include "Accessory/Panels/VLNAccessoryCharacterRows.hpp"
#include "Accessory/Panels/VLNAccessoryChildViewController.hpp"
#include "Accessory/Panels/VLNSpeechUtterance.hpp"

#include "Platform/Foundation/Values/Date.hpp"
#include "Platform/Services/Speech/SpeechSynthesizer.hpp"

#include <optional>

namespace ui {
class Button;
}

class VLNAccessorySpeechViewController : public VLNAccessoryChildViewController,
                                         public svc::SpeechSynthesizerDelegate,
                                         public VLNAccessoryPanelDumping {
public:
    enum : ns::Integer { cPreviousTag = 70, cNextTag = 71, cRateTag = 72, cPauseTag = 73, cLanguageTag = 74 };
    // "Previous" within this long after a sentence started goes to the one before it.
    static constexpr double cPreviousSentenceWindow = 1.3;

    VLNAccessorySpeechViewController();
    ns::String className() const override { return u"VLNAccessorySpeechViewController"; }

    svc::SpeechSynthesizerPtr pSpeech;
    VLNSpeechUtterancePtr pCurrentUtterance;
    std::optional<ns::Date> pSpeechStartTime;
    double pSpeechRate = 0;
    double cSpeechSlowVoice = 0;
    double cSpeechFastVoice = 0;
    bool pSpeechParametersChanged = false;
    std::optional<ns::String> pSpeechLanguage;

    void loadView() override;
    void didOpen() override;
    void willClose() override;

    void speakText();
    void speakTextStartingFrom(ns::Range word);
    // The range is clamped to the text as it is now; nothing left, nothing spoken.
    void speakText_stopCurrent(ns::Range range, bool stopCurrent);
    ns::Range getNextSentenceForSpeech();
    ns::Range getPreviousSentenceForSpeech();
    void pauseSpeaking();
    void stopSpeaking();
    ns::String getCurrentLanguage();
    ns::String getNextLanguage();
    // The speaking language as a voice code: "_" becomes "-", "en-EN" "en-GB".
    static ns::String voiceCodeForLanguage(const ns::String& language);
    void updateButtons();
    void buttonActionSpeechView(ns::Integer tag);
    // "speaking", "paused", "rate", "language" and the "utterance" range.
    std::vector<std::string> panelJSONMembers() const override;

    // ---- the synthesizer's reports
    void speechSynthesizer_didStartSpeechUtterance(svc::SpeechSynthesizer&, const svc::SpeechUtterancePtr& utterance) override;
    void speechSynthesizer_willSpeakRangeOfSpeechString_utterance(svc::SpeechSynthesizer&, ns::Range range,
                                                                  const svc::SpeechUtterancePtr& utterance) override;
    void speechSynthesizer_didPauseSpeechUtterance(svc::SpeechSynthesizer&, const svc::SpeechUtterancePtr&) override {
        updateButtons();
    }
    void speechSynthesizer_didContinueSpeechUtterance(svc::SpeechSynthesizer&, const svc::SpeechUtterancePtr&) override {
        updateButtons();
    }
    void speechSynthesizer_didCancelSpeechUtterance(svc::SpeechSynthesizer&, const svc::SpeechUtterancePtr&) override {
        updateButtons();
    }

private:
    std::shared_ptr<ui::Button> button(ns::Integer tag);
    void beep();
    ns::String text();
    // An empty utterance that carries the current range, so that the
    // sentence steps still know where the speech was.
    void handOverEmptyUtterance();
    bool opened_ = false;
};
