// The character panels: accented letters by language and idiom with the
// word's variants, bracket pairs by language and region with the wrapping,
// the special characters' rows and insertions, and rows that end when no
// cell fits.
#include "Accessory/Panels/VLNAccessoryBracketViewController.hpp"
#include "Accessory/Panels/VLNAccessoryEUCViewController.hpp"
#include "Accessory/Panels/VLNAccessorySpecialCharsViewController.hpp"
#include "Accessory/Tests/AccessoryTestSupport.hpp"

#include "Platform/Foundation/Services/UserDefaults.hpp"
#include "Platform/Foundation/StyledText/AttributedString.hpp"
#include "Platform/Foundation/Text/Locale.hpp"
#include "Platform/Text/Font.hpp"
#include "Platform/UI/Control.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace {

using Strings = std::vector<ns::String>;
using EUC = VLNAccessoryEUCViewController;
using Brackets = VLNAccessoryBracketViewController;
using Special = VLNAccessorySpecialCharsViewController;

// Separates with one blank and puts it in only once something has been collected, so an empty list
// gives "" and there is no blank at either end to allow for in the expected strings.
std::string joined(const Strings& list) {
    std::string out;
    for (const auto& item : list) out += std::string(out.empty() ? "" : " ") + item.UTF8String();
    return out;
}

// hasActiveLanguage over a list of activated ids.
std::function<bool(const ns::String&)> activeIds(std::initializer_list<const char16_t*> ids) {
    // Each id is followed by a plus sign, so {de_DE, sv_SE} becomes "de_DE+sv_SE+". The returned
    // function is a substring search in that text: "de" or "sv_SE" is found, "fr" is not. With no
    // ids the text is empty and no language counts as active. The text is captured by value
    // because the function outlives this call.
    std::string all;
    for (auto id : ids) all += ns::String(id).UTF8String() + std::string("+");
    const ns::String list(all);
    return [list](const ns::String& fragment) { return list.containsString(fragment); };
}

class CharacterPanelTests : public AccessoryTest {
protected:
    void SetUp() override {
        AccessoryTest::SetUp();
        useScreen(ui::UserInterfaceIdiom::Phone, 375, 667);
        bind();
        showKeyboard();
    }
    void TearDown() override {
        // The locale override is static and would otherwise outlast the test that set it, giving
        // later tests its region. It goes before the base class takes its own state down.
        ns::Locale::setCurrentLocaleIdentifier(std::nullopt);
        AccessoryTest::TearDown();
    }
    void activate(std::initializer_list<const char16_t*> keys) {
        // Writes to the shared standard defaults, not to a panel. The tests call it before they
        // create the panel and build its rows.
        for (auto key : keys) ns::UserDefaults::standardUserDefaults()->setBool_forKey(true, key);
    }
    template <class Panel>
    std::shared_ptr<Panel> bound(const char16_t* text, ns::Range selection) {
        // The selection counts in the new text, so the text has to be set first. The panel then
        // gets its bar and text view before view() loads it, and updateROI() comes last, when
        // text, selection and both links are in place. The rows are not built here; tests that
        // need them call the build method with a width of their own.
        view->setText(ns::String(text));
        view->setSelectedRange(selection);
        auto panel = std::make_shared<Panel>();
        panel->setPAccessoryViewController(bar);
        panel->setPTextView(view);
        panel->view();
        panel->updateROI();
        return panel;
    }
    // Taps the panel's entry with that title.
    template <class Panel>
    void tapEntry(Panel& panel, const ns::String& title) {
        // Stops at the first match, so of several entries with one title, such as the two spacers
        // of a bracket row, a single one is tapped. Returning at once also matters because a tap
        // may change the table behind the entries, as the shift key does. The assertions here end
        // this helper, not the calling test; that one goes on with its own expectations.
        for (const auto& item : panel.entryItems())
            if (item->title() == title) {
                ASSERT_TRUE(driver().tapBarButtonItem(item));
                return;
            }
        FAIL() << "no entry " << title.UTF8String();
    }
    std::string text() const { return view->text().UTF8String(); }
};

// ---- accented letters ------------------------------------------------------------------------

TEST_F(CharacterPanelTests, LettersFollowTheLanguagesShiftAndIdiom) {
    struct Case {
        const char* name;
        std::function<bool(const ns::String&)> active;
        bool shift, phone;
        const char* entries;
    };
    const Case cases[] = {
        {"German phone", activeIds({u"de_DE"}), false, true, "\u2191 \u00E4 \u00F6 \u00FC \u00DF"},
        {"German tablet", activeIds({u"de_DE"}), false, false, "\u00E4 \u00F6 \u00FC \u00DF \u2191"},
        {"German capitals", activeIds({u"de_DE"}), true, true, "\u2193 \u00C4 \u00D6 \u00DC"},
        {"German and Swedish share ä and ö", activeIds({u"de_DE", u"sv_SE"}), false, false,
         "\u00E4 \u00E5 \u00F6 \u00FC \u00DF \u2191"},
        {"no table: no shift key", activeIds({u"ru_RU"}), false, true, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(joined(EUC::entriesFor({}, EUC::lettersFor(c.active, false, c.shift), c.shift, c.phone)), c.entries) << c.name;
}

TEST_F(CharacterPanelTests, EnglishOnlyMergesEveryTableOnceInDecompositionOrder) {
    // No language is active here, so all the letters come from the second argument being true.
    const Strings letters = EUC::lettersFor(activeIds({}), true, false);
    std::set<ns::String> expected;
    // Walks each table by single UTF-16 units, which relies on every letter in it being one unit
    // long. The set drops letters that several tables share. Comparing both the size and the
    // content then shows that no letter is missing and none is repeated.
    for (const auto& table : EUC::letterTables())
        for (ns::Integer i = 0; i < ns::String(table.lower).length(); ++i) expected.insert(ns::String(table.lower).substringWithRange({i, 1}));
    EXPECT_EQ(letters.size(), expected.size());
    EXPECT_EQ(std::set<ns::String>(letters.begin(), letters.end()), expected);
    // Neighbours must not descend, which is enough to prove the whole list sorted.
    for (size_t i = 1; i < letters.size(); ++i) EXPECT_NE(letters[i - 1].compare(letters[i]), ns::OrderedDescending);
    // An accented letter follows its base letter: a before ä, ä before b-words.
    EXPECT_LT(std::find(letters.begin(), letters.end(), ns::String(u"\u00E1")), std::find(letters.begin(), letters.end(), ns::String(u"\u010D")));
}

TEST_F(CharacterPanelTests, TheGermanPanelInsertsAtTheCaretOrReplacesTheSelection) {
    activate({u"VLN_Settings_Lang_DE"});
    auto panel = bound<EUC>(u"One two", {3, 0});
    // An empty variant source keeps word variants out of the row, so it holds just the shift key
    // and the letters.
    panel->pVariantSource = [](const ns::String&) { return Strings{}; };
    panel->buildCharTableWithWidth(375);
    EXPECT_EQ(joined(panel->pCharTable), "\u2191 \u00E4 \u00F6 \u00FC \u00DF");
    tapEntry(*panel, u"\u00E4");
    EXPECT_EQ(text(), "One\u00E4 two");
    EXPECT_EQ(view->selectedRange(), (ns::Range{4, 0}));
    view->setSelectedRange({5, 3});
    tapEntry(*panel, u"\u00DF");
    EXPECT_EQ(text(), "One\u00E4 \u00DF");
    // The shift key switches to capitals and inserts nothing.
    tapEntry(*panel, u"\u2191");
    EXPECT_TRUE(panel->pShiftMode);
    EXPECT_EQ(joined(panel->pCharTable), "\u2193 \u00C4 \u00D6 \u00DC");
    EXPECT_EQ(text(), "One\u00E4 \u00DF");
}

TEST_F(CharacterPanelTests, ALongVariantIsShownShortAndReplacesTheWordWhole) {
    activate({u"VLN_Settings_Lang_DE"});
    auto panel = bound<EUC>(u"Dampfschiffahrt ja", {3, 0});
    const ns::String variant(u"Dampfschifffahrt");
    // Answers for the complete word alone. The caret stands at 3 with nothing selected, so a panel
    // that asked for "Dam" or for the rest behind the caret would get no variant and the row would
    // start differently.
    panel->pVariantSource = [variant](const ns::String& word) { return word == u"Dampfschiffahrt" ? Strings{variant} : Strings{}; };
    panel->buildCharTableWithWidth(375);
    ASSERT_FALSE(panel->pCharTable.empty());
    EXPECT_EQ(panel->pCharTable[0], variant);
    const auto items = panel->entryItems();
    // The title is cut to 11 characters and an ellipsis, while the table entry keeps all 16. The
    // tap below must put in the long form, so the title cannot serve as the text to insert.
    EXPECT_EQ(items[0]->title(), ns::String(u"Dampfschiff\u2026"));
    EXPECT_EQ(items[0]->tag(), 0);
    EXPECT_EQ(items[1]->tag(), -1);
    ASSERT_TRUE(driver().tapBarButtonItem(items[0]));
    EXPECT_EQ(text(), "Dampfschifffahrt ja");
    // Four buttons fit a phone row of 375 points.
    EXPECT_EQ(panel->pButtonsPerRow, 4);
}

// ---- brackets --------------------------------------------------------------------------------

TEST_F(CharacterPanelTests, PairsAreOrderedByLanguageAndRegion) {
    struct Case {
        const char* name;
        std::function<bool(const ns::String&)> active;
        const char16_t* locale;
        const char* pairs;
    };
    const Case cases[] = {
        {"en_US", activeIds({u"en_US"}), u"en_US",
         "\"...\" '...' \u201D...\u201D (...) [...] {...} \u2013 . \u2013 <...> \u2605 . \u2605"},
        {"de_DE", activeIds({u"de_DE"}), u"de_DE",
         "\"...\" '...' \u201E...\u201C \u00BB...\u00AB (...) [...] {...} \u2013 . \u2013 <...> \u2605 . \u2605"},
        {"de_DE in Switzerland", activeIds({u"de_DE"}), u"de_CH",
         "\"...\" '...' \u201E...\u201C \u00AB...\u00BB (...) [...] {...} \u2013 . \u2013 <...> \u2605 . \u2605"},
        {"es_ES", activeIds({u"es_ES"}), u"es_ES",
         "\"...\" '...' \u201C...\u201D \u00AB...\u00BB \u2018...\u2019 (...) [...] {...} \u00BF...? \u00A1...! \u2013 . \u2013 "
         "<...> \u2605 . \u2605"},
        {"fr_FR", activeIds({u"fr_FR"}), u"fr_FR",
         "\"...\" '...' \u00AB . \u00BB (...) [...] {...} \u2013 . \u2013 <...> \u2605 . \u2605"},
    };
    // The region is passed in as an argument, so the locale override stays untouched.
    for (const auto& c : cases) EXPECT_EQ(joined(Brackets::pairTexts(c.active, c.locale)), c.pairs) << c.name;
}

TEST_F(CharacterPanelTests, PairsSplitIntoOpeningAndClosing) {
    // Three dots split a pair without blanks, while a single dot between blanks leaves one blank
    // on the inner side of each half. When nothing follows the dots, as with the quotation dash,
    // the opening is used again as the closing, with its blank behind it.
    const std::vector<std::tuple<const char16_t*, const char16_t*, const char16_t*>> cases = {
        {u"(...)", u"(", u")"},
        {u"\u00AB . \u00BB", u"\u00AB ", u" \u00BB"},
        {u"\u2013 . \u2013", u"\u2013 ", u" \u2013"},
        {u"\u2015 ...", u"\u2015 ", u"\u2015 "},
    };
    for (const auto& [pair, opening, closing] : cases) {
        const auto parts = Brackets::partsOfPair(pair);
        EXPECT_EQ(parts.first, ns::String(opening)) << ns::String(pair).UTF8String();
        EXPECT_EQ(parts.second, ns::String(closing)) << ns::String(pair).UTF8String();
    }
}

TEST_F(CharacterPanelTests, TheSentenceAtTheCaretIsWrappedWithTheCaretBehind) {
    auto panel = bound<Brackets>(u"One two three. Four five six.", {5, 0});
    panel->wrapWithPair(u"\u201E...\u201C");
    EXPECT_EQ(text(), "\u201EOne two three.\u201C Four five six.");
    // The sentence has 14 characters. With one mark in front and one behind, the caret lands at 1
    // + 14 + 1 = 16, before the blank that separates the next sentence.
    EXPECT_EQ(view->selectedRange(), (ns::Range{16, 0}));
    // The opening takes the attributes of the text it opens.
    EXPECT_TRUE(view->attributedText().attributesAtIndex_effectiveRange(0, nullptr).isEqualToDictionary(
        view->attributedText().attributesAtIndex_effectiveRange(1, nullptr)));
}

TEST_F(CharacterPanelTests, WrappingSelectionsAndEmptyTexts) {
    struct Case {
        const char* name;
        const char16_t* text;
        ns::Range selection;
        const char16_t* pair;
        const char* result;
        ns::Integer caret;
    };
    // In the first two cases the caret ends behind the closing: start 4, opening 2, word 3,
    // closing 2, together 11. The dash's closing carries its blank at the end, which is why two
    // blanks precede "three". In an empty text there is nothing to wrap, so the caret stays
    // between the marks at 1, ready for typing.
    const Case cases[] = {
        {"guillemets with blanks", u"One two three.", {4, 3}, u"\u00AB . \u00BB", "One \u00AB two \u00BB three.", 11},
        {"quotation dash", u"One two three.", {4, 3}, u"\u2015 ...", "One \u2015 two\u2015  three.", 11},
        {"empty text", u"", {0, 0}, u"\u201E...\u201C", "\u201E\u201C", 1},
    };
    for (const auto& c : cases) {
        auto panel = bound<Brackets>(c.text, c.selection);
        panel->wrapWithPair(c.pair);
        EXPECT_EQ(text(), c.result) << c.name;
        EXPECT_EQ(view->selectedRange().location, c.caret) << c.name;
    }
}

TEST_F(CharacterPanelTests, BracketRowsFillWithSpacersAndEndWithoutACell) {
    activate({u"VLN_Settings_Lang_DE"});
    ns::Locale::setCurrentLocaleIdentifier(ns::String(u"de_DE"));
    auto panel = bound<Brackets>(u"One", {0, 0});
    // German has ten pairs. At four cells per row they need three rows, so two spacers fill places
    // 10 and 11 and the height is 3 * 44 = 132.
    panel->buildBracketTable(375);
    EXPECT_EQ(panel->pCellsPerRow, 4);
    ASSERT_EQ(panel->pEntries.size(), 12u);
    EXPECT_EQ(panel->pEntries[10], Brackets::spacer());
    EXPECT_EQ(panel->pEntries[11], Brackets::spacer());
    EXPECT_EQ(panel->pEntries[9], ns::String(u"\u2605 . \u2605"));
    EXPECT_EQ(panel->pContentHeight, 3 * 44);
    EXPECT_EQ(panel->pContentView->subviews().size(), 3u);
    // A spacer does nothing.
    tapEntry(*panel, Brackets::spacer());
    EXPECT_EQ(text(), "One");
    // Below one cell: one pair per row, no spacers, and the building ends.
    auto narrow = bound<Brackets>(u"One", {0, 0});
    // 60 points hold no whole cell, so pCellsPerRow is 0. A loop that moved on by that number
    // would never finish; the rows fall back to one pair each, ten rows for ten pairs.
    narrow->buildBracketTable(60);
    EXPECT_EQ(narrow->pCellsPerRow, 0);
    EXPECT_EQ(narrow->pEntries.size(), 10u);
    EXPECT_EQ(narrow->pContentView->subviews().size(), 10u);
}

// ---- special characters ----------------------------------------------------------------------

TEST_F(CharacterPanelTests, SpecialCharacterRowsByWidth) {
    struct Case {
        const char* name;
        ui::UserInterfaceIdiom idiom;
        double width;
        ns::Integer perRow, entries, rows;
        double height;
    };
    // There are 45 characters. Four per row need 12 rows and 48 places, three of them fillers;
    // seven per row need 7 rows and 49 places, four of them fillers. Without room for a cell each
    // character gets its own row and there are no fillers.
    const Case cases[] = {
        {"phone 320", ui::UserInterfaceIdiom::Phone, 320, 4, 48, 12, 528},
        {"tablet 768", ui::UserInterfaceIdiom::Pad, 768, 7, 49, 7, 318},
        {"below one cell", ui::UserInterfaceIdiom::Phone, 60, 0, 45, 45, 45 * 44},
    };
    for (const auto& c : cases) {
        // The screen size is the same in all cases and just the idiom changes; the number per row
        // has to follow the width handed to the build method. No text view is bound, as building
        // rows needs none.
        useScreen(c.idiom, 1024, 768);
        auto panel = std::make_shared<Special>();
        panel->buildCharTableWithWidth(c.width);
        EXPECT_EQ(panel->pItemsPerRow, c.perRow) << c.name;
        EXPECT_EQ(static_cast<ns::Integer>(panel->pEntries.size()), c.entries) << c.name;
        EXPECT_EQ(static_cast<ns::Integer>(panel->pContentView->subviews().size()), c.rows) << c.name;
        EXPECT_EQ(panel->pContentHeight, c.height) << c.name;
    }
}

TEST_F(CharacterPanelTests, SpecialCharactersInsertWholeClustersAndNoBreakCharacters) {
    const Strings entries = Special::entries();
    ASSERT_EQ(entries.size(), 45u);
    // This entry is two UTF-16 units, the heart and its variation selector. Both must go in
    // together, which the caret position at the end of the test confirms.
    EXPECT_EQ(entries[8], ns::String(u"\u2764\uFE0E"));
    auto panel = bound<Special>(u"One two three", {4, 3});
    panel->buildCharTableWithWidth(375);
    const auto items = panel->entryItems();
    ASSERT_GE(items.size(), 45u);
    // The no-break space's button replaces the selected word by one U+00A0.
    auto space = std::dynamic_pointer_cast<ui::Control>(items[44]->customView());
    ASSERT_TRUE(space);
    // These two entries carry a control as their custom view, so the touch is sent to that control
    // and not through the driver's bar button tap.
    space->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    EXPECT_EQ(text(), "One \u00A0 three");
    auto hyphen = std::dynamic_pointer_cast<ui::Control>(items[43]->customView());
    hyphen->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    EXPECT_EQ(text(), "One \u00A0\u2011 three");
    ASSERT_TRUE(driver().tapBarButtonItem(items[8]));
    EXPECT_EQ(text(), "One \u00A0\u2011\u2764\uFE0E three");
    // "One " takes 4 units, the no-break space and the hyphen one each, the heart two: 4 + 1 + 1 +
    // 2 = 8.
    EXPECT_EQ(view->selectedRange(), (ns::Range{8, 0}));
    // The fillers are inert.
    const ns::Integer filler = static_cast<ns::Integer>(items.size()) - 1;
    // An empty title marks a filler. If the characters happened to fill the last row exactly, the
    // last item would be a real entry and this part is skipped. The tap's result is ignored, since
    // what counts is that the text stays the same.
    if (items[static_cast<size_t>(filler)]->title() == ns::String()) {
        driver().tapBarButtonItem(items[static_cast<size_t>(filler)]);
        EXPECT_EQ(text(), "One \u00A0\u2011\u2764\uFE0E three");
    }
}

}  // namespace
