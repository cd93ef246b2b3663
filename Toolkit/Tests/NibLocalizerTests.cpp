/*
 * Checks how the localizer and the VoiceOver helper replace string keys in interface elements with
 * translations. The fixture makes a test bundle the main bundle and prefers English, so the
 * expected words come from that bundle's tables. Each test fills a helper's collections by hand,
 * as a loaded NIB would, runs the helper once or twice and reads the texts back from the elements.
 * Cases with plain, empty or missing texts fix what happens when there is nothing to translate.
 */
#include "Platform/Testing/TestData.hpp"
#include "Platform/Foundation/Services/Bundle.hpp"
#include "Platform/Testing/PlatformTest.hpp"
#include "Toolkit/NYXNibLocalizer.hpp"

#include <gtest/gtest.h>

namespace {

class NibLocalizerTests : public ns::testing::PlatformTest {
protected:
    // The old path is read before it is replaced, since TearDown can only restore what was saved
    // here.
    void SetUp() override {
        PlatformTest::SetUp();
        previous = ns::Bundle::mainBundle()->bundlePath();
        ns::Bundle::setPreferredLanguages({u"en"});
        ns::Bundle::setMainBundlePath(TEST_DATA_DIR + "/LocalizerBundle");
    }
    void TearDown() override {
        ns::Bundle::setMainBundlePath(previous);
        PlatformTest::TearDown();
    }
    // Main bundle path from before the test. The main bundle is shared by the whole process, so a
    // path left changed would reach later tests.
    ns::String previous;
};

// One table to look in and the word expected from it. The same key gives "OK" in the main table
// (`table` is nullopt) and "Okay" in "Dialogs", so a lookup in the wrong table shows up as a wrong
// word.
struct TableCase {
    const char* name;
    std::optional<ns::String> table;
    const char16_t* ok;
};

TEST_F(NibLocalizerTests, EveryCollectionIsLocalisedFromTheChosenTable) {
    const TableCase cases[] = {{"main table", std::nullopt, u"OK"}, {"named table", ns::String(u"Dialogs"), u"Okay"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Localizer and elements are made anew for each table, because localizing overwrites the
        // keys: elements kept from the first round would hold "OK" and no key for the second.
        NYXNibLocalizer localizer;
        auto label = std::make_shared<ui::Label>();
        label->setText(ns::String(u"VLN_Dialog_OK"));
        auto untranslated = std::make_shared<ui::Label>();
        untranslated->setText(ns::String(u"Plain words"));
        // Never given a text, so it covers an element with nothing to look up; its text must still
        // read as empty afterwards.
        auto empty = std::make_shared<ui::Label>();
        auto textView = std::make_shared<ui::TextView>();
        textView->setText(ns::String(u"VLN_Dialog_OK"));
        auto button = ui::Button::buttonWithType(ui::ButtonType::System);
        button->setTitle_forState(ns::String(u"VLN_Dialog_OK"), ui::ControlStateNormal);
        // A disabled button shows its disabled title: that is the key to translate.
        auto disabled = ui::Button::buttonWithType(ui::ButtonType::System);
        disabled->setTitle_forState(ns::String(u"VLN_Dialog_OK"), ui::ControlStateDisabled);
        disabled->setEnabled(false);
        // One key beside one plain word: each segment is judged by its own title, and the plain
        // one must survive.
        auto segments = std::make_shared<ui::SegmentedControl>(std::vector<ns::String>{u"VLN_Dialog_OK", u"Other"});
        auto noSegments = std::make_shared<ui::SegmentedControl>();
        auto item = ui::BarButtonItem::initWithTitle_style_target_action(u"VLN_Dialog_OK", ui::BarButtonItemStyle::Plain,
                                                                        nullptr, std::nullopt);
        auto navigation = std::make_shared<ui::NavigationItem>(ns::String(u"VLN_Dialog_OK"));
        localizer.pLabels = {label, untranslated, empty};
        localizer.pTextViews = {textView};
        localizer.pButtons = {button, disabled};
        localizer.pSegmentedControls = {segments, noSegments};
        localizer.pBarButtonItems = {item};
        localizer.pNavigationItems = {navigation};

        localizer.localizeWithTable(c.table);
        localizer.localizeWithTable(c.table);  // a second pass finds no translation and keeps the texts

        const ns::String ok(c.ok);
        EXPECT_EQ(label->text(), ok);
        EXPECT_EQ(untranslated->text(), ns::String(u"Plain words"));
        EXPECT_EQ(empty->text(), ns::String());
        EXPECT_EQ(textView->text(), ok);
        EXPECT_EQ(button->titleForState(ui::ControlStateNormal), ok);
        EXPECT_EQ(button->titleForState(ui::ControlStateDisabled), ok);
        EXPECT_EQ(disabled->currentTitle(), ok);
        // Only the disabled title was set on this button, so this expects the translation under
        // the normal state too.
        EXPECT_EQ(disabled->titleForState(ui::ControlStateNormal), ok);
        EXPECT_EQ(segments->titleForSegmentAtIndex(0), ok);
        EXPECT_EQ(segments->titleForSegmentAtIndex(1), ns::String(u"Other"));
        EXPECT_EQ(noSegments->numberOfSegments(), 0);
        EXPECT_EQ(item->title(), ok);
        EXPECT_EQ(navigation->title(), ok);
        // The table passed to the call stays readable on the localizer, with nullopt still
        // standing for the main table.
        EXPECT_EQ(localizer.pStringsTable, c.table);
    }
}

// The texts of one element before and after; views and bar items follow the same rule.
struct VoiceOverCase {
    const char* name;
    std::optional<ns::String> label, hint;
    ns::String expectedLabel, expectedHint;
};

// Runs one case on a new element of the given type. Element must be default constructible and
// offer the accessibility label and hint accessors; the trace names the case when a check fails.
template <class Element>
void expectVoiceOverTexts(const VoiceOverCase& c) {
    SCOPED_TRACE(c.name);
    auto element = std::make_shared<Element>();
    element->setAccessibilityLabel(c.label);
    element->setAccessibilityHint(c.hint);
    NYXNibVoiceOverHelper helper;
    helper.pObjects = {element};
    helper.configureVoiceOverViews();
    EXPECT_EQ(element->accessibilityLabel(), c.expectedLabel);
    EXPECT_EQ(element->accessibilityHint(), c.expectedHint);
}

// No table is named here, so "VLN_Dialog_OK" must give the main table's "OK". A label without
// translation keeps its wording, while a missing label or hint is expected as an empty string, not
// as nullopt.
TEST_F(NibLocalizerTests, VoiceOverTextsOfViewsAndBarItemsUseTheMainTableAndEmptyForMissing) {
    const VoiceOverCase cases[] = {
        {"translated", ns::String(u"VLN_Dialog_OK"), ns::String(u"VLN_Hint_Save"), u"OK", u"Saves the document"},
        {"untranslated, no hint", ns::String(u"Untranslated"), std::nullopt, u"Untranslated", u""},
        {"neither", std::nullopt, std::nullopt, u"", u""},
    };
    for (const auto& c : cases) {
        expectVoiceOverTexts<ui::View>(c);
        expectVoiceOverTexts<ui::BarButtonItem>(c);
    }
}

TEST_F(NibLocalizerTests, VoiceOverSkipsObjectsWithoutAccessibilityTexts) {
    auto item = std::make_shared<ui::BarButtonItem>();
    item->setAccessibilityLabel(ns::String(u"VLN_Dialog_OK"));
    NYXNibVoiceOverHelper helper;
    // The plain object stands first, so the item is translated only if the helper carries on after
    // an object it can't use.
    helper.pObjects = {std::make_shared<ns::Object>(), item};
    helper.configureVoiceOverViews();
    EXPECT_EQ(item->accessibilityLabel(), ns::String(u"OK"));
}

}  // namespace
