/*
 * Checks the free functions that find, insert, remove, resize and log the items of a toolbar. Each
 * test fills the fixture's toolbar, calls the functions and compares either the titles in order or
 * the items themselves. The results depend on the state left by the calls before, so the steps
 * within a test can't be reordered. Where it matters, the toolbar's update count shows whether a
 * call set the item list once or left it alone.
 */
#include "Platform/Testing/PlatformTest.hpp"
#include "Toolkit/UIToolbar+NYXAdditions.hpp"

#include <gtest/gtest.h>

namespace {

using namespace UIToolbar_NYXAdditions;

// Makes a plain button without target or action. The tag defaults to 0, so buttons made without
// one all share that tag.
ui::BarButtonItemPtr button(const char* title, ns::Integer tag = 0) {
    auto item = ui::BarButtonItem::initWithTitle_style_target_action(title, ui::BarButtonItemStyle::Plain, nullptr,
                                                                    std::nullopt);
    item->setTag(tag);
    return item;
}

class ToolbarAdditionsTests : public ns::testing::PlatformTest {
protected:
    // The test framework builds a new fixture for each test, so every test starts with an empty
    // bar.
    std::shared_ptr<ui::Toolbar> toolbar = std::make_shared<ui::Toolbar>();

    // The bar's titles in order, with "-" for an item that has none, so that a space would still
    // take its place in a comparison.
    std::vector<ns::String> titles() const {
        std::vector<ns::String> result;
        for (const auto& item : toolbar->items()) result.push_back(item->title().value_or(u"-"));
        return result;
    }
};

TEST_F(ToolbarAdditionsTests, FindsAndCountsButtons) {
    auto first = button("a", 5);
    // Four items, but only two count as buttons, since spaces don't. Both buttons carry tag 5, and
    // the lookup must answer the one further left.
    toolbar->setItems({ui::BarButtonItem::flexibleSpace(), first, ui::BarButtonItem::fixedSpace(10), button("b", 5)});
    EXPECT_EQ(getButtonWithTag(*toolbar, 5), first);
    EXPECT_EQ(getButtonWithTag(*toolbar, 9), nullptr);
    EXPECT_EQ(countButtons(*toolbar), 2);
    EXPECT_TRUE(hasButton(*toolbar, first));
    // Same title and tag but another object: membership goes by identity.
    EXPECT_FALSE(hasButton(*toolbar, button("a", 5)));
}

TEST_F(ToolbarAdditionsTests, RemovingByTagTakesEveryMatchAndAnswersTheSmallestIndex) {
    toolbar->setItems({button("a"), button("b", 7), button("c"), button("d"), button("e", 7)});
    int updates = toolbar->itemUpdateCount();
    // Tag 7 sits at indices 1 and 4. Both go, the answer is 1, and the bar is updated once, not
    // once per button.
    EXPECT_EQ(removeButtonWithTag_animated(*toolbar, 7, false), 1);
    EXPECT_EQ(titles(), (std::vector<ns::String>{u"a", u"c", u"d"}));
    EXPECT_EQ(toolbar->itemUpdateCount(), updates + 1);
    // Without a match the answer is NotFound and the bar isn't touched, as the unchanged update
    // count shows.
    EXPECT_EQ(removeButtonWithTag_animated(*toolbar, 7, false), ns::NotFound);
    EXPECT_EQ(toolbar->itemUpdateCount(), updates + 1);
    auto c = toolbar->items()[1];
    EXPECT_EQ(removeButton_animated(*toolbar, c, true), 1);
    EXPECT_EQ(removeButton_animated(*toolbar, c, true), ns::NotFound);
    // The bar now holds "a" and "d", so index 2 is just past the end and is refused, while index 1
    // takes "d".
    EXPECT_FALSE(removeButtonAtIndex_animated(*toolbar, 2, false));
    EXPECT_TRUE(removeButtonAtIndex_animated(*toolbar, 1, false));
    EXPECT_EQ(titles(), (std::vector<ns::String>{u"a"}));
}

TEST_F(ToolbarAdditionsTests, InsertingAtIndexAndBeforeReferences) {
    addButton_animated(*toolbar, button("a"), false);
    addButton_animated(*toolbar, button("b", 3), false);
    // With two items, index 2 equals the count and appends. The bar then holds three, so index 4
    // in the next call leaves a gap and is refused.
    EXPECT_TRUE(insertButton_atIndex_animated(*toolbar, button("end"), 2, false));
    EXPECT_FALSE(insertButton_atIndex_animated(*toolbar, button("far"), 4, false));
    EXPECT_TRUE(insertButton_beforeButtonWithTag_animated(*toolbar, button("x"), 3, false));
    EXPECT_FALSE(insertButton_beforeButtonWithTag_animated(*toolbar, button("y"), 9, false));
    // A null reference means the front of the bar, while a button that isn't in the bar makes the
    // call fail.
    EXPECT_TRUE(insertButton_beforeButton_animated(*toolbar, button("front"), nullptr, false));
    EXPECT_FALSE(insertButton_beforeButton_animated(*toolbar, button("z"), button("other"), false));
    // "front" has moved "a" from index 0 to 1.
    auto a = toolbar->items()[1];
    EXPECT_TRUE(insertButton_beforeButton_animated(*toolbar, button("w"), a, false));
    EXPECT_EQ(titles(), (std::vector<ns::String>{u"front", u"w", u"a", u"x", u"b", u"end"}));
}

TEST_F(ToolbarAdditionsTests, InsertingBeforeATagIntoAnEmptyBarOnlyForTagZero) {
    EXPECT_FALSE(insertButton_beforeButtonWithTag_animated(*toolbar, button("a"), 4, false));
    EXPECT_TRUE(toolbar->items().empty());
    // No item carries tag 0 here, yet the call succeeds: on an empty bar, 0 lets the button go in
    // as the first item.
    EXPECT_TRUE(insertButton_beforeButtonWithTag_animated(*toolbar, button("a"), 0, false));
    EXPECT_EQ(titles(), (std::vector<ns::String>{u"a"}));
}

TEST_F(ToolbarAdditionsTests, ResizingKeepsFlexibleSpacesAndTags) {
    auto fixed = ui::BarButtonItem::fixedSpace(10);
    fixed->setTag(4);
    auto flexible = ui::BarButtonItem::flexibleSpace();
    auto a = button("a");
    toolbar->setItems({a, fixed, flexible});
    // Sets the width of buttons only; the fixed space keeps its 10.
    resizeButtons(*toolbar, 44);
    EXPECT_EQ(a->width(), 44);
    EXPECT_EQ(fixed->width(), 10);
    int updates = toolbar->itemUpdateCount();
    resizeFixedSpaces_animated(*toolbar, 20, false);
    EXPECT_EQ(toolbar->itemUpdateCount(), updates + 1);
    // Read again from the bar, because resizing puts a new item in place of the fixed space. The
    // new one must take over tag 4, or later calls by tag would miss it.
    auto replaced = toolbar->items()[1];
    EXPECT_NE(replaced, fixed);
    EXPECT_EQ(replaced->width(), 20);
    EXPECT_EQ(replaced->tag(), 4);
    EXPECT_EQ(toolbar->items()[2], flexible);
    EXPECT_EQ(flexible->width(), 0);
    // The change is added to the present width: 20 - 5 = 15. The call after it names tag 8, which
    // no space has, so 15 stays.
    resizeFixedSpacesBy_withTag_animated(*toolbar, -5, 4, false);
    EXPECT_EQ(toolbar->items()[1]->width(), 15);
    resizeFixedSpacesBy_withTag_animated(*toolbar, 100, 8, false);
    EXPECT_EQ(toolbar->items()[1]->width(), 15);
}

TEST_F(ToolbarAdditionsTests, TargetsGoToEveryItemWithTheTag) {
    auto target = std::make_shared<ns::Object>();
    auto a = button("a", 2), b = button("b", 2), c = button("c");
    toolbar->setItems({a, b, c});
    int updates = toolbar->itemUpdateCount();
    addTarget_action_forTag(*toolbar, target, u"tap:", 2);
    EXPECT_EQ(a->target(), target);
    EXPECT_EQ(b->action(), ns::String(u"tap:"));
    EXPECT_FALSE(c->action());
    // Targets are set on the items in place, without handing the bar a new list.
    EXPECT_EQ(toolbar->itemUpdateCount(), updates);
}

TEST_F(ToolbarAdditionsTests, LogsOneLinePerItem) {
    auto image = button("x", 12);
    image->setImageName(ns::String(u"star"));
    toolbar->setItems({button("Done", 3), image});
    logToolbarItems(*toolbar, u"main");
    auto lines = log().lines();
    ASSERT_EQ(lines.size(), 3u);
    // Only the start of the heading is compared; what follows the bracket is left open.
    EXPECT_EQ(lines[0].rfind("logToolbarItems: main (", 0), 0u);
    // Tags are padded to three places, so 3 and 12 line up. The second item has a title as well,
    // but its image decides the content shown.
    EXPECT_EQ(lines[1], "UIBarButtonItem tag:   3 width:  0 content: Done");
    EXPECT_EQ(lines[2], "UIBarButtonItem tag:  12 width:  0 content: image");
}

}  // namespace
