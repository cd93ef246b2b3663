// The speech panel: starting at the caret's word, following the spoken
// words, the sentence steps, rate and language, pause and stop.
#include "Accessory/Panels/VLNAccessorySpeechViewController.hpp"

#include "Accessory/Bar/VLNAccessoryViewController.hpp"
#include "Accessory/Panels/VLNAccessoryPanelTexts.hpp"
#include "Dictionary/Facade/VLNDictionary.hpp"
#include "Editor/TextView/VLNTextView.hpp"
#include "Platform/Foundation/Services/Bundle.hpp"
#include "Platform/Foundation/Text/CharacterSet.hpp"
#include "Platform/Foundation/Values/Format.hpp"
#include "Platform/Foundation/Values/Log.hpp"
#include "Platform/UI/Button.hpp"
#include "Platform/UI/Toolbar.hpp"
#include "Toolkit/Alerts/NYXAlertView.hpp"
#include "Toolkit/Text/NSString+NYXAdditions_Ranges.hpp"

#include <algorithm>

namespace {

// VLNTextViewHighlightTypeCursor
constexpr ns::UInteger kHighlightCursor = 1;
constexpr double kButtonWidth = 62;
constexpr double kButtonHeight = 44;

using VLNAccessoryPanelTexts::localized;

// An empty range counts as not found, so callers can pass the result on without a separate length
// check.
bool isFound(ns::Range range) { return !range.isNotFound() && range.length > 0; }

// A button's title and accessibility texts: keys with their English texts.
struct ButtonTexts {
    // Each key stands next to the English text that showTexts hands to localized() with it. The
    // members are filled by position, so their order must match the tables below.
    const char16_t *title, *titleText, *label, *labelText, *hint, *hintText;
};
constexpr ButtonTexts kPauseTexts{u"VLN_Speech_Pause", u"Pause", u"VLN_VO_Speech_Pause_Label", u"Pause",
                                  u"VLN_VO_Speech_Pause_Hint", u"Pauses reading aloud"};
constexpr ButtonTexts kResumeTexts{u"VLN_Speech_Resume", u"Resume", u"VLN_VO_Speech_Resume_Label", u"Resume",
                                   u"VLN_VO_Speech_Resume_Hint", u"Goes on reading aloud"};
constexpr ButtonTexts kFastTexts{u"VLN_Speech_Fast", u"Fast", u"VLN_VO_Speech_Fast_Label", u"Fast",
                                 u"VLN_VO_Speech_Fast_Hint", u"Reads faster"};
constexpr ButtonTexts kSlowTexts{u"VLN_Speech_Slow", u"Slow", u"VLN_VO_Speech_Slow_Label", u"Slow",
                                 u"VLN_VO_Speech_Slow_Hint", u"Reads slower"};

// A button lookup by tag can come back null, and then nothing is set. Title, label and hint are
// set together so that the spoken texts change along with the visible one.
void showTexts(const std::shared_ptr<ui::Button>& button, const ButtonTexts& texts) {
    if (!button) return;
    button->setTitle_forState(localized(texts.title, texts.titleText), ui::ControlStateNormal);
    button->setAccessibilityLabel(localized(texts.label, texts.labelText));
    button->setAccessibilityHint(localized(texts.hint, texts.hintText));
}

}  // namespace

VLNAccessorySpeechViewController::VLNAccessorySpeechViewController()
    : VLNAccessoryChildViewController(u"VLNAccessorySpeechView", u"EDIT_Speech") {}

// Builds the view in code: five buttons of 62 points side by side make a root 310 wide, with the
// first at x = 0 and the last at x = 248. Rate, pause and language start without a title because
// updateButtons fills these in from the current state.
void VLNAccessorySpeechViewController::loadView() {
    const std::pair<ns::Integer, const char16_t*> buttons[] = {
        {cPreviousTag, u"\u23EE"}, {cNextTag, u"\u23ED"}, {cRateTag, u""}, {cPauseTag, u""}, {cLanguageTag, u""}};
    auto root = std::make_shared<ui::View>(ui::MakeRect(0, 0, 5 * kButtonWidth, kButtonHeight));
    setView(root);
    auto toolbar = std::make_shared<ui::Toolbar>(ui::MakeRect(0, 0, root->frame().width(), kButtonHeight));
    root->addSubview(toolbar);
    pToolbars = {toolbar};
    // The handlers hold the controller weakly, since the controller owns the view, the view its
    // buttons and the buttons their handlers; a strong pointer would close that ring and keep the
    // panel alive. shared_from_this() also means that a shared_ptr must already own the controller
    // when the view is loaded.
    std::weak_ptr<VLNAccessorySpeechViewController> weak =
        std::static_pointer_cast<VLNAccessorySpeechViewController>(shared_from_this());
    double x = 0;
    for (const auto& [tag, title] : buttons) {
        auto made = ui::Button::buttonWithType(ui::ButtonType::System);
        made->setFrame(ui::MakeRect(x, 0, kButtonWidth, kButtonHeight));
        made->setTag(tag);
        made->setTitle_forState(ns::String(title), ui::ControlStateNormal);
        made->addHandler_forControlEvents(
            [weak](ui::Control& sender) {
                if (auto self = weak.lock()) self->buttonActionSpeechView(sender.tag());
            },
            ui::ControlEventTouchUpInside);
        root->addSubview(made);
        x += kButtonWidth;
    }
}

// Gives null when no view has the tag or when the view found is not a button, so callers check the
// result before they use it.
std::shared_ptr<ui::Button> VLNAccessorySpeechViewController::button(ns::Integer tag) {
    return std::dynamic_pointer_cast<ui::Button>(view()->viewWithTag(tag));
}

void VLNAccessorySpeechViewController::beep() {
    if (auto bar = pAccessoryViewController()) bar->beep();
}

// Without a text view the text is empty, which makes speakText_stopCurrent return at its length
// check and speak nothing.
ns::String VLNAccessorySpeechViewController::text() {
    auto textView = pTextView();
    return textView ? textView->text() : ns::String();
}

// ---- opening and closing -----------------------------------------------------------------------

void VLNAccessorySpeechViewController::didOpen() {
    // The synthesizer and the rates are set up at the first opening only. Later openings keep the
    // synthesizer and the rate the user last chose.
    if (!opened_) {
        opened_ = true;
        cSpeechSlowVoice = 0.475;
        cSpeechFastVoice = 0.53;
        ns::Log("%@ < %@", ns::stringWithFormat("%.3f", cSpeechSlowVoice), ns::stringWithFormat("%.3f", cSpeechFastVoice));
        pSpeech = std::make_shared<svc::SpeechSynthesizer>();
        pSpeech->setDelegate(std::dynamic_pointer_cast<svc::SpeechSynthesizerDelegate>(shared_from_this()));
        // The rate is copied from one of the two fields and not computed, because updateButtons
        // and the rate button compare it with cSpeechSlowVoice by exact equality.
        pSpeechRate = cSpeechSlowVoice;
        pSpeechParametersChanged = false;
    }
    // Forgets the utterance of the last opening before new speech starts, so that the sentence
    // steps do not work from a range in a text that may have changed since.
    pCurrentUtterance = nullptr;
    pSpeechLanguage = getCurrentLanguage();
    speakText();
    updateButtons();
}

void VLNAccessorySpeechViewController::willClose() { stopSpeaking(); }

// ---- languages ---------------------------------------------------------------------------------

ns::String VLNAccessorySpeechViewController::getCurrentLanguage() {
    auto dictionary = VLNDictionary::getInstance();
    const auto activated = dictionary->getListOfActivatedLanguages();
    // The language chosen in the panel counts only while it is still activated. Once it has been
    // switched off in the dictionary, the dictionary's own current language takes over.
    if (pSpeechLanguage && std::find(activated.begin(), activated.end(), *pSpeechLanguage) != activated.end())
        return *pSpeechLanguage;
    return dictionary->getCurrentLanguage();
}

// Steps through the activated languages and wraps at the end: with A, B and C activated, B gives C
// and C gives A. With one activated language the result is that same language, which
// buttonActionSpeechView takes as the sign that there is nothing to switch to. If the speaking
// language is unset or no longer activated, the dictionary's current language is the new starting
// point.
ns::String VLNAccessorySpeechViewController::getNextLanguage() {
    auto dictionary = VLNDictionary::getInstance();
    const auto activated = dictionary->getListOfActivatedLanguages();
    auto at = pSpeechLanguage ? std::find(activated.begin(), activated.end(), *pSpeechLanguage) : activated.end();
    if (at == activated.end()) return dictionary->getCurrentLanguage();
    ++at;
    return at == activated.end() ? activated.front() : *at;
}

ns::String VLNAccessorySpeechViewController::voiceCodeForLanguage(const ns::String& language) {
    std::u16string code(language.view());
    // The replacement has to come before the comparison, so that "en_EN" is first turned into
    // "en-EN" and then into "en-GB".
    std::replace(code.begin(), code.end(), u'_', u'-');
    if (code == u"en-EN") code = u"en-GB";
    return ns::String(std::move(code));
}

// ---- speaking ----------------------------------------------------------------------------------

void VLNAccessorySpeechViewController::speakText() {
    auto textView = pTextView();
    if (!textView) return;
    const ns::String current = textView->text();
    // Only the start of the selection matters; its length is dropped, so a selected passage is
    // read from its first word like a plain caret.
    const ns::Range word = NSString_NYXAdditions::nearestWordRangeAt(current, {textView->selectedRange().location, 0});
    if (!isFound(word)) {
        beep();
        return;
    }
    speakTextStartingFrom(word);
}

// Speaks from the word to the end of its sentence, not from the sentence's start. With the
// sentence at {10, 20} and the word at {18, 4}, the end is 30 and the range spoken is {18, 12}.
// The utterance therefore carries a partial range, and an early tap on "previous" then finds the
// whole sentence {10, 20}, as it starts before 18.
void VLNAccessorySpeechViewController::speakTextStartingFrom(ns::Range word) {
    const ns::String current = text();
    const ns::Range sentence = NSString_NYXAdditions::sentenceRangeAt(current, word);
    // A sentence that starts behind the word would give a range that does not begin with the word,
    // so nothing is spoken then.
    if (sentence.isNotFound() || word.location < sentence.location) return;
    const ns::Integer end = sentence.location + sentence.length;
    if (end <= word.location) return;
    speakText_stopCurrent({word.location, end - word.location}, true);
}

void VLNAccessorySpeechViewController::speakText_stopCurrent(ns::Range range, bool stopCurrent) {
    if (!pSpeech) return;
    // A range found before the text changed may reach past its end now:
    // speak what is still there, and nothing when nothing is.
    const ns::String current = text();
    if (range.isNotFound() || range.location >= current.length()) return;
    // In a text of 50 characters, {40, 20} shrinks to {40, 10}. The location was checked just
    // before, so the subtraction cannot go negative.
    range.length = std::min(range.length, current.length() - range.location);
    if (range.length <= 0) return;
    if (pSpeech->isSpeaking() && stopCurrent) stopSpeaking();
    auto utterance = VLNSpeechUtterance::speechUtteranceWithString(current.substringWithRange(range));
    // The synthesizer counts positions from the start of the utterance. The real range ties them
    // back to the editor's text for the highlight, the restarts and the sentence steps.
    utterance->pRealRange = range;
    utterance->setRate(static_cast<float>(pSpeechRate));
    const ns::String code = voiceCodeForLanguage(getCurrentLanguage());
    auto voice = svc::SpeechSynthesisVoice::voiceWithLanguage(code);
    // A missing voice is logged but does not end the method: the utterance is still handed over,
    // with a null voice.
    if (!voice) ns::Log("There is no voice for the current language '%@' installed!", code);
    utterance->setVoice(voice);
    // When a sentence is queued behind a running one, the running one stays current until
    // didStartSpeechUtterance reports the change. Otherwise the sentence steps would count from a
    // sentence that is not being read yet.
    if (!pSpeech->isSpeaking() || stopCurrent) pCurrentUtterance = utterance;
    pSpeech->speakUtterance(utterance);
}

void VLNAccessorySpeechViewController::speechSynthesizer_didStartSpeechUtterance(svc::SpeechSynthesizer&,
                                                                                const svc::SpeechUtterancePtr& utterance) {
    // Reaching the next queued sentence moves the current utterance on here. An utterance of
    // another type leaves it as it was.
    if (auto ours = std::dynamic_pointer_cast<VLNSpeechUtterance>(utterance)) pCurrentUtterance = ours;
    // getPreviousSentenceForSpeech measures from this time whether "previous" repeats the sentence
    // or goes back one.
    pSpeechStartTime = ns::Date::now();
}

void VLNAccessorySpeechViewController::speechSynthesizer_willSpeakRangeOfSpeechString_utterance(
    svc::SpeechSynthesizer&, ns::Range range, const svc::SpeechUtterancePtr& spoken) {
    auto utterance = std::dynamic_pointer_cast<VLNSpeechUtterance>(spoken);
    auto textView = pTextView();
    if (!utterance || !textView || !pSpeech || !pSpeech->isSpeaking() || !pVisible) return;
    // The reported range is relative to the utterance: with a real range of {100, 40} and a word
    // at {12, 5}, the word is at 112 in the text.
    const ns::Integer position = utterance->pRealRange.location + range.location;
    // A new rate or language is applied by speaking the rest again from this word; in the example
    // above that is {112, 28}. The flag is cleared before the restart, as the new utterance
    // reports this same word and would otherwise be restarted again and again.
    if (pSpeechParametersChanged) {
        pSpeechParametersChanged = false;
        speakText_stopCurrent({position, utterance->pRealRange.length - range.location}, true);
        return;
    }
    textView->showHighlight_withColor_atRange_clear_fadeOut(kHighlightCursor, ui::Color::colorWithRed_green_blue_alpha(0, 1, 0, 0.6),
                                                            {position, 0}, true, false);
    textView->scrollPOIToVisible_withRange(position, utterance->pRealRange);
    // The last word: nothing but marks and blanks follow it in the utterance.
    const ns::String& spokenText = utterance->speechString();
    const ns::Integer wordEnd = range.location + range.length;
    const ns::String rest = spokenText.substringWithRange({wordEnd, std::max<ns::Integer>(spokenText.length() - wordEnd, 0)});
    // In "Hello world." the word at {6, 5} ends at 11 and leaves ".", which has no letter or
    // digit, so it is the last word. The next sentence is queued now, while this one is still
    // being spoken, and stopCurrent is false so that the word is not cut off.
    if (rest.rangeOfCharacterFromSet(ns::CharacterSet::alphanumericCharacterSet()).isNotFound()) {
        const ns::Range next = getNextSentenceForSpeech();
        if (!next.isNotFound()) speakText_stopCurrent(next, false);
    }
}

// ---- sentence steps ----------------------------------------------------------------------------

ns::Range VLNAccessorySpeechViewController::getNextSentenceForSpeech() {
    if (!pCurrentUtterance) return ns::Range::none();
    const ns::String current = text();
    const ns::Integer length = current.length();
    const ns::Range currentRange = pCurrentUtterance->pRealRange;
    const ns::Integer end = currentRange.location + currentRange.length;
    // At least two characters must follow the current range, because the search starts one
    // character behind its end. With a length of 50 and an end of 49 there is no next sentence.
    if (end + 1 >= length) return ns::Range::none();
    ns::Range sentence = ns::Range::none();
    // Probes every second position until a sentence that starts at or behind the end turns up.
    // After {0, 12} the first probe is at 13, and a sentence {13, 17} found there is taken. Probes
    // that still hit the current sentence or nothing move on, and the loop stops within the last
    // two characters whatever it found.
    for (ns::Integer i = end + 1; i < length; i += 2) {
        sentence = NSString_NYXAdditions::sentenceRangeAt(current, {i, 0});
        if (i >= length - 2) break;
        if (isFound(sentence) && sentence.location >= end) break;
    }
    // Only a sentence behind the current one follows it: the probe at the
    // end may find the current sentence again, whole.
    ns::Range result = sentence;
    if (!isFound(sentence) || sentence == currentRange || sentence.location < end) result = ns::Range::none();
    const ns::String spoken = isFound(result) ? current.substringWithRange(result) : ns::String();
    ns::Log("Follow-up: '%@' (%@)", spoken, ns::stringWithFormat("%ld, %ld", result.location, result.length));
    return result;
}

ns::Range VLNAccessorySpeechViewController::getPreviousSentenceForSpeech() {
    if (!pCurrentUtterance) return ns::Range::none();
    const ns::Range currentRange = pCurrentUtterance->pRealRange;
    // The interval to a past time is negative, hence the minus sign. Without a start time the
    // sentence does not count as recent.
    const bool recent = pSpeechStartTime && -pSpeechStartTime->timeIntervalSinceNow() < cPreviousSentenceWindow;
    // A sentence that has been running for 1.3 seconds or longer is read again from its start, and
    // so is one at the very start of the text.
    if (currentRange.location == 0 || !recent) return currentRange;
    const ns::String current = text();
    // Walks back in steps of two until a sentence starts before the current range. From a location
    // of 5 it probes 4, 2 and 0; the probe below 2 is the last, and it returns what it finds or
    // else the current range, so the loop ends.
    for (ns::Integer n = currentRange.location - 1;; n -= 2) {
        if (n < 2) {
            const ns::Range first = NSString_NYXAdditions::sentenceRangeAt(current, {std::max<ns::Integer>(n, 0), 0});
            return isFound(first) ? first : currentRange;
        }
        const ns::Range sentence = NSString_NYXAdditions::sentenceRangeAt(current, {n, 0});
        if (isFound(sentence) && sentence.location < currentRange.location) return sentence;
    }
}

// ---- pause and stop ----------------------------------------------------------------------------

void VLNAccessorySpeechViewController::handOverEmptyUtterance() {
    // Needs pSpeech to be set; both callers check it first.
    auto empty = VLNSpeechUtterance::speechUtteranceWithString(ns::String());
    if (pCurrentUtterance) empty->pRealRange = pCurrentUtterance->pRealRange;
    pSpeech->speakUtterance(empty);
}

void VLNAccessorySpeechViewController::pauseSpeaking() {
    if (!pSpeech) return;
    // The empty utterance goes in between two pause requests, so that the last thing the
    // synthesizer is told is to pause and not to speak.
    pSpeech->pauseSpeakingAtBoundary(svc::SpeechBoundary::Immediate);
    handOverEmptyUtterance();
    pSpeech->pauseSpeakingAtBoundary(svc::SpeechBoundary::Immediate);
}

void VLNAccessorySpeechViewController::stopSpeaking() {
    if (pSpeech) {
        // Same order as in pauseSpeaking: the second stop comes after the empty utterance, so that
        // this is not left as the last request.
        pSpeech->stopSpeakingAtBoundary(svc::SpeechBoundary::Immediate);
        handOverEmptyUtterance();
        pSpeech->stopSpeakingAtBoundary(svc::SpeechBoundary::Immediate);
    }
    // The mark is cleared even if no synthesizer exists yet.
    if (auto textView = pTextView()) textView->clearHighlights();
}

// ---- buttons -----------------------------------------------------------------------------------

void VLNAccessorySpeechViewController::updateButtons() {
    view();
    // The state is asked from the synthesizer and not kept in a flag, so the title is right
    // whenever its pause, continue and cancel reports call this method.
    const bool paused = pSpeech && pSpeech->isPaused();
    showTexts(button(cPauseTag), paused ? kResumeTexts : kPauseTexts);
    // The rate button names the rate a tap switches to.
    showTexts(button(cRateTag), pSpeechRate == cSpeechSlowVoice ? kFastTexts : kSlowTexts);
    if (auto language = button(cLanguageTag))
        language->setTitle_forState(VLNDictionary::getRealNameOfLanguage(getCurrentLanguage()), ui::ControlStateNormal);
}

void VLNAccessorySpeechViewController::buttonActionSpeechView(ns::Integer tag) {
    // Keeps the controller alive to the end of the method, even if a call made from here drops its
    // last other owner.
    auto keep = shared_from_this();
    // A paused synthesizer does not count as speaking, so both sentence steps beep during a pause.
    const bool speaking = pSpeech && pSpeech->isSpeaking() && !pSpeech->isPaused();
    switch (tag) {
        case cPreviousTag: {
            const ns::Range previous = speaking ? getPreviousSentenceForSpeech() : ns::Range::none();
            if (isFound(previous)) speakText_stopCurrent(previous, true);
            else beep();
            break;
        }
        case cNextTag: {
            const ns::Range next = speaking ? getNextSentenceForSpeech() : ns::Range::none();
            if (isFound(next)) speakText_stopCurrent(next, true);
            else beep();
            break;
        }
        case cRateTag:
            pSpeechRate = pSpeechRate == cSpeechSlowVoice ? cSpeechFastVoice : cSpeechSlowVoice;
            // Nothing is restarted here. The flag waits for the next word report, which speaks the
            // rest of the sentence at the new rate.
            pSpeechParametersChanged = true;
            updateButtons();
            break;
        case cPauseTag:
            // The title is not updated here; the synthesizer's pause and continue reports do that.
            if (pSpeech && pSpeech->isPaused()) pSpeech->continueSpeaking();
            else pauseSpeaking();
            break;
        case cLanguageTag: {
            const ns::String next = getNextLanguage();
            if (pSpeechLanguage && next == *pSpeechLanguage) {
                // Remembers whether the user had already paused, so that closing the alert resumes
                // only a pause made for the alert itself.
                const bool wasPaused = pSpeech && pSpeech->isPaused();
                if (!wasPaused) pauseSpeaking();
                // The alert may outlast the panel, so its completion holds the synthesizer weakly
                // and does nothing once that is gone.
                std::weak_ptr<svc::SpeechSynthesizer> weakSpeech = pSpeech;
                NYXAlertView::showSimpleWithTitle_message_withCompletion(
                    localized(u"VLN_Speech_MoreLanguagesTitle", u"One language"),
                    localized(u"VLN_Speech_MoreLanguagesMessage",
                              u"Activate more dictionary languages in the settings to switch the speaking language."),
                    [weakSpeech, wasPaused](ns::Object&, ns::Integer) {
                        auto speech = weakSpeech.lock();
                        if (speech && !wasPaused) speech->continueSpeaking();
                    });
            } else {
                pSpeechLanguage = next;
                pSpeechParametersChanged = true;
                updateButtons();
            }
            break;
        }
        default:
            // An unknown tag leaves before the usage count. A step that only beeped is still
            // counted.
            return;
    }
    incrementGA_UsageCount(static_cast<ns::UInteger>(tag));
}

// The utterance range is given in positions of the editor's text, and is null before anything was
// spoken. The rate has three decimals, so 0.53 is written as 0.530.
std::vector<std::string> VLNAccessorySpeechViewController::panelJSONMembers() const {
    auto flag = [](bool value) { return std::string(value ? "true" : "false"); };
    std::string utterance = "null";
    if (pCurrentUtterance)
        utterance = "{\"location\": " + std::to_string(pCurrentUtterance->pRealRange.location) +
                    ", \"length\": " + std::to_string(pCurrentUtterance->pRealRange.length) + "}";
    return {"  \"speaking\": " + flag(pSpeech && pSpeech->isSpeaking()),
            "  \"paused\": " + flag(pSpeech && pSpeech->isPaused()),
            "  \"rate\": " + ns::stringWithFormat("%.3f", pSpeechRate).UTF8String(),
            "  \"language\": " + (pSpeechLanguage ? VLNAccessoryCharacterRows::quoted(*pSpeechLanguage) : std::string("null")),
            "  \"utterance\": " + utterance};
}
