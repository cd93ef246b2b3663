// The root screen with files of the local storage in the temporary
// Documents, for the saving and closing tests: opening a file on a new page,
// typing with the quick save, the alerts on screen and played save panels.
#pragma once

#include "Shell/Tests/RootFixture.hpp"

#include "Dockra/Core/DXNotifications.hpp"
#include "Shell/Root/VLNPlayedSavePanel.hpp"

// Text exports are UTF-8 with a byte-order mark.
inline const std::string kBom = "\xEF\xBB\xBF";

class RootSavingTest : public RootTest {
protected:
    void SetUp() override {
        RootTest::SetUp();
        // Alerts other tests left on screen would read as this test's.
        for (const auto& shown : NYXAlertView::visibleAlertViews())
            if (auto alert = std::dynamic_pointer_cast<NYXAlertView>(shown)) alert->dismissWithClickedButtonIndex_animated(0, false);
    }
    void TearDown() override {
        VLNSavePanel::registerMaker(nullptr);
        RootTest::TearDown();
    }

    // Opens the local file on a new page as the open panel hands it over; its text page.
    VLNTextDocumentViewControllerPtr openText(const std::string& relative, const std::string& bytes) {
        writeFile(relative, bytes);
        root->handleOpenFile(localFile(relative), ns::Data::fromString(bytes), VLNOpenFileModeEditOriginalFile, 0);
        settle();
        auto text = root->pCurrentTextDocumentViewController();
        EXPECT_TRUE(text);
        return text;
    }
    // Types at the end of the page's text and lets the quick save run.
    void typeInto(const VLNTextDocumentViewControllerPtr& text, const std::string& typed) {
        page = text;
        driver().setCaret(text->pTextView, text->pTextView->text().length());
        type(typed);
        advance(VLNTextDocumentViewController::cQuickSaveDelay + 0.1);
        // Stored statuses younger than this are trusted without asking the storage.
        advance(6.0);
    }
    // Opens a text, types into it and lets its upload fail: its stored path
    // leads out of the storage, so the check fails, and not with "no such file".
    VLNTextDocumentViewControllerPtr openTextWhoseUploadFails(const std::string& relative, const std::string& bytes) {
        auto text = openText(relative, bytes);
        typeInto(text, "two");
        auto outside = remoteOf(text)->pRemoteFile();
        outside->setPPath(ns::String(u"../outside.txt"));
        remoteOf(text)->setPRemoteFile(outside);
        text->finishEditing();
        settle();
        advance(0.6);
        return text;
    }
    static VLNRemoteDocumentPtr remoteOf(const VLNTextDocumentViewControllerPtr& text) { return text->pDocument->pRemoteDocument(); }
    static std::string alertTitles() {
        std::string titles;
        for (const auto& shown : NYXAlertView::visibleAlertViews())
            if (auto alert = std::dynamic_pointer_cast<NYXAlertView>(shown)) titles += alert->title().value_or(u"").UTF8String() + ";";
        return titles;
    }
    static std::shared_ptr<NYXAlertView> topAlert() {
        auto shown = NYXAlertView::visibleAlertViews();
        return shown.empty() ? nullptr : std::dynamic_pointer_cast<NYXAlertView>(shown.back());
    }
    static DXFolderPtr localRoot() { return DXDockra::sharedKit()->rootFolderForStorageType(DXStorageTypeLocal); }
    // Answers the next save panels with this answer; the panels made are recorded.
    std::shared_ptr<std::vector<std::shared_ptr<VLNPlayedSavePanel>>> play(VLNPlayedSavePanel::Answer answer) {
        auto made = std::make_shared<std::vector<std::shared_ptr<VLNPlayedSavePanel>>>();
        VLNPlayedSavePanel::playAnswer(std::move(answer), made);
        return made;
    }
    static void post(const ns::String& name, const ns::Dictionary& info) {
        ns::NotificationCenter::defaultCenter().postNotificationName_object_userInfo(name, ns::Id(), info);
    }
};
