// The dictionary panel's behaviour: loading, following the cursor, results,
// sizing, the history and the page's link commands.
#include "Accessory/Panels/VLNAccessoryDictionaryViewController.hpp"

#include "Accessory/Bar/VLNAccessoryViewController.hpp"
#include "Accessory/Panels/VLNAccessoryPanelTexts.hpp"
#include "Accessory/Panels/VLNAccessoryPlaceholderViewController.hpp"
#include "Dictionary/External/VLNDictionaryExternalLookups.hpp"
#include "Dictionary/External/VLNDictionaryFindSimilar.hpp"
#include "Dictionary/Facade/VLNDictionary.hpp"
#include "Dictionary/Operation/VLNDictionaryOperation.hpp"
#include "Dictionary/Prediction/VLNDictionaryPredictionMenu.hpp"
#include "Editor/TextView/VLNTextView.hpp"

#include "Platform/Foundation/Runtime/RunLoop.hpp"
#include "Platform/Foundation/Services/Bundle.hpp"
#include "Platform/Foundation/Services/URLComponents.hpp"
#include "Platform/Foundation/Services/UserDefaults.hpp"
#include "Platform/Foundation/Values/Format.hpp"
#include "Platform/Foundation/Values/Log.hpp"
#include "Platform/UI/Device.hpp"
#include "Platform/UI/Storyboard.hpp"
#include "Toolkit/Alerts/NYXAlertView.hpp"
#include "Toolkit/Text/NSString+NYXAdditions_Ranges.hpp"
#include "Toolkit/UIDevice+NYXAdditions.hpp"

#include <algorithm>
#include <cmath>

namespace {

using ns::String;

using VLNAccessoryPanelTexts::dictionaryText;

// Compares in lower case, so "Run" and "run" are one word to the history code.
bool sameWord(const String& a, const String& b) { return a.lowercaseString() == b.lowercaseString(); }

// Builds the panel's view when the nib is instantiated. If the owner is the dictionary panel, the
// web view is stored in its pWebView as well, so viewDidLoad finds it and does not add a second
// one.
std::shared_ptr<ui::View> dictionaryView(const ns::ObjectPtr& owner) {
    auto panel = std::dynamic_pointer_cast<VLNAccessoryDictionaryViewController>(owner);
    auto view = std::make_shared<ui::View>(ui::MakeRect(0, 0, VLNAccessoryPanelNibs::cPlaceholderWidth,
                                                        VLNAccessoryDictionaryViewController::cPanelHeight));
    auto web = std::make_shared<wk::WebView>(view->bounds());
    view->addSubview(web);
    if (panel) panel->pWebView = web;
    return view;
}

// The finder is created on the first request and shared by all panels from then on.
std::shared_ptr<VLNDictionaryFindSimilar> findSimilar() {
    static const auto finder = VLNDictionaryFindSimilar::make();
    return finder;
}

}  // namespace

VLNAccessoryDictionaryViewController::VLNAccessoryDictionaryViewController()
    : VLNAccessoryChildViewController(VLNAccessoryPanelNibs::cDictionaryNib, u"EDIT_Dic") {
    // The bar registers placeholder nibs for every panel first; this one replaces its own.
    VLNAccessoryPanelNibs::registerNibs();
    ui::Nib::registerNib(VLNAccessoryPanelNibs::cDictionaryNib, dictionaryView);
    pResizeable = true;
}

VLNAccessoryDictionaryViewController::~VLNAccessoryDictionaryViewController() = default;

// Relies on shared_from_this, so the panel must already be owned by a shared_ptr. The constructor
// cannot use it, nor after() or cancel().
std::shared_ptr<VLNAccessoryDictionaryViewController> VLNAccessoryDictionaryViewController::self() {
    return std::static_pointer_cast<VLNAccessoryDictionaryViewController>(shared_from_this());
}

// The selector is just a key under which the request can be cancelled; what runs is the closure.
// Callers capture a bare this, so the weak pointer is checked first and the call is dropped once
// the panel is gone.
void VLNAccessoryDictionaryViewController::after(const char* selector, double delay, std::function<void()> call) {
    std::weak_ptr<VLNAccessoryDictionaryViewController> weak = self();
    ns::RunLoop::main().performAfterDelay(shared_from_this(), String(selector), ns::Id(), delay, [weak, call] {
        if (weak.lock()) call();
    });
}

// Finds a request by target, selector and nil argument, so the string must be spelled exactly as
// it was in after().
void VLNAccessoryDictionaryViewController::cancel(const char* selector) {
    ns::RunLoop::main().cancelPreviousPerformRequestsWithTarget_selector_object(shared_from_this(), String(selector),
                                                                                ns::Id());
}

// ---- loading and opening -----------------------------------------------------------------------------

void VLNAccessoryDictionaryViewController::viewDidLoad() {
    VLNAccessoryChildViewController::viewDidLoad();
    // Covers a view that was built without handing a web view to this panel.
    if (!pWebView) {
        pWebView = std::make_shared<wk::WebView>(view()->bounds());
        view()->addSubview(pWebView);
    }
    // The pointer shares ownership with the panel but points at its WebViewDelegate base, so no
    // separate delegate object is needed.
    pWebView->setDelegate(std::shared_ptr<wk::WebViewDelegate>(self(), static_cast<wk::WebViewDelegate*>(this)));
    loadTemplate();
    pMaximizedClass = 0;
    // The stored mode is forced into 0 to 2, the range the "completion" command cycles through. A
    // stored 7 becomes 2, and a missing value reads as 0.
    pCompletionMode = static_cast<ns::UInteger>(
        std::clamp<ns::Integer>(ns::UserDefaults::standardUserDefaults()->integerForKey(cCompletionModeKey), 0, 2));
    pScrollToBottom = false;
    pLookUpDone = true;
    pLastUpdate = ns::Date::now();
    pHistory.clear();
    pOldHistories.clear();
}

void VLNAccessoryDictionaryViewController::willOpen() {
    auto bar = pAccessoryViewController();
    const auto& keyboards = ui::Device::profile().keyboardLanguages;
    if (bar && !keyboards.empty()) {
        const String language = keyboards.front().stringByReplacingOccurrencesOfString_withString(u"-", u"_");
        // Acts only when the first keyboard differs from the one the bar remembers, so reopening
        // the panel does not undo a language chosen in the meantime. The length test admits forms
        // such as "de_DE"; "zh_Hans" has seven characters and is ignored.
        if (language != bar->pLastKeyboardLanguage && language.length() == 5) {
            bar->pLastKeyboardLanguage = language;
            auto dictionary = VLNDictionary::getInstance();
            // The full code is tried first, then its first three characters including the
            // underscore, so "de_AT" falls back to "de_". If neither is active, the dictionary
            // keeps its language, but the keyboard is still remembered.
            if (dictionary->hasActiveLanguage(language)) {
                dictionary->setLanguage(language);
                ns::Log(u"User switched keyboard: We switch language to: %@", language);
            } else if (const String prefix = language.substringToIndex(3); dictionary->hasActiveLanguage(prefix)) {
                dictionary->setNextActivatedLanguageWith(prefix);
                ns::Log(u"User switched keyboard: We switch language to: %@", prefix);
            }
        }
    }
    updateContent();
}

// Forgetting the word makes the next opening look it up again; otherwise updateWord_withDelay
// would return early for an unchanged word.
void VLNAccessoryDictionaryViewController::willClose() { pCurrentWord.reset(); }

// Each change cancels the waiting update and starts the delay afresh, so a burst of typing leads
// to one update after the last keystroke.
void VLNAccessoryDictionaryViewController::textViewDidChange(VLNTextView&) {
    cancel("updateContent");
    after("updateContent", cFollowDelay, [this] { updateContent(); });
}

// Shares the selector with text changes, so an edit that reports both still leaves a single update
// waiting.
void VLNAccessoryDictionaryViewController::textViewDidChangeSelection(VLNTextView& textView) { textViewDidChange(textView); }

// Gives up the archived histories but keeps pHistory, which belongs to the words in use now.
void VLNAccessoryDictionaryViewController::handleMemoryWarning() { pOldHistories.clear(); }

void VLNAccessoryDictionaryViewController::resizeBehavior() {
    const ui::Rect before = view()->frame();
    const double width = getNaturalWidth();
    view()->setFrame(ui::MakeRect(before.origin.x, before.origin.y, width, cPanelHeight));
    // Only a wider panel gets its page built again; at the same or a smaller width the loaded page
    // stays.
    if (width > before.size.width) reloadCurrentWord();
}

// ---- following the cursor --------------------------------------------------------------------------------

ns::Range VLNAccessoryDictionaryViewController::nearestWord() const {
    auto textView = pTextView();
    // A missing text view gives the same answer as no word near the cursor, so callers need just
    // one test.
    if (!textView) return ns::Range::none();
    return NSString_NYXAdditions::nearestWordRangeAt_preferDirection(textView->text(), textView->selectedRange(), -1);
}

// The 0.1 s is the start delay handed to the lookup, and it comes on top of cFollowDelay when the
// call follows typing.
void VLNAccessoryDictionaryViewController::updateContent() { updateCurrentWordWithDelay(0.1); }

void VLNAccessoryDictionaryViewController::updateCurrentWordWithDelay(double delay) {
    const ns::Range range = nearestWord();
    auto textView = pTextView();
    if (!textView || range.isNotFound()) return clearWebView(true);
    updateWord_withDelay(textView->text().substringWithRange(range), delay);
}

void VLNAccessoryDictionaryViewController::updateWord_withDelay(const ns::String& word, double delay) {
    // The comparison is exact, so a change of case counts as a new word. An equal word leaves
    // history, lookup and page alone, which is why reloadCurrentWord resets pCurrentWord first.
    if (pCurrentWord == word) return;
    updateHistoryForWord(word);
    pCurrentWord = word;
    auto dictionary = VLNDictionary::getInstance();
    if (dictionary->isValidLookupWord(word)) {
        // A new lookup starts with its lists collapsed; a class opened for the previous word does
        // not carry over.
        pMaximizedClass = 0;
        // Earlier lookups are cancelled so their results do not compete with this one. Results go
        // to the bar's delegate rather than directly to this panel.
        dictionary->lookUp_operationType_startDelay_cancelPriorOperation_delegate(
            word, VLNDictionaryLookupType::Full, delay, true, VLNAccessoryViewController::lookupDelegate());
    } else if (pWebView) {
        // A word that cannot be looked up gets the page built without an operation, and no lookup
        // is started.
        pWebView->loadHTMLString_baseURL(getHTML(nullptr), pHTMLBaseURL);
    }
}

// Forces a new lookup even though the word is the same, as needed after learning, forgetting or a
// change of language.
void VLNAccessoryDictionaryViewController::reloadCurrentWord() {
    pCurrentWord.reset();
    updateContent();
}

// ---- results ------------------------------------------------------------------------------------------------

void VLNAccessoryDictionaryViewController::lookUpUpdate(VLNDictionaryOperation& operation) {
    // Takes shared ownership, because the operation may have to outlive this call in
    // pCurrentOperation or in a waiting retry.
    auto op = std::static_pointer_cast<VLNDictionaryOperation>(operation.shared_from_this());
    const bool late = operation.isUpdateLate();
    // A late update counts only for the operation already on show; from any other it would replace
    // the current word's page with an old one.
    if (late && op != pCurrentOperation) return;
    // While this is false, webViewDidFinishLoad puts off fitting the height, since more results
    // may follow.
    if (!late) pLookUpDone = false;
    // Drops the waiting retry, so at most one is pending and it carries the newest update.
    cancel("lookUpUpdate:");
    const double elapsed = ns::Date::now().timeIntervalSinceDate(pLastUpdate);
    // Renders only if the last partial page is older than the throttle and the web view is idle.
    // After 0.05 s the retry comes 0.15 s later; after 0.5 s with the view still loading, the rest
    // is negative and the retry comes after 0.01 s.
    if (elapsed > cRenderThrottle && !(pWebView && pWebView->isLoading())) {
        pCurrentOperation = op;
        loadCurrentOperation();
        pLastUpdate = ns::Date::now();
        return;
    }
    // A rest of zero would retry in the same instant for ever while the
    // clock stands still; the short retry covers it as it covers a negative rest.
    const double rest = cRenderThrottle - elapsed;
    after("lookUpUpdate:", rest <= 0 ? 0.01 : rest, [this, op] { lookUpUpdate(*op); });
}

void VLNAccessoryDictionaryViewController::lookUpDone(VLNDictionaryOperation& operation) {
    auto op = std::static_pointer_cast<VLNDictionaryOperation>(operation.shared_from_this());
    // A partial result still waiting must not be drawn over the final page.
    cancel("lookUpUpdate:");
    // Set before the wait below, so a partial page that finishes loading meanwhile is already
    // sized without delay.
    pLookUpDone = true;
    if (pWebView && pWebView->isLoading()) {
        cancel("lookUpDone:");
        // The closure holds the operation, so the final result survives until the web view is
        // idle, however many retries that takes.
        after("lookUpDone:", cDoneRetry, [this, op] { lookUpDone(*op); });
        return;
    }
    pCurrentOperation = op;
    loadCurrentOperation();
}

// Only the state is reset; the page on screen stays as it is.
void VLNAccessoryDictionaryViewController::lookUpCanceled(VLNDictionaryOperation&) {
    pCurrentOperation.reset();
    pLookUpDone = true;
}

// Does nothing after a cancelled lookup, as pCurrentOperation is then empty.
void VLNAccessoryDictionaryViewController::loadCurrentOperation() {
    if (pCurrentOperation && pWebView) pWebView->loadHTMLString_baseURL(getHTML(pCurrentOperation), pHTMLBaseURL);
}

void VLNAccessoryDictionaryViewController::clearWebView(bool showHelp) {
    if (pWebView) pWebView->loadHTMLString_baseURL(showHelp ? getHelpPage() : getHTML(nullptr), pHTMLBaseURL);
}

// ---- web view --------------------------------------------------------------------------------------------------

bool VLNAccessoryDictionaryViewController::webView_shouldStartLoadWithRequest_navigationType(wk::WebView&,
                                                                                             const ns::URLRequest& request,
                                                                                             wk::NavigationType) {
    // True lets the web view load the address; false means the panel has dealt with the link
    // itself.
    return evaluateButtonForRequest(request);
}

void VLNAccessoryDictionaryViewController::webViewDidFinishLoad(wk::WebView& webView) {
    cancel("resizeHeightToContent");
    // A final page is fitted at once. A partial one waits 0.5 s, and the next finished page
    // cancels that wait, so the popover does not change size with each partial result.
    if (pLookUpDone) resizeHeightToContent();
    else after("resizeHeightToContent", 0.5, [this] { resizeHeightToContent(); });
    if (pMaximizedClass != 0) {
        // Brings the opened list back into view after the redraw: class 4 jumps to "#anchor4".
        // Such a jump takes precedence over scrolling to the bottom.
        const String script = ns::stringWithFormat("window.location.hash='#anchor%lu'", pMaximizedClass);
        webView.stringByEvaluatingJavaScriptFromString(script);
    } else if (pScrollToBottom && pLookUpDone) {
        after("scrollWebViewToBottom", 0.5, [this] { scrollWebViewToBottom(); });
    }
}

void VLNAccessoryDictionaryViewController::resizeHeightToContent() {
    if (!pWebView) return;
    const ns::Integer h = pWebView->stringByEvaluatingJavaScriptFromString(u"document.body.offsetHeight;").integerValue();
    const double natural = getNaturalHeight();
    // Takes the content height plus 20, or the natural height if the content fills it or the
    // script returned no usable number. With a natural height of 300, content of 100 gives 120,
    // while content of 400 or 0 gives 300.
    const double target = (h <= 0 || natural <= static_cast<double>(h)) ? std::floor(natural) : static_cast<double>(h + 20);
    const ui::Rect frame = view()->frame();
    // The bar is asked only when the height really changes, and the width is passed on unchanged.
    if (frame.size.height != target)
        if (auto bar = pAccessoryViewController()) bar->resizeKeyboardPopover(ui::Size{frame.size.width, target});
}

void VLNAccessoryDictionaryViewController::scrollWebViewToBottom() {
    if (!pWebView) return;
    const ns::Integer h = pWebView->stringByEvaluatingJavaScriptFromString(u"document.body.offsetHeight;").integerValue();
    pWebView->stringByEvaluatingJavaScriptFromString(ns::stringWithFormat("scrollTo(0,%ld)", h));
    // One request scrolls once; later pages stay at the top until the language is switched again.
    pScrollToBottom = false;
}

// ---- history -----------------------------------------------------------------------------------------------------

void VLNAccessoryDictionaryViewController::updateHistoryForWord(const ns::String& word) {
    auto holds = [&](const std::vector<String>& history) {
        return std::find_if(history.begin(), history.end(), [&](const String& w) { return sameWord(w, word); });
    };
    // A known word moves to the end in its new spelling: "go, run, walk" followed by "Run" becomes
    // "go, walk, Run".
    if (auto found = holds(pHistory); found != pHistory.end()) {
        pHistory.erase(found);
        pHistory.push_back(word);
        return;
    }
    auto archived = std::find_if(pOldHistories.begin(), pOldHistories.end(),
                                 [&](const std::vector<String>& h) { return holds(h) != h.end(); });
    std::optional<std::vector<String>> revived;
    if (archived != pOldHistories.end()) {
        // The match is moved out and erased before the current history is archived, because
        // push_back may invalidate the iterator.
        revived = std::move(*archived);
        pOldHistories.erase(archived);
    }
    // A history of a single word is dropped instead of archived.
    if (pHistory.size() >= 2) pOldHistories.push_back(pHistory);
    if (revived) {
        // The revived history continues with the word at its end. With "go, run" current and "sun,
        // moon" archived, the word "Sun" archives "go, run" and makes "moon, Sun" current.
        revived->erase(holds(*revived));
        revived->push_back(word);
        pHistory = std::move(*revived);
    } else {
        pHistory = {word};
        // The limit is checked only here, since reviving takes one history out for at most one put
        // in. The oldest archive is at the front and goes first.
        if (pOldHistories.size() > cMaximumOldHistories) pOldHistories.erase(pOldHistories.begin());
    }
}

// ---- links ---------------------------------------------------------------------------------------------------------

bool VLNAccessoryDictionaryViewController::evaluateButtonForRequest(const ns::URLRequest& request) {
    const String raw = request.URL() ? request.URL()->absoluteString() : String();
    const String address = ns::stringByRemovingPercentEncoding(raw).value_or(raw);
    // The page's own load is recognised by its base path at the end of the address. Without a base
    // URL a control character stands in, which an ordinary address does not end with.
    const String page = pHTMLBaseURL ? pHTMLBaseURL->path().utf16() + u"/" : std::u16string(u"\x01");
    // The split uses the undecoded address, so a slash inside a word, written as %2F, does not cut
    // the word in two.
    ns::Integer slash = raw.length();
    while (slash > 0 && raw.characterAtIndex(slash - 1) != u'/') --slash;
    const String last = raw.substringFromIndex(slash);
    if (address.hasPrefix(u"http") || address.hasSuffix(page) || last.hasPrefix(u"#anchor")) return true;

    const auto parts = last.componentsSeparatedByString(u"-");
    if (parts.size() == 1 && parts[0] == u"x") {
        // With no word at the cursor there is nothing to go back to, so the popover closes;
        // otherwise the word's page is loaded again.
        if (nearestWord().isNotFound()) {
            if (auto bar = pAccessoryViewController()) bar->closeKeyboardPopover();
        } else {
            reloadCurrentWord();
        }
        return false;
    }
    // A link of any other shape is swallowed: the panel does nothing and the web view does not
    // load it.
    if (parts.size() < 3) return false;
    const String command = parts[0];
    // Skips the letter before the digits, so "c12" gives 12; a lone letter gives 0.
    const ns::UInteger number =
        parts[1].length() > 1 ? static_cast<ns::UInteger>(std::max<ns::Integer>(0, parts[1].substringFromIndex(1).integerValue())) : 0;
    // A hyphen in the word was split as well, so everything from the third part on is joined
    // again: "more-c4-well-known" yields "well-known".
    const String encoded = String::componentsJoinedByString(std::vector<String>(parts.begin() + 2, parts.end()), u"-");
    const String word = ns::stringByRemovingPercentEncoding(encoded).value_or(encoded);
    incrementGA_UsageCount(number);

    auto bar = pAccessoryViewController();
    auto textView = pTextView();
    auto dictionary = VLNDictionary::getInstance();
    if (command == u"more" || command == u"less") {
        // Opening one list closes any other, as a single class number is kept. The redraw reuses
        // the current operation and passes through the render throttle.
        pMaximizedClass = command == u"more" ? number : 0;
        if (pCurrentOperation) lookUpUpdate(*pCurrentOperation);
    } else if (command == u"learn" || command == u"learn1h") {
        if (!pCurrentWord) return false;
        // The length limit holds for both ways of learning; a longer word just beeps and nothing
        // is stored.
        if (pCurrentWord->length() > VLNDictionary::cLongestLearnedWord) {
            if (bar) bar->beep();
            return false;
        }
        if (command == u"learn") dictionary->appleDicLearn(*pCurrentWord);
        else dictionary->appleDicLearn1h(*pCurrentWord);
        reloadCurrentWord();
    } else if (command == u"forget") {
        if (pCurrentWord) dictionary->appleDicUnlearn(*pCurrentWord);
        reloadCurrentWord();
    } else if (command == u"next" || command == u"prev") {
        if (textView) textView->selectNextUnknownAtRange_withDirection(textView->selectedRange(), command == u"next" ? 1 : -1);
    } else if (command == u"case") {
        // The range is worked out afresh from the text view, since the cursor may have moved since
        // the page was drawn.
        if (textView && !nearestWord().isNotFound()) textView->toggleCaseAtRange(nearestWord());
        reloadCurrentWord();
    } else if (command == u"external") {
        externalLookUp(word);
    } else if (command == u"help") {
        clearWebView(true);
    } else if (command == u"predictions") {
        if (bar) bar->closeKeyboardPopover();
        if (textView) VLNDictionaryPredictionMenu::getInstance()->switchMenuOnAndShow_forTextView(pCurrentOperation, *textView);
    } else if (command == u"completion") {
        // Runs 0, 1, 2 and back to 0. The results at hand are redrawn without a new lookup, and
        // the mode is saved for the next viewDidLoad.
        pCompletionMode = (pCompletionMode + 1) % 3;
        pMaximizedClass = 0;
        loadCurrentOperation();
        ns::UserDefaults::standardUserDefaults()->setInteger_forKey(static_cast<ns::Integer>(pCompletionMode),
                                                                    cCompletionModeKey);
    } else if (command == u"lang") {
        switchLanguage(word);
    } else if (command == u"undo" || (number >= 4 && number <= 7) || number == 12) {
        // Apart from "undo", the class number decides here and not the command's name. Any other
        // number falls through without effect.
        applyWordBubble(word, number, command == u"undo");
    }
    return false;
}

void VLNAccessoryDictionaryViewController::applyWordBubble(const ns::String& word, ns::UInteger number, bool undo) {
    auto textView = pTextView();
    if (!textView) return;
    // Works on the word at the cursor now, which need not be pCurrentWord.
    const ns::Range range = nearestWord();
    if (range.isNotFound()) return;
    const String current = textView->text().substringWithRange(range);
    const ns::UInteger limit = collapsedLength();
    if (undo) {
        std::erase_if(pHistory, [&](const String& w) { return sameWord(w, current); });
        // Undoing back to the first word ends the history: with "teh, the" and the cursor on
        // "the", undo to "teh" leaves it empty. Going back to a later word keeps the history, with
        // the replaced word moved to its end.
        if (!pHistory.empty() && sameWord(pHistory.front(), word)) pHistory.clear();
        else pHistory.push_back(current);
    } else if (number != 7) {
        std::erase_if(pHistory, [&](const String& w) { return sameWord(w, word); });
        pHistory.push_back(word);
        // The second entry is dropped, not the first, because undo compares against the first
        // word. With a limit of 5, "a, b, c, d, e" followed by "f" becomes "a, c, d, e, f".
        if (pHistory.size() > limit) pHistory.erase(pHistory.begin() + 1);
    }
    // Class 7 adds a word beside the current one and therefore left the history alone above; the
    // other classes replace the current word.
    if (number == 7) textView->insertAdjacent_forWordAtRange(word, range);
    else textView->replaceRange_withString_moveCursor_keepCapitalization(range, word, 2, false);
}

void VLNAccessoryDictionaryViewController::externalLookUp(const ns::String& title) {
    using S = VLNLookupService;
    static const std::pair<const char16_t*, S> services[] = {
        {u"VLN_Dic_WikipediaButton", S::Wikipedia},   {u"VLN_Dic_WiktionaryButton", S::Wiktionary},
        {u"VLN_Dic_GoogleTranslateButton", S::Translate}, {u"VLN_Dic_TatoebaButton", S::Tatoeba},
        {u"VLN_Dic_DudenButton", S::Duden},           {u"VLN_Dic_DWDSButton", S::DWDS},
        {u"VLN_Dic_UniLeipzigButton", S::UniLeipzig}, {u"VLN_Dic_OxfordButton", S::Oxford},
        {u"VLN_Dic_EtymologyButton", S::Etymology},   {u"VLN_Dic_Wordnik", S::Wordnik},
        {u"VLN_Dic_WolframAlpha", S::WolframAlpha},   {u"VLN_Dic_CNRTLButton", S::CNRTL},
        {u"VLN_Dic_UniCaenButton", S::UniCaen},       {u"VLN_Dic_AutrefoisButton", S::Autrefois},
        {u"VLN_Dic_RAEButton", S::RAE},               {u"VLN_Dic_LexicoESButton", S::LexicoES},
    };
    for (const auto& [key, service] : services) {
        // The link carries the button's visible title, so the service is found by comparing
        // localized texts. Page and table must take their titles from the same keys.
        if (dictionaryText(key) != title) continue;
        if (!pCurrentWord) return;
        // Only translation and example sentences read the operation's rating.
        const bool known = (service == S::Translate || service == S::Tatoeba) && pCurrentOperation &&
                           (pCurrentOperation->pRating() == VLNDictionaryRating::Known ||
                            pCurrentOperation->pWiktionaryRating());
        VLNDictionaryExternalLookups::lookUp(service, *pCurrentWord, VLNDictionaryExternalLookups::currentContext(known));
        return;
    }
    // Kept out of the table because it searches by the editor's text and does not need
    // pCurrentWord.
    if (dictionaryText(u"VLN_Dic_FindSimilar") != title) return;
    auto textView = pTextView();
    if (!textView) return;
    const ns::Range selection = textView->selectedRange();
    const String language = VLNDictionary::getInstance()->getCurrentLanguage();
    const String code = language.length() > 2 ? language.substringToIndex(2) : language;
    // A selection is searched by itself from position 0; without one, the whole text goes in with
    // the cursor as the point of interest.
    if (selection.length > 0)
        findSimilar()->findSimilarFor_withPOI_andLanguage(textView->text().substringWithRange(selection), 0, code);
    else
        findSimilar()->findSimilarFor_withPOI_andLanguage(textView->text(), selection.location, code);
}

void VLNAccessoryDictionaryViewController::switchLanguage(ns::String word) {
    if (word == u"AR" || word == u"ARS" || word == u"HI") word = word.lowercaseString();
    // The Korean name has three characters and would pass the test below as a language code.
    // "KOREA" has five, so it takes the branch that moves on to the next active language.
    if (word == u"한국어") word = u"KOREA";
    auto dictionary = VLNDictionary::getInstance();
    if (word.length() == 2 || word.length() == 3) {
        dictionary->setNextActivatedLanguageWith(word);
    } else if (!dictionary->setNextActivatedLanguage()) {
        NYXAlertView::showSimpleWithTitle_message_withCompletion(dictionaryText(u"VLN_Speech_MoreLanguagesTitle"),
                                                                 dictionaryText(u"VLN_Speech_MoreLanguagesMessage"), nullptr);
        // Leaves before the scroll flag is set, so the page and its position stay unchanged.
        return;
    }
    // Must be set before the reload; webViewDidFinishLoad reads it when the final page in the new
    // language has loaded.
    pScrollToBottom = true;
    reloadCurrentWord();
}
