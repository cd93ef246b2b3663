// The toolbar layout by width: which buttons stay, their width and the spaces.
#include "Shell/Root/VLNToolbarLayout.hpp"

#include <gtest/gtest.h>

namespace {

using VLNToolbarLayout::Role;

const std::vector<Role> kEightButtons = {Role::Plain, Role::Plain, Role::Share, Role::Plain,
                                         Role::Plain, Role::Plain, Role::Lock,  Role::Plain};
const std::vector<std::string> kNames = {"new", "open", "share", "close", "settings", "edit", "lock", "overview"};

std::string joined(double width) {
    std::string out;
    for (const auto& line : VLNToolbarLayout::describe(VLNToolbarLayout::layoutForWidth(width, kEightButtons), kNames))
        out += (out.empty() ? "" : ", ") + line;
    return out;
}

struct LayoutCase {
    double width;
    const char* expected;
};

const LayoutCase kCases[] = {
    // The worked example: the lock button goes, gaps of floor(9 - 1).
    {320, "flexible, new 25, fixed 8, open 25, fixed 8, share 25, fixed 8, close 25, fixed 8, settings 25, fixed 8, edit 25, "
          "fixed 8, overview 25, flexible"},
    {374, "flexible, new 25, fixed 17, open 25, fixed 17, share 25, fixed 17, close 25, fixed 17, settings 25, fixed 17, edit 25, "
          "fixed 17, overview 25, flexible"},
    {375, "flexible, new 25, fixed 9, open 25, fixed 9, share 25, fixed 9, close 25, fixed 9, settings 25, fixed 9, edit 25, "
          "fixed 9, lock 25, fixed 9, overview 25, flexible"},
    {439, "flexible, new 25, fixed 18, open 25, fixed 18, share 25, fixed 18, close 25, fixed 18, settings 25, fixed 18, edit 25, "
          "fixed 18, lock 25, fixed 18, overview 25, flexible"},
    // Wide: the gap shrinks to fit four slots into 0.4 of the width; share and lock stand apart.
    {440, "new 31, fixed 0, open 31, flexible, share 31, fixed 0, close 31, fixed 0, settings 31, fixed 0, edit 31, flexible, "
          "lock 31, fixed 0, overview 31"},
    // A large tablet in landscape: gaps capped at 25, a 1024-point bar between margins of 171.
    {1366, "fixed 171, new 31, fixed 25, open 31, flexible, share 31, fixed 25, close 31, fixed 25, settings 31, fixed 25, edit 31, "
           "flexible, lock 31, fixed 25, overview 31, fixed 171"},
};

TEST(ToolbarLayout, ButtonsAndSpacesByWidth) {
    for (const auto& row : kCases) {
        SCOPED_TRACE(row.width);
        EXPECT_EQ(joined(row.width), row.expected);
    }
}

TEST(ToolbarLayout, WidthsBelowOneAndNoButtonsGiveNothing) {
    EXPECT_TRUE(VLNToolbarLayout::layoutForWidth(0, kEightButtons).entries.empty());
    EXPECT_TRUE(VLNToolbarLayout::layoutForWidth(-5, kEightButtons).entries.empty());
    EXPECT_TRUE(VLNToolbarLayout::layoutForWidth(320, {}).entries.empty());
    // Only a lock button on a narrow bar: nothing is left to show.
    EXPECT_TRUE(VLNToolbarLayout::layoutForWidth(320, {Role::Lock}).entries.empty());
}

}  // namespace
