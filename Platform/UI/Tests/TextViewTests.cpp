/*
 * Sets text, font and colour on a bare text view, with no window or keyboard, and reads the
 * results back through its attributed text. The attributes are looked up one character at a time,
 * so the tests can tell a change to the whole text from one that reaches a single run.
 */
#include "Platform/Text/Font.hpp"
#include "Platform/Testing/PlatformTest.hpp"
#include "Platform/UI/TextView.hpp"

#include <gtest/gtest.h>

namespace {

class TextViewTests : public ns::testing::PlatformTest {
protected:
    std::shared_ptr<ui::TextView> held = std::make_shared<ui::TextView>();
    // Refers to the object `held` owns, so it must stay declared after it: members are initialised
    // in order of declaration.
    ui::TextView& view = *held;
    ui::FontPtr font = ui::Font::systemFontOfSize(17);
    ui::ColorPtr red = ui::Color::colorWithRed_green_blue_alpha(1, 0, 0, 1);

    // Gives a nil id when the character lacks the attribute, which the tests check with isNil().
    ns::Id attributeAt(const ns::String& name, ns::Integer index) const {
        return view.attributedText().attribute_atIndex_effectiveRange(name, index, nullptr);
    }
};

TEST_F(TextViewTests, StartsEmptyEditableAndSelectableAndNilTextIsEmpty) {
    EXPECT_EQ(view.text(), ns::String());
    EXPECT_TRUE(view.isEditable());
    EXPECT_TRUE(view.isSelectable());
    view.setText(ns::String(u"words"));
    view.setText(std::nullopt);
    EXPECT_EQ(view.text(), ns::String());
    EXPECT_EQ(view.attributedText().length(), 0);
}

TEST_F(TextViewTests, PlainTextTakesTheViewsFontAndColour) {
    view.setFont(font);
    view.setTextColor(red);
    view.setText(ns::String(u"Hello"));
    EXPECT_EQ(view.attributedText().string(), ns::String(u"Hello"));
    EXPECT_EQ(attributeAt(ns::FontAttributeName, 4).objectAs<ui::Font>(), font);
    EXPECT_EQ(attributeAt(ns::ForegroundColorAttributeName, 0).objectAs<ui::Color>(), red);
}

TEST_F(TextViewTests, StyledTextKeepsItsRunsUntilAFontRestylesAllOfIt) {
    auto bold = ui::Font::boldSystemFontOfSize(17);
    ns::MutableAttributedString styled(ns::String(u"ab cd"));
    // Only "cd", at 3+2, gets a font; index 0 stays without one until setFont below.
    styled.addAttribute_value_range(ns::FontAttributeName, bold, {3, 2});
    view.setAttributedText(styled);
    EXPECT_EQ(view.text(), ns::String(u"ab cd"));
    EXPECT_TRUE(attributeAt(ns::FontAttributeName, 0).isNil());
    EXPECT_EQ(attributeAt(ns::FontAttributeName, 3).objectAs<ui::Font>(), bold);

    view.setFont(font);
    EXPECT_EQ(attributeAt(ns::FontAttributeName, 0).objectAs<ui::Font>(), font);
    EXPECT_EQ(attributeAt(ns::FontAttributeName, 3).objectAs<ui::Font>(), font);

    view.setTextColor(red);
    // A null colour removes the attribute instead of storing an empty value.
    view.setTextColor(nullptr);
    EXPECT_TRUE(attributeAt(ns::ForegroundColorAttributeName, 2).isNil());
}

}  // namespace
