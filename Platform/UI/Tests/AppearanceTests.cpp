// Appearance proxies: views take the values set on them as they enter a
// window; a value set to nil resets the view, an unset one leaves it alone.
#include "Platform/UI/Appearance.hpp"
#include "Platform/UI/Testing/UITest.hpp"
#include "Platform/UI/TextView.hpp"
#include "Platform/UI/ValueControls.hpp"
#include "Platform/UI/Window.hpp"

#include <gtest/gtest.h>

namespace {

class AppearanceTests : public ui::testing::UITest {};

TEST_F(AppearanceTests, ViewsTakeTheSetValuesWhenTheyEnterAWindow) {
    auto& appearance = ui::Appearance::shared();
    auto red = ui::Color::redColor();
    // Assigning a null ColorPtr still counts as setting the value, so the green tint given below
    // is reset on entry; the background colour is not assigned on the proxy and stays green.
    appearance.textView.tintColor = ui::ColorPtr();
    appearance.switchControl.onTintColor = red;
    appearance.toolbar.barStyle = ui::BarStyle::Black;

    auto text = std::make_shared<ui::TextView>();
    auto green = ui::Color::greenColor();
    text->setTintColor(green);
    text->setBackgroundColor(green);
    auto toggle = std::make_shared<ui::Switch>();
    auto toolbar = std::make_shared<ui::Toolbar>();
    auto holder = std::make_shared<ui::View>();
    holder->addSubview(toggle);
    holder->addSubview(toolbar);
    holder->addSubview(text);
    EXPECT_EQ(toggle->onTintColor(), nullptr) << "not in a window yet";

    // Adding the holder brings its three subviews into the window with it, and that is when the
    // values are applied. Joining the holder did nothing because it was itself outside a window.
    window().addSubview(holder);
    EXPECT_EQ(text->tintColor(), window().tintColor()) << "set to nil: the platform's default again";
    EXPECT_EQ(text->backgroundColor(), green) << "unset: left alone";
    EXPECT_EQ(toggle->onTintColor(), red);
    EXPECT_EQ(toolbar->barStyle(), ui::BarStyle::Black);

    appearance.switchControl.onTintColor = ui::Color::blueColor();
    EXPECT_EQ(toggle->onTintColor(), red) << "existing views keep their values";
    // A changed proxy does not reach a switch already in the window, so the holder is taken out
    // and added again, which turns the switch from red to blue.
    holder->removeFromSuperview();
    window().addSubview(holder);
    EXPECT_EQ(toggle->onTintColor(), appearance.switchControl.onTintColor.value()) << "until they enter a window again";
}

}  // namespace
