#include "Platform/Foundation/Bundle.hpp"
#include "Platform/Testing/PlatformTest.hpp"
#include "Toolkit/NYXNibLocalizer.hpp"

#include <gtest/gtest.h>

namespace {

class NibLocalizerTests : public ns::testing::PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        previous = ns::Bundle::mainBundle()->bundlePath();
        ns::Bundle::setPreferredLanguages({u"en"});
        ns::Bundle::setMainBundlePath(TEST_DATA_DIR "/LocalizerBundle");
    }
    void TearDown() override {
        ns::Bundle::setMainBundlePath(previous);
        PlatformTest::TearDown();
    }
    ns::String previous;
};

struct TableCase {
    const char* name;
    std::optional<ns::String> table;
    const char16_t* ok;
};

TEST_F(NibLocalizerTests, EveryCollectionIsLocalisedFromTheChosenTable) {
    const TableCase cases[] = {{"main table", std::nullopt, u"OK"}, {"named table", ns::String(u"Dialogs"), u"Okay"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NYXNibLocalizer localizer;
        auto label = std::make_shared<ui::Label>();
        label->setText(ns::String(u"VLN_Dialog_OK"));
        auto untranslated = std::make_shared<ui::Label>();
        untranslated->setText(ns::String(u"Plain words"));
        auto empty = std::make_shared<ui::Label>();
        auto textView = std::make_shared<NYXNibTextView>();
        textView->text = u"VLN_Dialog_OK";
        auto button = ui::Button::buttonWithType(ui::ButtonType::System);
        button->setTitle_forState(ns::String(u"VLN_Dialog_OK"), ui::ControlStateNormal);
        auto segments = std::make_shared<ui::SegmentedControl>(std::vector<ns::String>{u"VLN_Dialog_OK", u"Other"});
        auto noSegments = std::make_shared<ui::SegmentedControl>();
        auto item = ui::BarButtonItem::initWithTitle_style_target_action(u"VLN_Dialog_OK", ui::BarButtonItemStyle::Plain,
                                                                        nullptr, std::nullopt);
        auto navigation = std::make_shared<NYXNibNavigationItem>();
        navigation->title = u"VLN_Dialog_OK";
        localizer.pLabels = {label, untranslated, empty};
        localizer.pTextViews = {textView};
        localizer.pButtons = {button};
        localizer.pSegmentedControls = {segments, noSegments};
        localizer.pBarButtonItems = {item};
        localizer.pNavigationItems = {navigation};

        localizer.localizeWithTable(c.table);
        localizer.localizeWithTable(c.table);  // a second pass finds no translation and keeps the texts

        const ns::String ok(c.ok);
        EXPECT_EQ(label->text(), ok);
        EXPECT_EQ(untranslated->text(), ns::String(u"Plain words"));
        EXPECT_EQ(empty->text(), ns::String());
        EXPECT_EQ(textView->text, ok);
        EXPECT_EQ(button->titleForState(ui::ControlStateNormal), ok);
        EXPECT_EQ(button->titleForState(ui::ControlStateDisabled), ok);
        EXPECT_EQ(segments->titleForSegmentAtIndex(0), ok);
        EXPECT_EQ(segments->titleForSegmentAtIndex(1), ns::String(u"Other"));
        EXPECT_EQ(noSegments->numberOfSegments(), 0);
        EXPECT_EQ(item->title(), ok);
        EXPECT_EQ(navigation->title, ok);
        EXPECT_EQ(localizer.pStringsTable, c.table);
    }
}

TEST_F(NibLocalizerTests, VoiceOverTextsUseTheMainTableAndEmptyForMissing) {
    auto view = ui::View::viewWithFrame({});
    view->setAccessibilityLabel(ns::String(u"VLN_Dialog_OK"));
    view->setAccessibilityHint(ns::String(u"VLN_Hint_Save"));
    auto bare = ui::View::viewWithFrame({});
    bare->setAccessibilityLabel(ns::String(u"Untranslated"));
    NYXNibVoiceOverHelper helper;
    helper.pObjects = {view, bare};
    helper.configureVoiceOverViews();
    EXPECT_EQ(view->accessibilityLabel(), ns::String(u"OK"));
    EXPECT_EQ(view->accessibilityHint(), ns::String(u"Saves the document"));
    EXPECT_EQ(bare->accessibilityLabel(), ns::String(u"Untranslated"));
    EXPECT_EQ(bare->accessibilityHint(), ns::String());
}

}  // namespace
