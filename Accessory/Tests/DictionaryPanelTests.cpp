// The dictionary panel on the bar: link commands, the history with its
// archive, the render throttle on the virtual clock, and the completion
// mode that survives a restart.
#include "Accessory/Bar/VLNAccessoryDictionarySteps.hpp"
#include "Accessory/Panels/VLNAccessoryDictionaryViewController.hpp"
#include "Accessory/Tests/AccessoryTestSupport.hpp"
#include "Dictionary/External/VLNDictionaryExternalLookups.hpp"
#include "Dictionary/Operation/VLNDictionaryOperation.hpp"

#include "Platform/Foundation/Services/UserDefaults.hpp"

#include <gtest/gtest.h>

namespace {

using P = VLNAccessoryDictionaryViewController;
using Words = std::vector<std::string>;

// Opens the dictionary panel through the accessory bar and plays the part of its web page: a tap
// is a request for the page's base address with a link appended, and the effect is read back from
// the text view, the history or the stored mode. Command links look like "undo-c11-tea": a
// command, which may be empty, then a marker, then a word. Where a test needs lookup results, it
// hands the panel ready-made operations and moves the clock with advanceBy.
Words strings(const std::vector<ns::String>& words) {
    Words out;
    for (const auto& w : words) out.push_back(w.UTF8String());
    return out;
}

class DictionaryPanelTests : public AccessoryTest {
protected:
    // The template folder is set on the class, not on one panel, so it has to be in place before
    // open() creates the panel.
    void SetUp() override {
        AccessoryTest::SetUp();
        useScreen(ui::UserInterfaceIdiom::Phone, 375, 667);
        P::setTemplateFolder(ns::String(ACCESSORY_RESOURCES_DIR));
        bind();
        showKeyboard();
    }
    void TearDown() override {
        // Class-wide state: left set, it would carry over into tests that run later in the same
        // process.
        P::setTemplateFolder(std::nullopt);
        AccessoryTest::TearDown();
    }
    // Text and caret come first, so that the panel opens on the word at the caret. The cast gives
    // null when no panel is open or the open one is of another class.
    std::shared_ptr<P> open(const char16_t* text, ns::Integer caret) {
        view->setText(ns::String(text));
        view->setSelectedRange({caret, 0});
        bar->openDictionaryView(bar->pDictionaryViewButton);
        return std::dynamic_pointer_cast<P>(bar->openPanel());
    }
    // The result says whether the web view may load the request: true lets it load, false means
    // the panel kept the link to itself. The link is joined on as plain text, so special
    // characters must already be percent-encoded.
    bool tap(P& panel, const std::string& link) {
        return panel.evaluateButtonForRequest(
            ns::URLRequest(ns::URL::URLWithString(panel.pHTMLBaseURL->absoluteString().utf16() + ns::String(link).utf16())));
    }
    std::string text() const { return view->text().UTF8String(); }
};

}  // namespace

TEST_F(DictionaryPanelTests, TheBarOpensTheRealPanel) {
    auto panel = open(u"green tea", 2);
    ASSERT_TRUE(panel);
    EXPECT_TRUE(panel->pWebView);
    EXPECT_FALSE(panel->pHTMLTemplate.isEmpty());
    EXPECT_EQ(panel->view()->frame().size.height, P::cPanelHeight);
}

TEST_F(DictionaryPanelTests, WordBubblesReplaceOrInsertAndKeepTheHistory) {
    auto panel = open(u"green tea", 7);
    // Set by hand so that the run has a known first word. "tea" covers 6 to 9 in the text, so
    // caret 7 lies inside it.
    panel->pHistory = {u"tea"};
    EXPECT_FALSE(tap(*panel, "-c4-coffee"));  // a synonym replaces the word
    EXPECT_EQ(text(), "green coffee");
    EXPECT_EQ(strings(panel->pHistory), (Words{"tea", "coffee"}));
    // Position 8 is inside "coffee" (6 to 12). The caret is set again before each tap, so no step
    // depends on where the last edit left it.
    view->setSelectedRange({8, 0});
    EXPECT_FALSE(tap(*panel, "-c7-cup"));     // a next word goes after it; history stays
    EXPECT_EQ(text(), "green coffee cup ");
    EXPECT_EQ(strings(panel->pHistory), (Words{"tea", "coffee"}));
    view->setSelectedRange({8, 0});
    EXPECT_FALSE(tap(*panel, "undo-c11-tea"));  // the first history word restores it and empties the history
    // Only the word at the caret goes back: "coffee" becomes "tea" while the later "cup" stays, so
    // this is not the text view's own undo of the last edit.
    EXPECT_EQ(text(), "green tea cup ");
    EXPECT_TRUE(panel->pHistory.empty());
}

TEST_F(DictionaryPanelTests, PhoneHistoryKeepsItsFirstWordAndFiveAtMost) {
    auto panel = open(u"one", 1);
    panel->pHistory = {u"one"};
    for (const char* word : {"two", "three", "four", "five", "six", "seven", "eight"}) {
        // Each tap replaces the only word in the text, and position 1 is inside it whatever its
        // length.
        view->setSelectedRange({1, 0});
        tap(*panel, std::string("-c4-") + word);
    }
    // "five" fills the list. From then on the second entry makes room: "six" pushes out "two",
    // "seven" pushes out "three" and "eight" pushes out "four", while "one" stays as the word to
    // return to.
    EXPECT_EQ(strings(panel->pHistory), (Words{"one", "five", "six", "seven", "eight"}));
}

TEST_F(DictionaryPanelTests, ArchivedHistoriesAreRevivedAndCappedAtFifty) {
    auto panel = open(u"", 0);
    panel->pHistory = {u"alpha", u"beta"};
    // The match keeps the new spelling: "alpha" leaves the front and "Alpha" is added at the end.
    panel->updateHistoryForWord(u"Alpha");  // case does not matter: moved to the end
    EXPECT_EQ(strings(panel->pHistory), (Words{"beta", "Alpha"}));
    panel->pHistory = {u"x", u"y"};
    panel->pOldHistories.clear();
    // Archives h0 to h50, one more than fifty, each a run of its own name and "z".
    for (int i = 0; i < 51; ++i) panel->pOldHistories.push_back({ns::String("h" + std::to_string(i)), u"z"});
    panel->updateHistoryForWord(u"h7");  // revived from the archive, the current run archived
    EXPECT_EQ(strings(panel->pHistory), (Words{"z", "h7"}));
    // The size stays at 51 because one run left the archive (h7) and one entered it ({x, y}).
    EXPECT_EQ(panel->pOldHistories.size(), 51u);
    EXPECT_EQ(strings(panel->pOldHistories.back()), (Words{"x", "y"}));
    panel->updateHistoryForWord(u"fresh");  // a new run: the archive drops its oldest beyond 50
    EXPECT_EQ(strings(panel->pHistory), (Words{"fresh"}));
    // {z, h7} went into the archive and h0 fell out, so the size is 51 again and h1 is now the
    // oldest.
    EXPECT_EQ(panel->pOldHistories.size(), 51u);
    EXPECT_EQ(strings(panel->pOldHistories.front()), (Words{"h1", "z"}));
    panel->handleMemoryWarning();
    EXPECT_TRUE(panel->pOldHistories.empty());
}

TEST_F(DictionaryPanelTests, CompletionModeStepsAndIsKept) {
    auto panel = open(u"", 0);
    std::vector<ns::UInteger> modes;
    for (int i = 0; i < 4; ++i) {
        // The word part is percent-encoded UTF-8 for "xxx" and an ellipsis.
        tap(*panel, "completion-c8-xxx%E2%80%A6");
        modes.push_back(panel->pCompletionMode);
    }
    // The mode runs through 0, 1, 2 and back to 0. Four taps end on 1 and not on 0, so a stored
    // value can be told from a missing one, which integerForKey reports as 0.
    EXPECT_EQ(modes, (std::vector<ns::UInteger>{1, 2, 0, 1}));
    EXPECT_EQ(ns::UserDefaults::standardUserDefaults()->integerForKey(P::cCompletionModeKey), 1);
    // Made without the bar, this panel shares nothing with the first but the user defaults; view()
    // is asked for before the mode is read.
    auto second = std::make_shared<P>();
    second->view();
    EXPECT_EQ(second->pCompletionMode, 1u);
}

TEST_F(DictionaryPanelTests, PageLinksLoadAndCommandLinksDoNot) {
    auto panel = open(u"tea", 1);
    const ns::String base = panel->pHTMLBaseURL->absoluteString();
    // Addresses outside the base, the base itself and its anchors are ordinary navigation and
    // load.
    EXPECT_TRUE(panel->evaluateButtonForRequest(ns::URLRequest(ns::URL::URLWithString(u"https://example.org/a"))));
    EXPECT_TRUE(panel->evaluateButtonForRequest(ns::URLRequest(ns::URL::URLWithString(base))));
    EXPECT_TRUE(tap(*panel, "#anchor4"));
    // Anything else under the base address is held back, whether it lacks the command form
    // ("nonsense") or has it with an unknown command ("bogus"), and the text stays as it was.
    EXPECT_FALSE(tap(*panel, "nonsense"));
    EXPECT_FALSE(tap(*panel, "bogus-c8-x"));
    EXPECT_EQ(text(), "tea");
}

TEST_F(DictionaryPanelTests, ExternalButtonsOpenTheCurrentWord) {
    auto panel = open(u"", 0);
    panel->pCurrentWord = u"AT&T";
    // The record of opened addresses is shared by the whole class, so it is emptied before
    // counting.
    VLNDictionaryExternalLookups::clearOpenedAddresses();
    tap(*panel, "external-c10-Wiktionary");
    tap(*panel, "external-c10-Unknown");
    const auto opened = VLNDictionaryExternalLookups::openedAddresses();
    // One address from two taps: the unknown service opened nothing. The ampersand of the word
    // must arrive as %26.
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_TRUE(opened[0].hasSuffix(u"/wiki/AT%26T")) << opened[0].UTF8String();
}

TEST_F(DictionaryPanelTests, PartialResultsAreThrottled) {
    auto panel = open(u"", 0);
    auto first = VLNDictionaryOperation::make(nullptr, [](VLNDictionaryOperation&) {});
    auto second = VLNDictionaryOperation::make(nullptr, [](VLNDictionaryOperation&) {});
    for (auto& op : {first, second}) op->setPSearch(VLNDictionaryEntry::entryWithWord(ns::String(u"tea")));
    // Moves the clock well past the throttle interval, so that nothing drawn on opening can delay
    // the first update.
    advanceBy(1.0);
    panel->lookUpUpdate(*first);
    EXPECT_EQ(panel->pCurrentOperation, first);
    EXPECT_FALSE(panel->pLookUpDone);
    panel->lookUpUpdate(*second);
    EXPECT_EQ(panel->pCurrentOperation, first);  // within 0.2 s: waits
    advanceBy(0.25);
    // The waiting update is not lost: 0.25 s later the interval is over and the second operation
    // is taken up without another call.
    EXPECT_EQ(panel->pCurrentOperation, second);
    panel->lookUpCanceled(*second);
    EXPECT_FALSE(panel->pCurrentOperation);
    EXPECT_TRUE(panel->pLookUpDone);
}

TEST_F(DictionaryPanelTests, SessionsReachThePagesLinksByCommandAndWord) {
    // Closed again, the panel hears no lookups of the real dictionary: the page is the test's.
    auto panel = open(u"green hous", 8);
    // The local pointer keeps the panel alive after the bar has closed it.
    bar->closeKeyboardPopover();
    advanceBy(0.6);
    auto op = VLNDictionaryOperation::make(nullptr, [](VLNDictionaryOperation&) {});
    op->setPSearch(VLNDictionaryEntry::entryWithWord(ns::String(u"hous")));
    op->setPRating(VLNDictionaryRating::Unknown);
    op->setList(VLNDictionaryList::Suggestions, {VLNDictionaryEntry::entryWithWord(ns::String(u"house"))});
    // Set by hand to match the operation's search word and the word at caret 8 in the text.
    panel->pCurrentWord = u"hous";
    panel->lookUpDone(*op);
    advanceBy(0.1);

    // The dump lists what the page offers: the learn buttons, the bubbles, the outside services.
    std::string dump;
    for (const auto& member : panel->panelJSONMembers()) dump += member + "\n";
    // A bubble carries an empty command, as in the "-c4-" links. The learn entry is matched only
    // by its beginning, so its word is left open.
    for (const char* expected : {"{\"command\": \"learn\"", "{\"command\": \"\", \"word\": \"house\"}",
                                 "{\"command\": \"external\", \"word\": \"Wiktionary\"}"})
        EXPECT_NE(dump.find(expected), std::string::npos) << expected << "\n" << dump;

    // The first step names a link the page lacks, the second a link it has but with a word it does
    // not offer; the messages differ accordingly.
    const struct {
        const char* step;
        std::optional<std::string> problem;
    } refusals[] = {
        {"link nothing", "the dictionary panel shows no nothing link"},
        {"link external Encyclopedia", "the dictionary panel shows no external link \"Encyclopedia\""},
    };
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.step);
        // accepts() judges only the form of a step, so it takes these two as well; whether the
        // link exists is found out by run().
        ASSERT_TRUE(VLNAccessoryDictionarySteps::accepts(ns::String(r.step)));
        auto problem = VLNAccessoryDictionarySteps::run(*panel, ns::String(r.step));
        ASSERT_TRUE(problem);
        EXPECT_EQ(problem->UTF8String(), *r.problem);
    }
    EXPECT_FALSE(VLNAccessoryDictionarySteps::accepts(u"link"));
    EXPECT_FALSE(VLNAccessoryDictionarySteps::accepts(u"tap 3"));

    // An outside service opens the current word; a bubble replaces it.
    VLNDictionaryExternalLookups::clearOpenedAddresses();
    // run() returns a problem or nothing, so false here means the step succeeded.
    EXPECT_FALSE(VLNAccessoryDictionarySteps::run(*panel, u"link external Wiktionary"));
    ASSERT_EQ(VLNDictionaryExternalLookups::openedAddresses().size(), 1u);
    EXPECT_TRUE(VLNDictionaryExternalLookups::openedAddresses()[0].hasSuffix(u"/wiki/hous"));
    // In a step, "word" stands for the bubbles, whose command is empty.
    EXPECT_FALSE(VLNAccessoryDictionarySteps::run(*panel, u"link word house"));
    EXPECT_EQ(text(), "green house");
}

TEST_F(DictionaryPanelTests, OnlyTheDictionaryPanelHasLinks) {
    auto other = std::make_shared<RecordingPanel>(300, 100);
    // run() takes any panel and reports the wrong kind as a problem, before the link itself
    // matters.
    auto problem = VLNAccessoryDictionarySteps::run(*other, u"link learn");
    ASSERT_TRUE(problem);
    EXPECT_EQ(problem->UTF8String(), std::string("the open panel has no links (the dictionary panel has)"));
}
