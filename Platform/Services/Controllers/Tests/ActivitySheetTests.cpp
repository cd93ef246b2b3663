// The headless share sheet: one answer, never an excluded type.
#include "Platform/Services/Controllers/ActivityViewController.hpp"
#include "Platform/UI/Testing/UITest.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

class ActivitySheetTests : public ui::testing::UITest {};

TEST_F(ActivitySheetTests, AnswersOnceAndNeverWithAnExcludedType) {
    auto sheet = svc::ActivityViewController::initWithActivityItems_applicationActivities({ns::Id(ns::String(u"word"))}, {});
    sheet->setExcludedActivityTypes({u"org.example.share"});
    std::vector<std::pair<std::optional<ns::String>, bool>> answers;
    // The handler appends instead of overwriting, so a second call would show up in the size check
    // below.
    sheet->setCompletionWithItemsHandler([&](const std::optional<ns::String>& type, bool completed) {
        answers.emplace_back(type, completed);
    });
    ASSERT_EQ(sheet->activityItems().size(), 1u);
    EXPECT_EQ(sheet->activityItems()[0].stringValue(), ns::String(u"word"));
    // The refusal of an excluded type must not use up the sheet: the handler stays silent, and the
    // Mail answer that follows is still accepted.
    EXPECT_FALSE(sheet->finishWithActivityType_completed(ns::String(u"org.example.share"), true));
    EXPECT_TRUE(answers.empty());
    EXPECT_TRUE(sheet->finishWithActivityType_completed(svc::ActivityTypeMail, true));
    // After Mail has been accepted, even an answer with no type and not completed is refused, and
    // the recorded one stays as it was.
    EXPECT_FALSE(sheet->finishWithActivityType_completed(std::nullopt, false));
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].first, svc::ActivityTypeMail);
    EXPECT_TRUE(answers[0].second);
    EXPECT_TRUE(sheet->isFinished());
}

}  // namespace
