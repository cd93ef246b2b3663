/*
 * Checks paragraph styles as values: the built-in default, copies that stop following their
 * source, tab stops kept in order of location, and a default that callers can replace. The tests
 * that ask for defaultParagraphStyle() depend on a provider shared by the whole process, so the
 * fixture clears it after each test to keep one test's default out of the next.
 */
#include "Platform/Foundation/Values/Id.hpp"
#include "Platform/Text/ParagraphStyle.hpp"

#include <gtest/gtest.h>

namespace {

using ui::MutableParagraphStyle;
using ui::ParagraphStyle;

class ParagraphStyleTest : public testing::Test {
protected:
    // Also runs when a test fails part-way. The provider installed below captures a local by
    // reference, so if it outlived its test, later requests would read a variable that is gone.
    void TearDown() override { ParagraphStyle::setDefaultParagraphStyleProvider(nullptr); }
};

TEST_F(ParagraphStyleTest, PlatformDefaultHasTwelveTabsEvery28Points) {
    auto style = ParagraphStyle::defaultParagraphStyle();
    ASSERT_EQ(style->tabStops().size(), 12u);
    EXPECT_EQ(style->tabStops().front()->location(), 28);
    EXPECT_EQ(style->tabStops().back()->location(), 336);
    EXPECT_EQ(style->tabStops().back()->alignment(), ui::TextAlignmentLeft);
    EXPECT_EQ(style->alignment(), ui::TextAlignmentNatural);
    EXPECT_EQ(style->lineBreakMode(), ui::LineBreakByWordWrapping);
    EXPECT_EQ(style->defaultTabInterval(), 0);
    EXPECT_EQ(style->headIndent(), 0);
}

TEST_F(ParagraphStyleTest, MutableCopyIsIndependentAndEqualByValue) {
    auto original = ParagraphStyle::defaultParagraphStyle();
    auto copy = original->mutableCopy();
    EXPECT_TRUE(copy->isEqual(*original));
    EXPECT_TRUE(ns::Id(copy) == ns::Id(original));

    copy->setFirstLineHeadIndent(3);
    copy->setHeadIndent(38);
    EXPECT_EQ(original->headIndent(), 0);
    EXPECT_FALSE(copy->isEqual(*original));

    auto snapshot = copy->copy();
    // The snapshot was taken before this call, so it keeps a spacing of 0 but has the indent of 38
    // set earlier.
    copy->setParagraphSpacing(4);
    EXPECT_EQ(snapshot->paragraphSpacing(), 0);
    EXPECT_EQ(snapshot->headIndent(), 38);

    auto other = original->mutableCopy();
    other->setFirstLineHeadIndent(3);
    other->setHeadIndent(38);
    other->setParagraphSpacing(4);
    EXPECT_TRUE(other->isEqual(*copy));
    // All other values match at this point; copy still has the default tabs and other now has
    // none, so the tab stops alone decide.
    other->setTabStops({});
    EXPECT_FALSE(other->isEqual(*copy));
}

TEST_F(ParagraphStyleTest, TabStopsStaySortedAndCompareByValue) {
    MutableParagraphStyle style;
    style.setTabStops({});
    // Added as 76, 38, 114 and expected as 38, 76, 114: insertion orders by location, not by call.
    style.addTabStop(ui::TextTab::tabWithAlignment_location_options(ui::TextAlignmentLeft, 76));
    style.addTabStop(ui::TextTab::tabWithAlignment_location_options(ui::TextAlignmentRight, 38));
    style.addTabStop(ui::TextTab::tabWithAlignment_location_options(ui::TextAlignmentCenter, 114));
    ASSERT_EQ(style.tabStops().size(), 3u);
    EXPECT_EQ(style.tabStops()[0]->description(), ns::String("38R"));
    EXPECT_EQ(style.tabStops()[2]->description(), ns::String("114C"));

    // A fresh object with the same alignment and location is enough to remove the stored tab;
    // identity plays no part.
    style.removeTabStop(ui::TextTab(ui::TextAlignmentLeft, 76));
    EXPECT_EQ(style.tabStops().size(), 2u);
    EXPECT_FALSE(ui::TextTab(ui::TextAlignmentLeft, 76).isEqual(ui::TextTab(ui::TextAlignmentRight, 76)));
}

TEST_F(ParagraphStyleTest, ProviderReplacesTheDefaultOnEveryRequest) {
    double spacing = 5;
    ParagraphStyle::setDefaultParagraphStyleProvider([&spacing] {
        auto style = std::make_shared<MutableParagraphStyle>();
        style->setParagraphSpacing(spacing);
        style->setDefaultTabInterval(38);
        return style;
    });
    EXPECT_EQ(ParagraphStyle::defaultParagraphStyle()->paragraphSpacing(), 5);
    spacing = 7;  // built afresh: follows the change
    EXPECT_EQ(MutableParagraphStyle::defaultParagraphStyle()->paragraphSpacing(), 7);
    EXPECT_EQ(ParagraphStyle::defaultParagraphStyle()->mutableCopy()->defaultTabInterval(), 38);
    // Bypasses the provider, so the spacing is the built-in 0 and not 7.
    EXPECT_EQ(ParagraphStyle::platformDefaultParagraphStyle()->paragraphSpacing(), 0);

    ParagraphStyle::setDefaultParagraphStyleProvider(nullptr);
    EXPECT_TRUE(ParagraphStyle::defaultParagraphStyle()->isEqual(*ParagraphStyle::platformDefaultParagraphStyle()));
}

}  // namespace
