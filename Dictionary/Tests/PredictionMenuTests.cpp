// The prediction menu over a real editor text view on the virtual clock:
// lookups are answered by hand-made operations, every button is 1 point
// wide unless a test measures otherwise, the bar is a fake, and taps travel
// from the edit menu through the text view's action slots to the menu.
#include "Dictionary/Operation/VLNDictionaryOperation.hpp"
#include "Dictionary/Prediction/VLNDictionaryPredictionMenu.hpp"

#include "Editor/Testing/VLNTextViewTest.hpp"
#include "Platform/Foundation/Services/Bundle.hpp"
#include "Platform/Foundation/Services/UserDefaults.hpp"
#include "Platform/Foundation/Undo/UndoManager.hpp"
#include "Platform/UI/Device.hpp"

#include <gtest/gtest.h>

namespace {

// The menu asks its bar through these calls, so a test steers it by flipping the flags between
// updates: `more` brings the "…" button, `popover` makes the next update reset the menu, and the
// counter shows that a tap on "…" arrived.
class FakeBar : public VLNPredictionMenuBar {
public:
    bool more = false, popover = false;
    int dictionaryOpened = 0;
    bool hasMoreButton() const override { return more; }
    bool isPopoverOpen() const override { return popover; }
    void openDictionaryView() override { ++dictionaryOpened; }
};

// Every field has a default, so a test names just the lists it needs. The default rating, Known,
// lets synonyms in; corrections from `suggestions` need Unknown or Unclear, as
// AdditionsFollowTheRating shows.
struct Lists {
    std::vector<const char16_t*> completions = {};
    std::vector<const char16_t*> synonyms = {};
    std::vector<const char16_t*> suggestions = {};
    std::vector<const char16_t*> adjacents = {};
    VLNDictionaryRating rating = VLNDictionaryRating::Known;
};

// The entries get no display form of their own and keep the given order. Tests that need a button
// title different from the written word set pDisplay by hand.
VLNDictionaryEntries menuEntries(const std::vector<const char16_t*>& words) {
    VLNDictionaryEntries out;
    for (auto word : words) out.push_back(VLNDictionaryEntry::entryWithWord(ns::String(word)));
    return out;
}

// The editor's dictionary services with the menu's own slots.
class MenuDictionaryServices : public VLNFakeDictionaryServices {
public:
    // The text view reaches the menu through these services. They forward to the shared instance,
    // the same one the fixture holds as `menu`, so a test can read the effect of a tap or an
    // update there.
    void updateMenu(VLNTextView& view) override { VLNDictionaryPredictionMenu::getInstance()->updateMenu(view); }
    void doPredictionMenuActionWithIndex_andSender(ns::Integer index, const ns::ObjectPtr& sender) override {
        VLNDictionaryPredictionMenu::getInstance()->doPredictionMenuActionWithIndex_andSender(index, sender);
    }
    void setNaturalMenuChangedSelection() override {
        VLNDictionaryPredictionMenu::getInstance()->setNaturalMenuChangedSelection();
    }
};

// Wires a real text view to the shared menu. A test usually runs place(), settle() and answer(),
// which showFor() joins into one call; then it reads titles() or calls tap().
class PredictionMenuTests : public VLNTextViewTest {
protected:
    void SetUp() override {
        VLNTextViewTest::SetUp();
        services = std::make_shared<MenuDictionaryServices>();
        ns::UserDefaults::standardUserDefaults()->setBool_forKey(true, VLN_Settings_PredictionMenu);
        bar = std::make_shared<FakeBar>();
        VLNDictionaryPredictionMenu::setBar(bar);
        menu = VLNDictionaryPredictionMenu::getInstance();
        services->menu = menu;
        VLNEditorServices::setDictionary(services);
        // A button costs 36 points plus its title, as the width budget test works out. At 1 point
        // per title that is 37, so even seven buttons come to 259 and the budget cuts nothing in
        // the tests that keep this measurer.
        menu->setTitleMeasurer([](const ns::String&) { return 1.0; });
        // Nothing is answered here: the word and the delegate are kept, and the test decides when,
        // and whether, a result arrives. The closure writes into the fixture, so it must not be
        // called once the fixture is gone.
        menu->setLookup([this](const ns::String& word, std::shared_ptr<VLNDictionaryDelegate> delegate) {
            lookedUp.push_back(word.UTF8String());
            pending = delegate;
        });
        view->becomeFirstResponder();
    }
    void TearDown() override {
        // The fixture's own references to the menu and the delegate go first, then the shared
        // instance, then its bar. The base class tears down last.
        menu.reset();
        pending.reset();
        VLNDictionaryPredictionMenu::releaseInstance();
        VLNDictionaryPredictionMenu::setBar(nullptr);
        VLNTextViewTest::TearDown();
    }

    // Text and caret, then the update the bar sends on a selection change.
    void place(const ns::String& text, ns::Integer caret, ns::Integer length = 0) {
        // The text has to come before the selection, since the caret is a position in the new
        // text. Each call makes one explicit updateMenu, and TheSystemsSelectSkipsOneUpdate counts
        // on it being just one.
        view->setText(text);
        view->setSelectedRange({caret, length});
        menu->updateMenu(*view);
    }
    // The extra hundredth carries the virtual clock past the moment the delay ends, so the waiting
    // update has run when this returns.
    void settle() { advanceBy(VLNDictionaryPredictionMenu::cUpdateDelay + 0.01); }
    // Answers the pending lookup of the menu's word with these lists.
    void answer(const Lists& lists) {
        // Needs a lookup first, so place() and settle() come before it; the check also guards
        // `lookedUp.back()`, as both are filled together. A failure here leaves this helper but
        // not the test that called it. `pending` stays set afterwards.
        ASSERT_TRUE(pending);
        // An operation with an empty body that is never run: the lists and the rating set below
        // are its whole result.
        auto op = VLNDictionaryOperation::make(nullptr, [](VLNDictionaryOperation&) {});
        op->setPSearch(VLNDictionaryEntry::entryWithWord(ns::String(lookedUp.back())));
        op->setList(VLNDictionaryList::Completions, menuEntries(lists.completions));
        op->setList(VLNDictionaryList::Synonyms, menuEntries(lists.synonyms));
        op->setList(VLNDictionaryList::Suggestions, menuEntries(lists.suggestions));
        op->setList(VLNDictionaryList::Adjacents, menuEntries(lists.adjacents));
        op->setPRating(lists.rating);
        pending->lookUpDone(*op);
        // lookUpDone takes the operation by reference, so the fixture holds on to it until the
        // test ends.
        operations.push_back(op);
    }
    void showFor(const ns::String& text, ns::Integer caret, const Lists& lists) {
        place(text, caret);
        settle();
        answer(lists);
        advanceBy(0.01);
    }
    // Reads the shared menu controller, so the order is that of the buttons: words first, then the
    // special buttons, with Off at the end.
    std::vector<std::string> titles() const {
        std::vector<std::string> out;
        for (const auto& item : ui::MenuController::sharedMenuController()->menuItems()) out.push_back(item->title().UTF8String());
        return out;
    }
    // Taken from the localized strings, so the expected titles hold in whatever language the tests
    // run.
    std::string off() const { return ns::LocalizedString(u"VLN_Dialog_Off").UTF8String(); }
    // Gives -1 for an absent title, which is how tests check that a special button is missing.
    ns::Integer indexOf(const std::string& title) const {
        auto all = titles();
        auto found = std::find(all.begin(), all.end(), title);
        return found == all.end() ? -1 : static_cast<ns::Integer>(found - all.begin());
    }
    // A tap on the shown menu: the item's slot in the text view runs it, then the menu hides.
    void tap(const std::string& title) {
        // Buttons are found by their shown title, not by the word they write: "under…" may stand
        // for "underst". The short step of the clock afterwards lets the hiding take place.
        ASSERT_TRUE(ui::MenuController::sharedMenuController()->tapItemWithTitle(ns::String(title))) << title;
        advanceBy(0.01);
    }

    std::shared_ptr<MenuDictionaryServices> services;
    std::shared_ptr<FakeBar> bar;
    std::shared_ptr<VLNDictionaryPredictionMenu> menu;
    // Holds each lookup in order, so its size tells whether a word was looked up again or its
    // earlier result reused.
    std::vector<std::string> lookedUp;
    std::shared_ptr<VLNDictionaryDelegate> pending;
    std::vector<std::shared_ptr<VLNDictionaryOperation>> operations;
};

// The word covers 10 to 14, and the order of the rules decides overlaps. {10, 3} also lies inside
// the word but starts with it, so it counts as WordStart; {5, 5} merely touches 10 with its end
// and is InWord. After the end, 14 is still InWord, 15 is NextWord, and from 16 on it is
// AfterWord.
TEST(PredictionCursorPosition, FollowsTheTableInOrder) {
    const ns::Range word{10, 4};
    const struct {
        ns::Range selection;
        VLNPredictionCursorPosition expected;
    } cases[] = {
        {{5, 4}, VLNPredictionCursorPositionBeforeWord},  // ends before the word
        {{5, 5}, VLNPredictionCursorPositionInWord},      // ends at its start
        {{10, 0}, VLNPredictionCursorPositionWordStart},
        {{10, 3}, VLNPredictionCursorPositionWordStart},
        {{12, 0}, VLNPredictionCursorPositionInWord},
        {{14, 0}, VLNPredictionCursorPositionInWord},  // at its end
        {{15, 0}, VLNPredictionCursorPositionNextWord},
        {{16, 0}, VLNPredictionCursorPositionAfterWord},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VLNDictionaryPredictionMenu::relativePositionFor_onRange(c.selection, word), c.expected)
            << ns::StringFromRange(c.selection).UTF8String();
    EXPECT_TRUE(VLNDictionaryPredictionMenu::isRelativePositionOnWord(0));
    EXPECT_TRUE(VLNDictionaryPredictionMenu::isRelativePositionOnWord(1));
    EXPECT_FALSE(VLNDictionaryPredictionMenu::isRelativePositionOnWord(2));
}

// A new update restarts the wait. At the check 1.4 seconds have passed since the first place() but
// only 0.9 since the second, so nothing is looked up yet, and of the three texts only "bro" ever
// is.
TEST_F(PredictionMenuTests, TheLookupWaitsForTheCaretToRestOneSecond) {
    place(u"the quick b", 11);
    advanceBy(0.5);
    place(u"the quick br", 12);
    advanceBy(0.9);
    EXPECT_TRUE(lookedUp.empty());
    place(u"the quick bro", 13);
    settle();
    EXPECT_EQ(lookedUp, std::vector<std::string>{"bro"});
    answer({.completions = {u"broke", u"brown"}});
    EXPECT_EQ(titles(), (std::vector<std::string>{"broke", "brown", "Aa", off()}));
    EXPECT_TRUE(ui::MenuController::sharedMenuController()->isMenuVisible());
    // The text view passes taps to this target, so it has to be the menu while the menu is shown.
    EXPECT_EQ(view->pCustomMenuTarget, menu);
}

// "understand", "underwater" and "underst" all shorten to "under…". One button remains for them,
// and it stands for the shortest, "underst", as the tap proves. Neither "Unix" nor "other", which
// do not begin with the typed "un", gets a button, while the synonym "unabridged" does.
TEST_F(PredictionMenuTests, OnTheWordLongCompletionsAreShortenedAndTheShorterWordWins) {
    // n = 2; more than three completions: extra = 4, so words over 6 units show 5 and "…".
    showFor(u"un", 2,
            {.completions = {u"under", u"understand", u"underwater", u"underst", u"uniform", u"Unix"},
             .synonyms = {u"unabridged", u"other"}});
    EXPECT_EQ(titles(), (std::vector<std::string>{"unabr…", "under", "under…", "unifo…", "Aa", off()}));
    tap("under…");
    EXPECT_EQ(view->text(), u"underst");
}

TEST_F(PredictionMenuTests, ButtonsShowTheLookupsDisplayFormsAndATapWritesTheWord) {
    // Makes an entry whose button title differs from the word that a tap writes.
    auto shown = [](const char16_t* word, const char16_t* display) {
        auto entry = VLNDictionaryEntry::entryWithWord(ns::String(word));
        entry->setPDisplay(ns::String(display));
        return entry;
    };
    // On the word: a grouped stem keeps its mark, an over-long one is shortened all the same.
    place(u"hou", 3);
    settle();
    // Built by hand because answer() makes entries without a display form.
    auto op = VLNDictionaryOperation::make(nullptr, [](VLNDictionaryOperation&) {});
    op->setPSearch(VLNDictionaryEntry::entryWithWord(ns::String(u"hou")));
    op->setList(VLNDictionaryList::Completions,
                {shown(u"house", u"house⁺"), shown(u"housewarmings", u"housewarmings⁺"), VLNDictionaryEntry::entryWithWord(ns::String(u"hour"))});
    pending->lookUpDone(*op);
    advanceBy(0.01);
    // "housewarmings⁺" has 14 units and is cut to 11 plus "…", losing its mark. With just three
    // completions more of a long word is shown than the 5 units of the test above. The order
    // follows the alphabet, "hour" before "house".
    EXPECT_EQ(titles(), (std::vector<std::string>{"hour", "house⁺", "housewarmin…", "Aa", off()}));
    // The lookup's cached entry keeps its own form: the shortening went on a copy.
    EXPECT_EQ(op->pCompletions()[1]->getDisplayWord(), ns::String(u"housewarmings⁺"));
    // The mark belongs to the title alone: the tap writes "house".
    tap("house⁺");
    EXPECT_EQ(view->text(), u"house");

    // After a blank: the next words show their forms too.
    menu->resetPredictionMenu();
    place(u"the ", 4);
    settle();
    op = VLNDictionaryOperation::make(nullptr, [](VLNDictionaryOperation&) {});
    op->setPSearch(VLNDictionaryEntry::entryWithWord(ns::String(u"the")));
    op->setList(VLNDictionaryList::Adjacents, {shown(u"keeper", u"…e")});
    pending->lookUpDone(*op);
    advanceBy(0.01);
    EXPECT_EQ(titles(), (std::vector<std::string>{"…e", "Aa", off()}));
    // The title "…e" stands for "keeper". After a blank the tap adds the word at the caret,
    // followed by a blank ready for the next one.
    tap("…e");
    EXPECT_EQ(view->text().UTF8String(), std::string("the keeper "));
}

// Each case looks up the lowercase "hosue". With seven corrections, "House" and "Hosue" are left
// out for their capital; with three, even "House" stays. An Unclear word gets corrections beside
// one completion but not beside four. Synonyms follow the same rule of capitals, so "Dwelling" is
// missing.
TEST_F(PredictionMenuTests, AdditionsFollowTheRating) {
    const struct {
        const char* name;
        Lists lists;
        std::vector<std::string> words;
    } cases[] = {
        {"unknown: corrections of the same capitalisation",
         {.completions = {}, .suggestions = {u"house", u"House", u"hose", u"hoses", u"hosed", u"hosel", u"Hosue"},
          .rating = VLNDictionaryRating::Unknown},
         {"hose", "hosed", "hosel", "hoses", "house"}},
        {"unknown with few: every correction",
         {.completions = {}, .suggestions = {u"house", u"House", u"hose"}, .rating = VLNDictionaryRating::Unknown},
         {"hose", "house", "House"}},
        {"unclear with few entries: the same",
         {.completions = {u"hosuer"}, .suggestions = {u"house"}, .rating = VLNDictionaryRating::Unclear},
         {"hosuer", "house"}},
        {"unclear with four entries: none",
         {.completions = {u"hosue1", u"hosue2", u"hosue3", u"hosue4"}, .suggestions = {u"house"},
          .rating = VLNDictionaryRating::Unclear},
         {"hosue1", "hosue2", "hosue3", "hosue4"}},
        {"known: synonyms",
         {.completions = {}, .synonyms = {u"home", u"Dwelling", u"abode"}, .rating = VLNDictionaryRating::Known},
         {"abode", "home"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        showFor(u"a hosue", 7, c.lists);
        auto shown = titles();
        // The last two buttons are Aa and Off, so the list must hold at least two titles before it
        // is cut. Another special button would show up as a wrong word in the comparison.
        shown.resize(shown.size() - 2);  // Aa, Off
        EXPECT_EQ(shown, c.words);
        // All cases use the same text, and an unchanged word reuses its lookup. Forgetting the
        // current word makes the next case ask again and get its own lists.
        menu->resetPredictionMenu();
        menu->pCurrentWord.reset();
    }
}

// With the caret one past the end of "the", the word before the blank is looked up and its
// adjacents become the buttons. The tap leaves "the" alone and adds "first" and a blank at the
// caret.
TEST_F(PredictionMenuTests, NextWordsAfterABlankAppendTheWord) {
    showFor(u"the ", 4, {.adjacents = {u"end", u"first", u"same"}});
    EXPECT_EQ(lookedUp, std::vector<std::string>{"the"});
    EXPECT_EQ(titles(), (std::vector<std::string>{"end", "first", "same", "Aa", off()}));
    tap("first");
    EXPECT_EQ(view->text().UTF8String(), std::string("the first "));
}

TEST_F(PredictionMenuTests, AWordOnALowerLineGivesWayToTheWordBeforeTheCaret) {
    // The caret on the empty line: the nearest word starts the line below.
    place(u"the \n\nsame", 5);
    ASSERT_TRUE(menu->pCorrectedRightWord);
    EXPECT_EQ(menu->pCorrectedRightWord->UTF8String(), std::string("same"));
    EXPECT_EQ(menu->pCurrentWordRange, (ns::Range{0, 3}));
    settle();
    EXPECT_EQ(lookedUp, std::vector<std::string>{"the"});
    // Its next words leave out the word passed over.
    auto op = VLNDictionaryOperation::make(nullptr, [](VLNDictionaryOperation&) {});
    // Handed straight to wordListForOperation, without a lookup, to test the filter alone: "same"
    // is the word passed over, so just "end" remains.
    op->setList(VLNDictionaryList::Adjacents, menuEntries({u"same", u"end"}));
    // Set by hand, because the caret at 5 is two past the end of the word {0, 3}, and by the
    // position table that is not NextWord, the position whose list is wanted here.
    menu->pCursorPosition = VLNPredictionCursorPositionNextWord;
    auto next = menu->wordListForOperation(*op);
    ASSERT_EQ(next.size(), 1u);
    EXPECT_EQ(next[0]->pWord()->UTF8String(), std::string("end"));
    // On one line the word is taken as found.
    place(u"the same", 4);
    // Here the caret touches "same" on its own line. The new update must also clear the word
    // remembered from the text before, or it would go on being left out of the next words.
    EXPECT_FALSE(menu->pCorrectedRightWord);
}

// At position 0 the caret stands at the start of the word, which brings "←". At position 2 that
// button goes, and "…" comes because the bar now reports more. Off stays last in both menus.
TEST_F(PredictionMenuTests, SpecialButtonsAppearOnlyWhenTheyApply) {
    showFor(u"word", 0, {.completions = {u"words"}});
    EXPECT_EQ(titles(), (std::vector<std::string>{"words", "Aa", "←", off()}));
    bar->more = true;
    view->setSelectedRange({2, 0});
    menu->updateMenu(*view);
    settle();
    EXPECT_TRUE(lookedUp.size() == 1) << "the same word reuses its lookup";
    EXPECT_EQ(titles(), (std::vector<std::string>{"words", "Aa", "…", off()}));
    tap("…");
    EXPECT_EQ(bar->dictionaryOpened, 1);
    EXPECT_FALSE(ui::MenuController::sharedMenuController()->isMenuVisible());
}

// The tap replaces "bro" with "brown" and the caret stays at that word, which is what brings "↺",
// placed directly after the words.
TEST_F(PredictionMenuTests, TheUndoButtonFollowsAUseAtTheSameWordWhileUndoIsPossible) {
    showFor(u"bro", 3, {.completions = {u"brown", u"broke"}});
    EXPECT_EQ(indexOf("↺"), -1);
    tap("brown");
    EXPECT_EQ(view->text(), u"brown");
    // The new word is looked up; its menu offers the undo.
    settle();
    answer({.completions = {u"browns"}});
    EXPECT_EQ(titles().front(), "browns");
    EXPECT_EQ(indexOf("↺"), 1);
    // One undo takes back the whole replacement, not single letters.
    tap("↺");
    EXPECT_EQ(view->text(), u"bro");
    // Nothing left to undo: no undo button.
    EXPECT_FALSE(view->undoManager()->canUndo());
    settle();
    EXPECT_EQ(lookedUp.back(), "bro");
    answer({.completions = {u"brown"}});
    EXPECT_EQ(titles(), (std::vector<std::string>{"brown", "Aa", off()}));
}

// The blank goes in at 3 and the caret does not move, so it now stands between the two blanks,
// where a new word can be typed. The usage position becomes a constant of the class instead of a
// place in the text.
TEST_F(PredictionMenuTests, TheBlankButtonInsertsABlankBeforeTheWord) {
    showFor(u"ab cd", 3, {.completions = {u"cde"}});
    tap("←");
    EXPECT_EQ(view->text(), u"ab  cd");
    EXPECT_EQ(view->selectedRange(), (ns::Range{3, 0}));
    EXPECT_EQ(menu->pButtonUsagePosition, VLNDictionaryPredictionMenu::cNotFoundAfterBlank);
}

// The profile is read at the time of the call, so the switch in the middle takes effect at once.
// Of the widths tried, 450 on the tablet gets the smallest budget, less than the narrower 320.
TEST_F(PredictionMenuTests, WidthBudgetByDevice) {
    EXPECT_EQ(VLNDictionaryPredictionMenu::widthBudgetForFrameWidth(320), 450);
    EXPECT_EQ(VLNDictionaryPredictionMenu::widthBudgetForFrameWidth(1024), 698);
    useProfile(ui::DeviceProfile::tablet());
    EXPECT_EQ(VLNDictionaryPredictionMenu::widthBudgetForFrameWidth(320), 450);
    EXPECT_EQ(VLNDictionaryPredictionMenu::widthBudgetForFrameWidth(450), 380);
    EXPECT_EQ(VLNDictionaryPredictionMenu::widthBudgetForFrameWidth(1024), 698);
}

TEST_F(PredictionMenuTests, TheWidthBudgetCutsTheLongestWords) {
    // Specials Aa, Off: 2 × 36 + 20 + 10 × |Off|. Each five-letter word costs 86.
    menu->setTitleMeasurer([](const ns::String& title) { return 10.0 * static_cast<double>(title.length()); });
    VLNDictionaryEntries specials = menuEntries({u"Aa", u"Off"});
    auto words = menuEntries({u"aaaaaaaaaaaa", u"bbbbb", u"ccccc", u"ddddd", u"eeeee", u"fffff"});
    // applyWidthBudget edits the list in place, so each run gets a fresh copy.
    auto cut = words;
    menu->applyWidthBudget(cut, specials, 320);  // 450: specials 122, then 86 each: the fourth short word overflows
    std::vector<ns::String> kept;
    for (const auto& e : cut) kept.push_back(*e->pWord());
    // Short words are counted first, and the word that crosses the budget is still kept: 122 + 4 ×
    // 86 = 466 passes 450 with "eeeee". "fffff" and the twelve-letter word then go, although the
    // long one came first in the list. The kept words stay in their order.
    EXPECT_EQ(kept, (std::vector<ns::String>{u"bbbbb", u"ccccc", u"ddddd", u"eeeee"}));
    cut = words;
    menu->applyWidthBudget(cut, specials, 1024);  // 698: everything fits
    // The five short words bring the sum to 122 + 5 × 86 = 552. The long one adds 156 and makes
    // 708, but it is the word that crosses 698, so it is kept too.
    EXPECT_EQ(cut.size(), words.size());
}

// One count at the limit and one above it; of 21 items the last is dropped. Each item names a
// numbered action of the text view, so an item beyond the view's slots could not be run.
TEST_F(PredictionMenuTests, AtMostTwentyItemsAreShown) {
    for (std::size_t count : {20u, 21u}) {
        std::vector<ui::MenuItemPtr> items;
        for (std::size_t i = 0; i < count; ++i)
            items.push_back(std::make_shared<VLNDictionaryPredictionMenuItem>(
                ns::stringWithFormat("w%d", static_cast<int>(i)), ns::stringWithFormat("doPredictionMenuAction_%d:", static_cast<int>(i)),
                &VLNDictionaryPredictionMenu::menuCallbackReplaceWord, ns::stringWithFormat("w%d", static_cast<int>(i))));
        place(u"word", 2);
        // Called directly, with no lookup. Twenty buttons of 37 points come to 740, more than the
        // largest budget seen here, so the width budget plays no part at this step.
        menu->showPredictionMenuWithItems(items);
        EXPECT_EQ(ui::MenuController::sharedMenuController()->menuItems().size(), 20u);
        EXPECT_EQ(ui::MenuController::sharedMenuController()->shownItems().size(), 20u) << "every slot is offered";
        menu->resetPredictionMenu();
    }
}

// The flag is used up by the one update that place() makes: the position stays InWord from the
// caret at 3. The next update sees the selection {0, 3}, which starts with the word, and moves to
// WordStart.
TEST_F(PredictionMenuTests, TheSystemsSelectSkipsOneUpdate) {
    showFor(u"bro", 3, {.completions = {u"brown"}});
    menu->setNaturalMenuChangedSelection();
    place(u"bro", 0, 3);
    EXPECT_FALSE(menu->pNaturalMenuChangedSelection);
    EXPECT_EQ(menu->pCursorPosition, VLNPredictionCursorPositionInWord) << "the update did nothing";
    menu->updateMenu(*view);
    EXPECT_EQ(menu->pCursorPosition, VLNPredictionCursorPositionWordStart);
}

// The check before the panel opens makes sure there is a menu to reset. Afterwards the items have
// to be gone as well, not just hidden.
TEST_F(PredictionMenuTests, AnOpenPanelResetsTheMenu) {
    showFor(u"bro", 3, {.completions = {u"brown"}});
    ASSERT_TRUE(menu->isCurrentPredictionMenu());
    bar->popover = true;
    menu->updateMenu(*view);
    EXPECT_FALSE(menu->isCurrentPredictionMenu());
    EXPECT_FALSE(ui::MenuController::sharedMenuController()->isMenuVisible());
    EXPECT_TRUE(ui::MenuController::sharedMenuController()->menuItems().empty());
}

// One answer carries both lists, and the caret decides which is shown: completions at 3 and 4,
// adjacents at 6, one past the end of "brown". That is why no second lookup is needed.
TEST_F(PredictionMenuTests, MovingInsideTheWordReshowsWithoutANewLookup) {
    showFor(u"brown ", 3, {.completions = {u"browns"}, .adjacents = {u"fox", u"dog"}});
    view->setSelectedRange({4, 0});
    menu->updateMenu(*view);
    EXPECT_TRUE(menu->pKeepMenuIntact);
    settle();
    EXPECT_EQ(lookedUp.size(), 1u);
    EXPECT_EQ(titles(), (std::vector<std::string>{"browns", "Aa", off()}));
    EXPECT_TRUE(ui::MenuController::sharedMenuController()->isMenuVisible());
    // One blank after the word: the same lookup gives its next words.
    view->setSelectedRange({6, 0});
    menu->updateMenu(*view);
    EXPECT_EQ(menu->pCursorPosition, VLNPredictionCursorPositionNextWord);
    settle();
    EXPECT_EQ(lookedUp.size(), 1u);
    EXPECT_EQ(titles(), (std::vector<std::string>{"dog", "fox", "Aa", off()}));
}

TEST_F(PredictionMenuTests, SwitchingOnTurnsAutocorrectionOff) {
    auto defaults = ns::UserDefaults::standardUserDefaults();
    defaults->setBool_forKey(false, VLN_Settings_PredictionMenu);
    defaults->setBool_forKey(true, VLN_Settings_AutoCorrect);
    // No place() has run in this test yet, so the menu is given its text view directly;
    // switchMenuOn then makes that view first responder.
    menu->pTextView = view;
    menu->switchMenuOn(true);
    EXPECT_TRUE(defaults->boolForKey(VLN_Settings_PredictionMenu));
    EXPECT_FALSE(defaults->boolForKey(VLN_Settings_AutoCorrect));
    EXPECT_TRUE(view->isFirstResponder());
    // Off from the menu's own button.
    showFor(u"bro", 3, {.completions = {u"brown"}});
    tap(off());
    EXPECT_FALSE(defaults->boolForKey(VLN_Settings_PredictionMenu));
    EXPECT_FALSE(ui::MenuController::sharedMenuController()->isMenuVisible());
}

// The menu was shown for "word" at {7, 4}. The text is then one unit long and no update has told
// the menu, so the tap has to check its remembered range against the present text before it
// writes.
TEST_F(PredictionMenuTests, ATapAfterTheTextShrankWritesNothing) {
    showFor(u"a long word", 11, {.completions = {u"words"}});
    view->setText(u"a");
    tap("words");
    EXPECT_EQ(view->text().UTF8String(), std::string("a"));
}

TEST_F(PredictionMenuTests, HostileWordsShowOnlyTheSpecials) {
    // Too long to look up: no lookup, no menu.
    place(ns::String(std::u16string(44, u'a')), 44);
    // The whole delay passes, so the empty list is due to the length of the word and not to a
    // lookup still waiting.
    settle();
    EXPECT_TRUE(lookedUp.empty());
    // An emoji and a combining mark at the caret do not upset the range.
    place(u"cafe\u0301 \U0001F600", 8);
    // The accent is a unit of its own and the emoji takes two, so the caret at 8 is the end of the
    // text. This step has no check of its own; it has to get through without failing.
    settle();
    place(u"", 0);
    settle();
    EXPECT_FALSE(ui::MenuController::sharedMenuController()->isMenuVisible());
}

}  // namespace
