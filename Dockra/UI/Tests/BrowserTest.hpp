// The fixture of the browser's tests: a started library (the real local
// storage beside one scripted storage standing for Box, ownCloud and the
// note service), the library store, a window, and helpers that show a
// folder screen in a navigation controller and read it as a user would.
#pragma once

#include "Dockra/Core/Testing/ScriptedStorage.hpp"
#include "Dockra/UI/DXFolderViewController.hpp"
#include "Platform/Testing/NotificationRecorder.hpp"
#include "Platform/UI/NavigationController.hpp"
#include "Platform/UI/Testing/UITest.hpp"

#include <string>
#include <vector>

namespace browser_testing {

using dockra::testing::ScriptedRequest;

// The browser's own notifications, as the tests follow them.
const std::vector<ns::String>& browserNotificationNames();

class BrowserTest : public dockra::testing::ScriptedStorageFixture<ui::testing::UITest> {
protected:
    void SetUp() override;
    void TearDown() override;
    // Starts the library as the app does, with these options besides.
    void startLibrary(ns::Dictionary options = {});

    // The local storage's root folder (Documents).
    DXFolderPtr localRoot() { return DXDockra::sharedKit()->rootFolderForStorageType(DXStorageTypeLocal); }
    // A folder in Documents, with the folders on the way.
    static void makeFolder(const char* relative);
    // A folder item of the scripted storage (Box unless said otherwise).
    static DXFolderPtr scriptedFolder(const char* path = "/", const DXStorageType& type = DXStorageTypeBox);
    static DXFilePtr scriptedFile(const char* name, const DXStorageType& type = DXStorageTypeBox);
    static DXFolderPtr scriptedSubfolder(const char* name, const DXStorageType& type = DXStorageTypeBox);

    // A screen for the folder, made the root of a navigation controller in
    // the window; it starts listing as it appears. The local storage answers
    // at once; the scripted one waits for completeListing.
    std::shared_ptr<DXFolderViewController> show(const DXFolderPtr& folder);
    // The scripted storage's last request answers with the items or the error.
    void complete(const ns::Array& items, const ns::ErrorPtr& error = nullptr);
    std::shared_ptr<ScriptedRequest> lastRequest() { return scripted_->requests.back(); }

    // The titles of the screen's rows, each shown as a user scrolls to it.
    std::vector<std::string> titles(DXFolderViewController& screen);
    ui::TableViewCellPtr row(DXFolderViewController& screen, ns::Integer index);
    ns::Integer rowNamed(DXFolderViewController& screen, const char* name);

    // The top alert's title, message and buttons as one line ("title|message|b0,b1"), or "" when none.
    std::string alertLine();
    // Taps a button of the top alert and lets it close.
    void answerAlert(ns::Integer index);
    // Replaces the text of the prompt on top and confirms (button 1) or cancels (0).
    void answerPrompt(const char* text, ns::Integer button = 1);
    std::string promptText();

    // Enters edit mode.
    void edit(DXFolderViewController& screen);

    std::shared_ptr<ui::NavigationController> navigation_;
    std::unique_ptr<ns::testing::NotificationRecorder> posted_;
};

}  // namespace browser_testing
