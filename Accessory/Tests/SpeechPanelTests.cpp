// The speech panel on the virtual clock with the real engine: speaking from
// the caret's word sentence by sentence, the previous and next steps, the
// rate change, closing, a hidden panel, voices and the one-language alert.
#include "Accessory/Panels/VLNAccessorySpeechViewController.hpp"
#include "Accessory/Tests/AccessoryTestSupport.hpp"

#include "Dictionary/Facade/VLNDictionary.hpp"
#include "Platform/Foundation/Services/UserDefaults.hpp"
#include "Platform/UI/Button.hpp"
#include "Toolkit/Alerts/NYXAlertView.hpp"

#include <gtest/gtest.h>

namespace {

using S = VLNAccessorySpeechViewController;

// The panel, recording the ranges and voices of the utterances it starts.
class RecordingSpeechPanel : public S {
public:
    // Ranges in the coordinates of the whole text. The three lists grow together, so one index
    // means the same utterance in each.
    std::vector<ns::Range> started;
    std::vector<std::string> voices;
    std::vector<float> rates;
    // The base class runs first, so the panel behaves as usual and the recording only watches.
    void speechSynthesizer_didStartSpeechUtterance(svc::SpeechSynthesizer& synthesizer,
                                                   const svc::SpeechUtterancePtr& utterance) override {
        S::speechSynthesizer_didStartSpeechUtterance(synthesizer, utterance);
        auto ours = std::dynamic_pointer_cast<VLNSpeechUtterance>(utterance);
        // Utterances of another class and empty ones are left out, so that the tests can count
        // spoken sentences by the size of the list.
        if (!ours || utterance->speechString().length() == 0) return;
        started.push_back(ours->pRealRange);
        // An utterance without a voice is recorded as "default", which keeps it apart from a real
        // identifier.
        voices.push_back(utterance->voice() ? utterance->voice()->identifier() : "default");
        rates.push_back(utterance->rate());
    }
};

// open() puts a recording panel into the bar and starts it at a caret. The tests then press its
// buttons by tag, let time pass, and compare the ranges that were started with the text. German
// and English are switched on for each test, with German as the current language.
class SpeechPanelTests : public AccessoryTest {
protected:
    void SetUp() override {
        AccessoryTest::SetUp();
        useScreen(ui::UserInterfaceIdiom::Phone, 375, 667);
        bind();
        showKeyboard();
        activate({u"VLN_Settings_Lang_DE", u"VLN_Settings_LangExt_EN"});
        VLNDictionary::getInstance()->setLanguage(ns::String(u"de_DE"));
    }
    void activate(std::initializer_list<const char16_t*> keys) {
        for (auto key : keys) ns::UserDefaults::standardUserDefaults()->setBool_forKey(true, key);
    }
    std::shared_ptr<RecordingSpeechPanel> open(const char16_t* text, ns::Integer caret) {
        view->setText(ns::String(text));
        view->setSelectedRange({caret, 0});
        panel = std::make_shared<RecordingSpeechPanel>();
        // The bar has to hold the recording panel before openSpeechView(), so that it opens this
        // one.
        bar->pSpeechViewController = panel;
        bar->openSpeechView();
        runUntilIdle();
        return panel;
    }
    bool speaking() const { return panel->pSpeech && panel->pSpeech->isSpeaking(); }
    // Ends when nothing is spoken any more; the limit of 120 keeps a speech that does not end from
    // hanging the test.
    void speakToTheEnd() { runUntil([&] { return !speaking(); }, 120); }
    std::string spoken(ns::Range range) const { return view->text().substringWithRange(range).UTF8String(); }
    // Cuts the ranges out of the text as it is now, so this is meaningful only while the text has
    // not been changed since they were recorded.
    std::vector<std::string> spokenSentences() const {
        std::vector<std::string> all;
        for (auto range : panel->started) all.push_back(spoken(range));
        return all;
    }
    std::shared_ptr<RecordingSpeechPanel> panel;
};

// The first sentence takes longer than the "previous" window to speak.
const char16_t* kText = u"Erster Satz ist hier etwas länger geraten. Zweiter Satz. Dritter Satz.";
// The first sentence has 42 characters and a blank follows, so "Zweiter" starts at 43.
constexpr ns::Integer kSecondSentence = 43;

TEST_F(SpeechPanelTests, SpeaksFromTheCaretsWordToTheSentenceEndThenSentenceBySentence) {
    // "Satz" starts at 7; speech goes back to there from the caret at 9 and leaves out "Erster".
    open(kText, 9);  // inside "Satz"
    EXPECT_TRUE(panel->pVisible);
    speakToTheEnd();
    EXPECT_EQ(spokenSentences(),
              (std::vector<std::string>{"Satz ist hier etwas länger geraten.", "Zweiter Satz.", "Dritter Satz."}));
    EXPECT_EQ(panel->voices.front(), "gmw/de");
    EXPECT_FLOAT_EQ(panel->rates.front(), 0.475f);
    // The spoken word was marked.
    EXPECT_FALSE(view->pHighlightLayers.empty());
}

TEST_F(SpeechPanelTests, PreviousGoesBackWithinTheFirstSecondsElseRestartsTheSentence) {
    // Two characters into "Zweiter", so speech starts with the second sentence.
    open(kText, kSecondSentence + 2);
    ASSERT_EQ(panel->started.size(), 1u);
    // Half a second in, Previous still means the sentence before.
    advanceBy(0.5);
    panel->buttonActionSpeechView(S::cPreviousTag);
    runUntilIdle();
    ASSERT_EQ(panel->started.size(), 2u);
    EXPECT_EQ(spoken(panel->started[1]), "Erster Satz ist hier etwas länger geraten.");
    // Well into that sentence: the same sentence again.
    advanceBy(1.5);
    // Makes sure the first sentence is still being spoken; otherwise Previous would act on the
    // second one.
    ASSERT_EQ(panel->started.size(), 2u);
    panel->buttonActionSpeechView(S::cPreviousTag);
    runUntilIdle();
    ASSERT_EQ(panel->started.size(), 3u);
    // After 1.5 s Previous repeats the current sentence, with exactly the same range.
    EXPECT_EQ(panel->started[2], panel->started[1]);
    // Next skips to the following sentence.
    panel->buttonActionSpeechView(S::cNextTag);
    runUntilIdle();
    ASSERT_EQ(panel->started.size(), 4u);
    EXPECT_EQ(spoken(panel->started[3]), "Zweiter Satz.");
}

TEST_F(SpeechPanelTests, ARateChangeRestartsAtTheNextWordWithTheNewRate) {
    open(u"eins zwei drei vier fünf sechs.", 0);
    auto rate = std::dynamic_pointer_cast<ui::Button>(panel->view()->viewWithTag(S::cRateTag));
    ASSERT_NE(rate, nullptr);
    // The title names the rate the next tap will set, not the current one: "Fast" is shown while
    // the slower rate is in use.
    EXPECT_EQ(rate->currentTitle().value_or(ns::String()).UTF8String(), "Fast");
    panel->buttonActionSpeechView(S::cRateTag);
    EXPECT_EQ(rate->currentTitle().value_or(ns::String()).UTF8String(), "Slow");
    // The change does not cut off "eins". The restart comes at the following word, so time has to
    // pass first.
    runUntil([&] { return panel->started.size() >= 2; }, 10);
    ASSERT_EQ(panel->started.size(), 2u);
    EXPECT_EQ(spoken(panel->started[1]), "zwei drei vier fünf sechs.");
    EXPECT_FLOAT_EQ(panel->rates[1], 0.53f);
}

TEST_F(SpeechPanelTests, ClosingStopsTheSpeechAndRemovesTheMark) {
    open(kText, 0);
    // Long enough for the first word to be marked, so that the removal below has something to
    // remove.
    advanceBy(0.3);
    EXPECT_FALSE(view->pHighlightLayers.empty());
    bar->closeKeyboardPopover();
    runUntilIdle();
    EXPECT_FALSE(speaking());
    EXPECT_TRUE(view->pHighlightLayers.empty());
    // Stopping must not be taken for the end of a sentence, which would start the next one; ten
    // more seconds would show that.
    advanceBy(10);
    EXPECT_EQ(panel->started.size(), 1u);
}

TEST_F(SpeechPanelTests, AHiddenPanelMarksNothingAndQueuesNoFurtherSentence) {
    open(kText, 0);
    // Removes the mark made while opening, so that any mark found later was made while hidden.
    view->clearHighlights();
    // Only the flag changes and the speech goes on: the current sentence is finished, but the two
    // after it are not started.
    panel->pVisible = false;
    speakToTheEnd();
    EXPECT_TRUE(view->pHighlightLayers.empty());
    EXPECT_EQ(panel->started.size(), 1u);
}

TEST_F(SpeechPanelTests, TheEnglishWordDatabaseLanguageSpeaksBritishEnglish) {
    // Replaces the German from SetUp(), and has to come before open(), where the first utterance
    // gets its voice.
    VLNDictionary::getInstance()->setLanguage(ns::String(u"en_EN"));
    open(u"Hello there.", 0);
    ASSERT_FALSE(panel->voices.empty());
    EXPECT_EQ(panel->voices.front(), "gmw/en");
    // "en_EN" is not a usual locale code and has to be mapped to a voice code of its own, while
    // "de_DE" only changes its form.
    EXPECT_EQ(S::voiceCodeForLanguage(u"en_EN").UTF8String(), "en-GB");
    EXPECT_EQ(S::voiceCodeForLanguage(u"de_DE").UTF8String(), "de-DE");
}

TEST_F(SpeechPanelTests, ALanguageWithoutAVoiceIsLoggedAndSpokenWithTheDefault) {
    activate({u"VLN_Settings_Lang_ars"});
    VLNDictionary::getInstance()->setLanguage(ns::String(u"ars"));
    open(u"Hello there.", 0);
    ASSERT_FALSE(panel->voices.empty());
    // No voice is set on the utterance, which leaves the choice to the synthesizer.
    EXPECT_EQ(panel->voices.front(), "default");
    bool logged = false;
    for (const auto& line : log().lines())
        logged = logged || line.find("There is no voice for the current language 'ars' installed!") != std::string::npos;
    EXPECT_TRUE(logged);
    speakToTheEnd();
    EXPECT_EQ(spokenSentences(), (std::vector<std::string>{"Hello there."}));
}

TEST_F(SpeechPanelTests, TheLanguageButtonCyclesOrWithOneLanguageAlertsAndResumes) {
    open(kText, 0);
    panel->buttonActionSpeechView(S::cLanguageTag);
    EXPECT_EQ(panel->pSpeechLanguage.value_or(ns::String()).UTF8String(), "en_EN");
    // The switch only notes that the parameters changed.
    EXPECT_TRUE(panel->pSpeechParametersChanged);

    // Leaves German as the single active language. The panel's own state is set back by hand, so
    // that the second tap starts from a clean case.
    ns::UserDefaults::standardUserDefaults()->setBool_forKey(false, u"VLN_Settings_LangExt_EN");
    panel->pSpeechLanguage = ns::String(u"de_DE");
    panel->pSpeechParametersChanged = false;
    panel->buttonActionSpeechView(S::cLanguageTag);
    runUntilIdle();
    // Speech pauses while the alert is up and goes on after it is closed.
    EXPECT_TRUE(panel->pSpeech->isPaused());
    auto alerts = NYXAlertView::visibleAlertViews();
    ASSERT_EQ(alerts.size(), 1u);
    auto alert = std::dynamic_pointer_cast<NYXAlertView>(alerts.front());
    ASSERT_NE(alert, nullptr);
    alert->tapButtonAtIndex(0);
    advanceBy(1);
    EXPECT_FALSE(panel->pSpeech->isPaused());
    EXPECT_TRUE(speaking());
}

TEST_F(SpeechPanelTests, ASentenceRangeFromBeforeAnEditIsClampedToTheText) {
    open(kText, 0);
    panel->buttonActionSpeechView(S::cPauseTag);
    // The new text has 5 characters, so ranges taken from the old one no longer fit.
    view->setText(ns::String(u"Kurz."));
    const auto before = panel->started.size();
    panel->speakText_stopCurrent({18, 13}, true);   // past the end now
    // {2, 40} is cut to {2, 3}, which is "rz.". The range starting at 18 has nothing left to speak
    // and starts no utterance, so only one is added.
    panel->speakText_stopCurrent({2, 40}, true);    // reaches past it
    runUntilIdle();
    ASSERT_EQ(panel->started.size(), before + 1);
    EXPECT_EQ(spoken(panel->started.back()), "rz.");
}

}  // namespace
