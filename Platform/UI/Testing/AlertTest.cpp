/*
 * Alert helpers go through the driver: a tap that lands is followed by advancing the clock by
 * cAlertTransitionDuration, while a refused tap returns before any time passes.
 */
#include "Platform/UI/Testing/AlertTest.hpp"

#include "Platform/UI/AlertView.hpp"
#include "Platform/UI/ViewController.hpp"

namespace ui::testing {

void AlertTest::SetUp() {
    UITest::SetUp();
    root = std::make_shared<ViewController>();
    showRoot(root);
}

std::vector<ns::String> AlertTest::shownAlertButtons() {
    auto shown = driver().topAlert();
    return shown ? shown->buttonTitles : std::vector<ns::String>{};
}

bool AlertTest::tapAlertButtonAndSettle(ns::Integer index) {
    if (!driver().tapAlertButton(index)) return false;
    advanceBy(cAlertTransitionDuration);
    return true;
}

}  // namespace ui::testing
