/*
 * Checks the open-in menu together with the shared list of receiving applications that decides
 * what it offers. The fixture registers three applications and points a controller at a PDF; the
 * tests then present the menu, choose or close, and compare the delegate's calls as lines of text.
 * Part of those calls arrive at once and part only after pending work has run, so the place of
 * runUntilIdle matters. Tests that need other offers change the shared list or the controller's
 * URL.
 */
#include "Platform/Services/Controllers/DocumentInteractionController.hpp"
#include "Platform/Services/Controllers/ReceivingApplications.hpp"
#include "Platform/UI/Testing/UITest.hpp"
#include "Platform/UI/View.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class RecordingInteractionDelegate : public svc::DocumentInteractionControllerDelegate {
public:
    void documentInteractionController_willBeginSendingToApplication(svc::DocumentInteractionController&,
                                                                     const std::optional<ns::String>& app) override {
        // A dash stands in when no application is passed, so a missing name shows up in the
        // compared line.
        lines.push_back("will begin " + app.value_or(u"-").UTF8String());
    }
    void documentInteractionController_didEndSendingToApplication(svc::DocumentInteractionController&,
                                                                  const std::optional<ns::String>& app) override {
        lines.push_back("did end " + app.value_or(u"-").UTF8String());
    }
    void documentInteractionControllerDidDismissOpenInMenu(svc::DocumentInteractionController&) override {
        lines.push_back("dismissed menu");
    }
    std::vector<std::string> lines;
};

class DocumentInteractionTests : public ui::testing::UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        auto& apps = *svc::ReceivingApplications::shared();
        // The upper-case PDF shows that registration lowercases. The files application has no
        // extensions and so takes any file, and notes takes only txt. The order of these three
        // calls is the order the tests expect in the menu.
        apps.registerApplication(u"com.example.reader", {u"PDF", u"epub"});
        apps.registerApplication(u"com.example.files");
        apps.registerApplication(u"com.example.notes", {u"txt"});
        controller = svc::DocumentInteractionController::interactionControllerWithURL(urlOf(u"/docs/Book.pdf"));
        controller->setDelegate(delegate);
    }
    static ns::URLPtr urlOf(const ns::String& path) { return ns::URL::fileURLWithPath_isDirectory(path, false); }
    bool present() { return controller->presentOpenInMenuFromRect_inView_animated(ui::MakeRect(0, 0, 40, 40), view, true); }

    std::shared_ptr<svc::DocumentInteractionController> controller;
    std::shared_ptr<RecordingInteractionDelegate> delegate = std::make_shared<RecordingInteractionDelegate>();
    ui::ViewPtr view = std::make_shared<ui::View>(ui::MakeRect(0, 0, 320, 480));
};

TEST_F(DocumentInteractionTests, MenuOffersTheApplicationsThatOpenTheFileInRegistrationOrder) {
    struct Case {
        const char* name;
        const char16_t* path;
        std::vector<ns::String> offered;
    };
    // For notes.TXT the extension becomes "txt": reader has only pdf and epub and drops out, files
    // takes anything, and notes matches, which gives files before notes.
    const Case cases[] = {
        {"extension in other case", u"/docs/Book.pdf", {u"com.example.reader", u"com.example.files"}},
        {"text file", u"/docs/notes.TXT", {u"com.example.files", u"com.example.notes"}},
        {"no extension: only the catch-all", u"/docs/README", {u"com.example.files"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(svc::ReceivingApplications::shared()->applicationsOpeningURL(urlOf(c.path)), c.offered);
    }
    // With the catch-all gone, no list holds the extension of README, so nobody is left to open
    // it.
    svc::ReceivingApplications::shared()->unregisterApplication(u"com.example.files");
    EXPECT_TRUE(svc::ReceivingApplications::shared()->applicationsOpeningURL(urlOf(u"/docs/README")).empty());
}

TEST_F(DocumentInteractionTests, NoMenuWithoutAReceivingApplicationOrAView) {
    controller->setURL(urlOf(u"/docs/Picture.heic"));
    // Reader and notes do not list heic, so only the catch-all could open the picture; removing it
    // empties the offer.
    svc::ReceivingApplications::shared()->unregisterApplication(u"com.example.files");
    EXPECT_FALSE(present());
    EXPECT_FALSE(controller->isMenuVisible());
    // Reader still opens a PDF, so the missing view is the only reason left for the next refusal.
    controller->setURL(urlOf(u"/docs/Book.pdf"));
    EXPECT_FALSE(controller->presentOpenInMenuFromRect_inView_animated(ui::MakeRect(0, 0, 1, 1), nullptr, true));
    EXPECT_FALSE(controller->closeMenu()) << "nothing to close";
    EXPECT_TRUE(delegate->lines.empty());
}

TEST_F(DocumentInteractionTests, PickingAnApplicationTellsTheDelegateInThePlatformsOrder) {
    ASSERT_TRUE(present());
    // A choice that was not offered leaves the menu open, or the valid choice on the next line
    // would fail.
    EXPECT_FALSE(controller->chooseApplication(u"com.example.notes")) << "not offered for a PDF";
    ASSERT_TRUE(controller->chooseApplication(u"com.example.reader"));
    EXPECT_FALSE(controller->isMenuVisible());
    // Compared before any pending work runs: the start of sending and the dismissal are reported
    // within the choice itself, in that order.
    EXPECT_EQ(delegate->lines, (std::vector<std::string>{"will begin com.example.reader", "dismissed menu"}));
    runUntilIdle();
    // The end of sending comes only once pending work has run, and brings the count to exactly
    // three.
    EXPECT_EQ(delegate->lines.back(), "did end com.example.reader");
    EXPECT_EQ(delegate->lines.size(), 3u);
}

TEST_F(DocumentInteractionTests, ClosingTheMenuOnlySaysItWasDismissed) {
    ASSERT_TRUE(present());
    ASSERT_TRUE(controller->closeMenu());
    // Running pending work first gives a stray sending call the chance to appear before the lines
    // are compared.
    runUntilIdle();
    EXPECT_EQ(delegate->lines, std::vector<std::string>{"dismissed menu"});
    EXPECT_FALSE(controller->chooseApplication(u"com.example.reader")) << "the menu has gone";
}

}  // namespace
