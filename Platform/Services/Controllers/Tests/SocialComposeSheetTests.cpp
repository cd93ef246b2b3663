/*
 * Checks when a compose sheet can be created for a service, how much initial text it takes, and
 * how it ends. The sheets are driven directly, without user input, and the last test presents one
 * over the root controller that the fixture shows. Device profiles and scripted availability are
 * set inside a test before the queries that depend on them.
 */
#include "Platform/Services/Controllers/ImagePickerSources.hpp"
#include "Platform/Services/Controllers/SocialComposeSheet.hpp"
#include "Platform/Graphics/ImageContext.hpp"
#include "Platform/UI/Device.hpp"
#include "Platform/UI/Testing/UITest.hpp"

#include <gtest/gtest.h>

namespace {

// The root controller is shown before each test body, so a test can present a sheet on it straight
// away.
class SocialComposeSheetTests : public ui::testing::UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        root = std::make_shared<ui::ViewController>();
        showRoot(root);
    }
    std::shared_ptr<ui::ViewController> root;
};

TEST_F(SocialComposeSheetTests, AvailabilityFollowsTheSystemUnlessSaidOtherwise) {
    auto profile = ui::DeviceProfile::phone();
    profile.systemVersion = u"10.3";
    useProfile(profile);
    EXPECT_TRUE(svc::SocialComposeSheet::isAvailableForServiceType(svc::SocialServiceTypeTwitter));
    EXPECT_FALSE(svc::SocialComposeSheet::isAvailableForServiceType(u"com.example.unknown"));
    // Going back to the plain phone profile ends the 10.3 setting, so the Weibo checks below start
    // from that profile's own answer.
    useProfile(ui::DeviceProfile::phone());
    EXPECT_FALSE(svc::SocialComposeSheet::composeViewControllerForServiceType(svc::SocialServiceTypeSinaWeibo));
    svc::SocialComposeSheet::setAvailabilityForServiceType(svc::SocialServiceTypeSinaWeibo, true);
    EXPECT_TRUE(svc::SocialComposeSheet::composeViewControllerForServiceType(svc::SocialServiceTypeSinaWeibo));
    // An empty optional takes the override away instead of forcing false, so the answer falls back
    // to the system's, which is no on this profile.
    svc::SocialComposeSheet::setAvailabilityForServiceType(svc::SocialServiceTypeSinaWeibo, std::nullopt);
    EXPECT_FALSE(svc::SocialComposeSheet::isAvailableForServiceType(svc::SocialServiceTypeSinaWeibo));

    EXPECT_TRUE(svc::ImagePickerSources::isSourceTypeAvailable(svc::ImagePickerControllerSourceType::Camera));
    svc::ImagePickerSources::setSourceTypeAvailable(svc::ImagePickerControllerSourceType::Camera, false);
    EXPECT_FALSE(svc::ImagePickerSources::isSourceTypeAvailable(svc::ImagePickerControllerSourceType::Camera));
}

TEST_F(SocialComposeSheetTests, InitialTextOverTheLimitIsRefused) {
    struct Case {
        const ns::String service;
        ns::String text;
        bool withImage;
        bool accepted;
    };
    // The padding repeats the two characters "w " up to 280, which gives 140 one-letter words,
    // each followed by a space.
    const ns::String words140 = ns::String(u"w ").stringByPaddingToLength_withString_startingAtIndex(280, u"w ", 0);
    // The cases sit on both sides of a limit. For Twitter, 140 letters pass and 141 fail; with an
    // image 117 pass and 118 fail, so the image takes 23 characters of the 140.
    const Case cases[] = {
        {svc::SocialServiceTypeTwitter, ns::String(std::u16string(140, u'a')), false, true},
        {svc::SocialServiceTypeTwitter, ns::String(std::u16string(141, u'a')), false, false},
        {svc::SocialServiceTypeTwitter, ns::String(std::u16string(117, u'a')), true, true},
        {svc::SocialServiceTypeTwitter, ns::String(std::u16string(118, u'a')), true, false},
        {svc::SocialServiceTypeSinaWeibo, ns::String(std::u16string(280, u'a')), false, true},
        {svc::SocialServiceTypeTencentWeibo, words140, false, true},
        {svc::SocialServiceTypeTencentWeibo, words140, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.length());
        svc::SocialComposeSheet sheet(c.service);
        if (c.withImage) {
            ASSERT_TRUE(sheet.addImage(ui::GraphicsImageWithActions({1, 1}, true, 1.0, [](ui::GraphicsContext&) {})));
        }
        EXPECT_EQ(sheet.setInitialText(c.text), c.accepted);
        // Refused text must not be kept, not even in part: the sheet still has an empty initial
        // text.
        EXPECT_EQ(sheet.initialText().isEmpty(), !c.accepted);
    }
}

TEST_F(SocialComposeSheetTests, FinishingDismissesThenCompletesOnce) {
    auto sheet = std::make_shared<svc::SocialComposeSheet>(svc::SocialServiceTypeTwitter);
    std::vector<svc::SocialComposeResult> results;
    sheet->setCompletionHandler([&](svc::SocialComposeResult result) { results.push_back(result); });
    // A sheet that is not presented cannot finish, and this refused call must not reach the
    // handler either.
    EXPECT_FALSE(sheet->finishWithResult(svc::SocialComposeResult::Done));
    root->presentViewController_animated_completion(sheet, false, nullptr);
    driver().runUntilIdle();
    EXPECT_TRUE(sheet->finishWithResult(svc::SocialComposeResult::Done));
    // Moving the clock on lets the dismissal and the completion run before the second finish is
    // tried.
    driver().advanceBy(1.0);
    EXPECT_FALSE(sheet->finishWithResult(svc::SocialComposeResult::Cancelled));
    EXPECT_EQ(results, (std::vector<svc::SocialComposeResult>{svc::SocialComposeResult::Done}));
    EXPECT_FALSE(root->presentedViewController());
}

}  // namespace
