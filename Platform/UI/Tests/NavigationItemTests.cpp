/*
 * Checks that a view controller makes its navigation item once and keeps that item's title in step
 * with its own, and that setting a single bar button replaces the whole right side.
 */
#include "Platform/Testing/PlatformTest.hpp"
#include "Platform/UI/NavigationItem.hpp"
#include "Platform/UI/ViewController.hpp"

#include <gtest/gtest.h>

namespace {

class NavigationItemTests : public ns::testing::PlatformTest {};

TEST_F(NavigationItemTests, ControllersItemIsMadeOnceAndFollowsItsTitle) {
    auto untitled = std::make_shared<ui::ViewController>();
    EXPECT_EQ(untitled->navigationItem()->title(), std::nullopt);

    auto controller = std::make_shared<ui::ViewController>();
    controller->setTitle(u"Notes");
    auto item = controller->navigationItem();
    EXPECT_EQ(item, controller->navigationItem());
    EXPECT_EQ(item->title(), ns::String(u"Notes"));
    // The item is already held, so its title must change in place.
    controller->setTitle(u"Drafts");
    EXPECT_EQ(item->title(), ns::String(u"Drafts"));
}

TEST_F(NavigationItemTests, OneItemSetterReplacesItsWholeSide) {
    ui::NavigationItem item;
    auto a = ui::BarButtonItem::flexibleSpace(), b = ui::BarButtonItem::fixedSpace(8), c = ui::BarButtonItem::flexibleSpace();
    item.setRightBarButtonItems({a, b});
    EXPECT_EQ(item.rightBarButtonItem(), a);
    // Over {a, b} this leaves {c}, not {c, b}; null then leaves an empty list, not one holding a
    // null.
    item.setRightBarButtonItem(c);
    EXPECT_EQ(item.rightBarButtonItems(), std::vector<ui::BarButtonItemPtr>{c});
    item.setRightBarButtonItem(nullptr);
    EXPECT_TRUE(item.rightBarButtonItems().empty());
    EXPECT_EQ(item.leftBarButtonItem(), nullptr);
}

}  // namespace
