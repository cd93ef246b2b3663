/*
 * Checks how the image and document pickers report to their delegates and who takes them off the
 * screen. The image picker stays up after an answer, while the document picker dismisses itself
 * and reports only when it has gone. The delegate therefore notes with each call whether the root
 * still presents something, so one line proves both the call and its timing. The last test uses
 * real files in the temporary directory to follow a move into a picked folder.
 */
#include "Platform/Services/Controllers/DocumentPickerViewController.hpp"
#include "Platform/Services/Controllers/ImagePickerController.hpp"
#include "Platform/Foundation/Services/FileManager.hpp"
#include "Platform/Testing/TestFiles.hpp"
#include "Platform/UI/Testing/UITest.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Every delegate call as a line, with whether the picker was still presented.
class RecordingPickerDelegate : public svc::ImagePickerControllerDelegate, public svc::DocumentPickerDelegate {
public:
    explicit RecordingPickerDelegate(std::shared_ptr<ui::ViewController> root) : root_(std::move(root)) {}
    void imagePickerController_didFinishPickingMediaWithInfo(svc::ImagePickerController&, const ns::Dictionary& info) override {
        note("picked media " + std::to_string(info.size()));
    }
    void imagePickerControllerDidCancel(svc::ImagePickerController&) override { note("cancelled media"); }
    void documentPicker_didPickDocumentsAtURLs(svc::DocumentPickerViewController&, const std::vector<ns::URLPtr>& urls) override {
        note("picked documents " + std::to_string(urls.size()));
    }
    void documentPickerWasCancelled(svc::DocumentPickerViewController&) override { note("cancelled documents"); }

    std::vector<std::string> lines;

private:
    // The root is asked at the moment of the call, so the suffix tells whether the delegate heard
    // before or after the dismissal ended.
    void note(const std::string& what) { lines.push_back(what + (root_->presentedViewController() ? " (up)" : " (gone)")); }
    std::shared_ptr<ui::ViewController> root_;
};

class PickerTests : public ui::testing::UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        root = std::make_shared<ui::ViewController>();
        showRoot(root);
        // The delegate watches the same root that presents the pickers; with another one its
        // suffix would mean nothing.
        delegate = std::make_shared<RecordingPickerDelegate>(root);
    }
    void presentAndSettle(const ui::ViewControllerPtr& controller) {
        root->presentViewController_animated_completion(controller, false, nullptr);
        // Pickers refuse answers while not presented, so pending work is run here before a test
        // goes on to answer.
        runUntilIdle();
    }
    std::shared_ptr<ui::ViewController> root;
    std::shared_ptr<RecordingPickerDelegate> delegate;
};

TEST_F(PickerTests, ImagePickerTellsItsDelegateAndStaysUp) {
    auto picker = std::make_shared<svc::ImagePickerController>();
    picker->setDelegate(delegate);
    EXPECT_FALSE(picker->cancel()) << "not presented";
    presentAndSettle(picker);
    // The info holds one entry, hence "picked media 1". Picking does not close the picker, so the
    // cancel on the next line is still accepted.
    ASSERT_TRUE(picker->pickMediaWithInfo({{svc::UIImagePickerControllerMediaType, ns::Id(u"public.image")}}));
    ASSERT_TRUE(picker->cancel());
    EXPECT_EQ(delegate->lines, (std::vector<std::string>{"picked media 1 (up)", "cancelled media (up)"}));
    // No media types were set, so this is the picker's default.
    EXPECT_EQ(picker->mediaTypes(), std::vector<ns::String>{u"public.image"});
}

TEST_F(PickerTests, DocumentPickerDismissesItselfThenTellsItsDelegate) {
    struct Case {
        const char* name;
        bool cancel;
        const char* line;
    };
    // Both lines end in "(gone)" because the report follows the dismissal; the 2 is the number of
    // URLs passed to the pick.
    const Case cases[] = {{"pick", false, "picked documents 2 (gone)"}, {"cancel", true, "cancelled documents (gone)"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both rounds share one delegate, so the line of the first must not remain for the second.
        delegate->lines.clear();
        auto picker = std::make_shared<svc::DocumentPickerViewController>(std::vector<ns::String>{u"public.item"},
                                                                          svc::DocumentPickerMode::Import);
        picker->setDelegate(delegate);
        presentAndSettle(picker);
        auto a = ns::URL::fileURLWithPath_isDirectory(u"/tmp/a.txt", false);
        auto b = ns::URL::fileURLWithPath_isDirectory(u"/tmp/b.txt", false);
        ASSERT_TRUE(c.cancel ? picker->cancel() : picker->pickDocumentsAtURLs({a, b}));
        EXPECT_FALSE(picker->cancel()) << "a second answer while it goes is refused";
        // The answer has been accepted, but the transition is still running and the delegate must
        // not have heard of it yet.
        EXPECT_TRUE(delegate->lines.empty());
        // Moving the clock by one transition ends the dismissal, and with it comes the held-back
        // report.
        advanceBy(ui::cTransitionDuration);
        EXPECT_EQ(delegate->lines, std::vector<std::string>{c.line});
        EXPECT_EQ(root->presentedViewController(), nullptr);
    }
}

TEST_F(PickerTests, AMoveCarriesTheFileIntoThePickedFolderAndNeverOverAnother) {
    auto& files = ns::FileManager::defaultManager();
    const ns::String temporary = files.temporaryDirectory();
    const ns::String folder = temporary.stringByAppendingPathComponent(u"Drive");
    files.createDirectoryAtPath_withIntermediateDirectories_error(folder, true, nullptr);
    // Only Taken.txt exists in the folder beforehand, so its move meets a file of the same name
    // while that of Notes.txt does not.
    ns::testing::writeFile(folder.stringByAppendingPathComponent(u"Taken.txt").UTF8String(), "old");
    for (const char* name : {"Taken.txt", "Notes.txt"}) {
        SCOPED_TRACE(name);
        const ns::String path = temporary.stringByAppendingPathComponent(ns::String(name));
        ns::testing::writeFile(path.UTF8String(), "new");
        auto picker = std::make_shared<svc::DocumentPickerViewController>(std::vector<ns::String>{}, svc::DocumentPickerMode::MoveToService);
        // In this mode the URLs set here are the files to move, and the URL picked later is the
        // folder they go to.
        picker->setURLs({ns::URL::fileURLWithPath(path)});
        picker->setDelegate(delegate);
        presentAndSettle(picker);
        const bool taken = std::string(name) == "Taken.txt";
        // For Taken.txt the pick is refused, the folder keeps "old" and the source stays. For
        // Notes.txt it succeeds, the folder holds "new" and the source is gone.
        EXPECT_EQ(picker->pickDocumentsAtURLs({ns::URL::fileURLWithPath(folder)}), !taken);
        EXPECT_FALSE(picker->pickDocumentsAtURLs({ns::URL::fileURLWithPath(path)})) << "a file is no destination";
        EXPECT_EQ(ns::testing::readFile(folder.stringByAppendingPathComponent(ns::String(name)).UTF8String()), taken ? "old" : "new");
        EXPECT_EQ(files.fileExistsAtPath(path), taken);
        // A refused move leaves the picker on screen, so it is cancelled to free the root for the
        // next round; after a successful move it is already leaving.
        if (taken) picker->cancel();
        advanceBy(ui::cTransitionDuration);
    }
}

}  // namespace
