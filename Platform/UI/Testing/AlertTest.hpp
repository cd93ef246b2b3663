// The fixture of alert tests: a UI test with a plain root controller shown,
// and helpers that read and tap the topmost alert as a user would.
//
// Example:
//   class ConfirmTests : public ui::testing::AlertTest {};
//   TEST_F(ConfirmTests, OffersCancelFirst) {
//       … EXPECT_EQ(shownAlertButtons(), (std::vector<ns::String>{u"Cancel", u"OK"}));
//       ASSERT_TRUE(tapAlertButtonAndSettle(1));
//   }
#pragma once

#include "Platform/UI/Testing/UITest.hpp"

#include <memory>
#include <vector>

namespace ui::testing {

class AlertTest : public UITest {
protected:
    void SetUp() override;

    // The topmost alert's button titles in index order; none when no alert is up.
    std::vector<ns::String> shownAlertButtons();
    // Taps a button of the topmost alert and lets its dismissal run to the
    // end; NO when there was no such button to tap.
    bool tapAlertButtonAndSettle(ns::Integer index);

    std::shared_ptr<ViewController> root;
};

}  // namespace ui::testing
