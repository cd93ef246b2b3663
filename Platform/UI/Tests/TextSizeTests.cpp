/*
 * Sets the preferred body font size and checks the value read back and the notifications posted.
 * The fixture counts notifications in posted_ from SetUp on, so a test's count covers just its own
 * changes.
 */
#include "Platform/UI/TextSize.hpp"

#include "Platform/Foundation/Runtime/NotificationCenter.hpp"
#include "Platform/UI/Application.hpp"
#include "Platform/UI/Testing/UITest.hpp"

#include <gtest/gtest.h>

namespace {

using ui::TextSize;

// The text size is the system's, for the whole process: each test leaves the default behind.
class TextSizeTest : public ui::testing::UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        token_ = ns::NotificationCenter::defaultCenter().addObserverForName_object_usingBlock(
            ui::UIContentSizeCategoryDidChangeNotification, {}, [this](const ns::Notification&) { ++posted_; });
    }
    void TearDown() override {
        // Each test relies on this reset, since the first one expects to start from 17.
        TextSize::setPreferredBodyFontPointSize(TextSize::cDefaultBodyFontPointSize);
        token_ = nullptr;
        UITest::TearDown();
    }
    int posted_ = 0;
    ns::ObjectPtr token_;
};

TEST_F(TextSizeTest, AChangePostsOnceAndTheSameSizeAgainPostsNothing) {
    EXPECT_EQ(TextSize::preferredBodyFontPointSize(), 17.0);
    TextSize::setPreferredBodyFontPointSize(23);
    TextSize::setPreferredBodyFontPointSize(23);
    EXPECT_EQ(TextSize::preferredBodyFontPointSize(), 23.0);
    // Going from 17 to 23 is a change; setting 23 again is not.
    EXPECT_EQ(posted_, 1);
}

TEST_F(TextSizeTest, SizesOutsideTheSystemsRangeAreClamped) {
    TextSize::setPreferredBodyFontPointSize(2);
    EXPECT_EQ(TextSize::preferredBodyFontPointSize(), TextSize::cSmallestBodyFontPointSize);
    TextSize::setPreferredBodyFontPointSize(500);
    EXPECT_EQ(TextSize::preferredBodyFontPointSize(), TextSize::cLargestBodyFontPointSize);
    // The clamped sizes differ from the ones before them, so both calls post.
    EXPECT_EQ(posted_, 2);
}

}  // namespace
