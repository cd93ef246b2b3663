/*
 * Checks that visual format strings turn into the right layout constraints, that bad strings
 * raise, and that a view keeps and activates the constraints it is given. The fixture builds an
 * alert with two subviews and a map from names to views, which the format strings refer to.
 * Constraints are compared as text: a helper parses a format and rewrites each description with
 * the names used in the map.
 */
#include "Platform/Foundation/Values/Exception.hpp"
#include "Platform/UI/LayoutConstraint.hpp"
#include "Platform/UI/Testing/UITest.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class LayoutConstraintTest : public ui::testing::UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        alert = std::make_shared<ui::View>(ui::MakeRect(0, 0, 270, 150));
        indicator = std::make_shared<ui::View>();
        other = std::make_shared<ui::View>();
        // A "|" in a format means the superview, so the named views need one before a format with
        // "|" is parsed.
        alert->addSubview(indicator);
        alert->addSubview(other);
        views = {{u"alert", alert}, {u"indicator", indicator}, {u"other", other}};
    }
    // Each constraint as its description, with view names in place of class names.
    std::vector<std::string> read(const char* format, const ns::Dictionary& metrics = {}) {
        std::vector<std::string> lines;
        for (auto& c : ui::LayoutConstraint::constraintsWithVisualFormat_options_metrics_views(format, 0, metrics, views)) {
            std::string text = c->description().UTF8String();
            // Views are told apart by identity; one that is neither alert nor indicator reads as
            // "other".
            auto name = [&](const ui::ViewPtr& v) { return v == alert ? "alert" : v == indicator ? "indicator" : "other"; };
            std::string first = name(c->firstItem());
            // The first name has to be replaced before the search below, which would otherwise
            // find the first item's class name instead of the second's.
            text.replace(0, text.find('.'), first);
            if (auto second = c->secondItem()) {
                size_t at = text.find("UIView.");
                // Replaces the six letters of "UIView" and leaves the dot, so "UIView.leading"
                // becomes "alert.leading". A constraint against a plain number, such as a width of
                // 40, has no second item and skips this.
                if (at != std::string::npos) text.replace(at, 6, name(second));
            }
            if (c->priority() != ui::LayoutConstraint::RequiredPriority) text += " @" + std::to_string(int(c->priority()));
            lines.push_back(text);
        }
        return lines;
    }
    std::shared_ptr<ui::View> alert, indicator, other;
    std::map<ns::String, ui::ViewPtr> views;
};

TEST_F(LayoutConstraintTest, VisualFormatsBecomeTheirConstraints) {
    struct Case {
        const char* format;
        std::vector<std::string> expected;
    };
    // A bare "-" means 20 points to the superview but 8 between neighbours. At the trailing and
    // bottom edges the superview comes first, which keeps the constant positive. A size in
    // brackets is listed before the gap that leads to its view, and a format without "H:" or "V:"
    // runs horizontally.
    const Case cases[] = {
        {"H:|[indicator]|", {"indicator.leading == alert.leading * 1 + 0", "alert.trailing == indicator.trailing * 1 + 0"}},
        {"V:[indicator]-(56)-|", {"alert.bottom == indicator.bottom * 1 + 56"}},
        {"V:[indicator]-(bottom)-|", {"alert.bottom == indicator.bottom * 1 + 20"}},
        {"H:|-[indicator]-[other(==40)]", {"indicator.leading == alert.leading * 1 + 20", "other.width == 40",
                                           "other.leading == indicator.trailing * 1 + 8"}},
        {"H:[indicator(>=10,<=other@750)]", {"indicator.width >= 10", "indicator.width <= other.width * 1 + 0 @750"}},
        {"[indicator][other]", {"other.leading == indicator.trailing * 1 + 0"}},
    };
    ns::Dictionary metrics{{"bottom", 20}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(read(c.format, metrics), c.expected);
    }
}

TEST_F(LayoutConstraintTest, UnreadableFormatsRaiseAsThePlatformDoes) {
    // In order: a bracket left open, a name missing from the map, a metric that was not passed, a
    // gap leading to no view, and a "|" in the middle.
    const char* broken[] = {"H:|[indicator", "H:[missing]", "V:[indicator]-(nowhere)-|", "H:|-10-", "H:[indicator]|[other]"};
    for (const char* format : broken) {
        SCOPED_TRACE(format);
        EXPECT_THROW(read(format), ns::Exception);
    }
    auto loose = std::make_shared<ui::View>();
    // The name is in the map, so the lookup succeeds and the lack of a superview is what raises.
    views[u"loose"] = loose;
    EXPECT_THROW(read("H:|[loose]"), ns::Exception) << "\"|\" needs a superview";
}

TEST_F(LayoutConstraintTest, ViewsKeepTheConstraintsAddedToThem) {
    auto list = ui::LayoutConstraint::constraintsWithVisualFormat_options_metrics_views(u"H:|[indicator]|", 0, {}, views);
    // Otherwise the autoresizing mask would also fix the indicator's position, beside the
    // constraints added here.
    indicator->setTranslatesAutoresizingMaskIntoConstraints(false);
    alert->addConstraints(list);
    EXPECT_EQ(alert->constraints().size(), 2u);
    EXPECT_TRUE(list[0]->isActive());
    // The list still owns the constraint, so its state can be read after the view has let go of
    // it.
    alert->removeConstraint(list[0].get());
    EXPECT_EQ(alert->constraints().size(), 1u);
    EXPECT_FALSE(list[0]->isActive());
}

}  // namespace
