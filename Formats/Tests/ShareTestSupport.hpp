// The share tests' fixture: text and preview pages of the app's store on
// the local storage (the pages fixture), a share host that shows the page
// under test, and a save panel whose answer the test plays: it asks the
// content provider for the chosen storage, writes the bytes to a file of the
// local storage and reports the file.
#pragma once

#include "Editor/Pages/Testing/PagesFixture.hpp"
#include "Formats/Share/SavePanelProvider.hpp"
#include "Formats/Share/ShareHost.hpp"
#include "Formats/Share/VLNShareViewController.hpp"
#include "Platform/UI/NavigationController.hpp"

class TestShareHost : public ShareHost {
public:
    VLNDocumentViewControllerPtr current;
    double headline = 17;
    int popoverCloses = 0;
    VLNDocumentViewControllerPtr getCurrentDocumentViewController() override { return current; }
    void closePopoverAnimated(bool) override { ++popoverCloses; }
    double preferredHeadlinePointSize() override { return headline; }
};

class PlayedSavePanel : public SavePanelProvider {
public:
    struct Opened {
        SavePanelRequest request;
        ui::ViewControllerPtr panel;
    };
    std::vector<Opened> opened;
    ui::ViewControllerPtr saveFileViewControllerWithRequest(SavePanelRequest request) override;
    // The user saves the newest panel to Documents/relative on the storage:
    // the bytes the content provider gives are written (nothing when it gives
    // none) and the saved file reported. False when no panel is open.
    bool answerWithFile(const std::string& relative, const DXStorageType& storage = DXStorageTypeLocal);
    bool cancel();
    // Loads a local file's information (set by the fixture).
    std::function<DXFilePtr(const std::string&)> loadFile;
};

class ShareTest : public PagesTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The menu for the page, presented modally in its navigation controller.
    VLNShareViewControllerPtr presentMenu(const VLNTextDocumentViewControllerPtr& textPage,
                                          ns::UInteger presentOnOpen = VLNSharePresentViewNone);
    // A preview page of a file of Documents (written first).
    VLNDocumentViewControllerPtr previewPage(const std::string& relative, const std::string& bytes);
    VLNShareViewControllerPtr presentMenuForPreview(const VLNDocumentViewControllerPtr& preview);
    // The row whose title is the label key's text, or nil.
    std::optional<ui::IndexPath> indexPathTitled(const ns::String& labelKey);
    // The cell of the row whose title is the label key's text, or nil.
    ui::TableViewCellPtr rowTitled(const ns::String& labelKey);
    bool tapRowTitled(const ns::String& labelKey);
    // Taps the top alert's button with the key's text; false without one.
    bool tapAlertButtonTitled(const ns::String& key);
    std::vector<std::string> topAlertButtons();
    void settle() { driver().advanceBy(1.0); }

    std::shared_ptr<TestShareHost> host;
    std::shared_ptr<PlayedSavePanel> panels;
    VLNShareViewControllerPtr menu;
    std::shared_ptr<ui::NavigationController> navigation;
    std::shared_ptr<ui::ViewController> presenter;
};

std::string text(const ns::String& key);
