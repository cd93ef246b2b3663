/*
 * Puts the share menu on screen for a text page or a preview page and plays the user in front of
 * it. SetUp registers a host and a save panel in place of the app's own and makes an empty
 * presenter the window's root; the present methods then tell the host the current page, build the
 * menu and show it in a navigation controller. Rows and alert buttons are found by their localized
 * titles, and taps settle before they return, so a test can check the result directly. TearDown
 * takes the providers away again before the base fixture ends.
 */
#include "Formats/Tests/ShareTestSupport.hpp"

#include "Editor/Pages/VLNWebKitDocumentViewController.hpp"
#include "Platform/Foundation/Runtime/SharedInstance.hpp"
#include "Toolkit/Alerts/NYXAlertController.hpp"

namespace {

// The panel's own screen: the test answers for the user.
class PlayedPanelScreen : public ui::ViewController {
public:
    ns::String className() const override { return u"PlayedSavePanel"; }
};

}  // namespace

// Gives the text a user would see for a key, as UTF-8, so tests compare with what is on screen in
// whatever language is active.
std::string text(const ns::String& key) { return ns::LocalizedString(key).UTF8String(); }

// Records the request together with its screen and does nothing more; the request waits until the
// test answers or cancels. New panels go to the back, which is the one both answers use.
ui::ViewControllerPtr PlayedSavePanel::saveFileViewControllerWithRequest(SavePanelRequest request) {
    auto panel = std::make_shared<PlayedPanelScreen>();
    opened.push_back({std::move(request), panel});
    return panel;
}

// The storage is only passed to the content provider; the bytes land in the local Documents folder
// whichever one is named. Besides a missing panel, a provider that gives no bytes and a failed
// write also return false, and then the callback is not run.
bool PlayedSavePanel::answerWithFile(const std::string& relative, const DXStorageType& storage) {
    if (opened.empty()) return false;
    Opened& newest = opened.back();
    auto bytes = newest.request.contentProvider ? newest.request.contentProvider(storage) : std::nullopt;
    if (!bytes) return false;
    const ns::String path = ns::Sandbox::documentsPath().stringByAppendingPathComponent(ns::String(relative));
    // Creates the folders first so that the name may contain some. The result is not looked at,
    // because a missing folder makes the write below fail.
    ns::FileManager::defaultManager().createDirectoryAtPath_withIntermediateDirectories_error(path.stringByDeletingLastPathComponent(), true,
                                                                                              nullptr);
    if (!bytes->writeToFile_options_error(path, ns::DataWritingAtomic, nullptr)) return false;
    // Loaded after the write, so the file reported to the callback is the one now on the storage.
    auto file = loadFile(relative);
    if (newest.request.callback) newest.request.callback(newest.panel, file);
    return true;
}

// A cancelled panel is reported as a null file. The entry stays in the list, so the panel remains
// the newest one.
bool PlayedSavePanel::cancel() {
    if (opened.empty() || !opened.back().request.callback) return false;
    opened.back().request.callback(opened.back().panel, nullptr);
    return true;
}

void ShareTest::SetUp() {
    PagesTest::SetUp();
    host = std::make_shared<TestShareHost>();
    ShareHost::registerHost(host);
    panels = std::make_shared<PlayedSavePanel>();
    // The panel has no access to the fixture's storage, so it borrows localFile through this
    // function. The lambda holds the fixture by pointer and must not be called after it is gone.
    panels->loadFile = [this](const std::string& relative) { return localFile(relative); };
    SavePanelProvider::registerProvider(panels);
    presenter = std::make_shared<ui::ViewController>();
    window().setRootViewController(presenter);
    driver().runUntilIdle();
}

// The menu is dismissed while host and panel provider are still registered, and released before
// the base fixture ends, since it holds that fixture's object context. The checks allow for a
// presenter that was never made.
void ShareTest::TearDown() {
    if (presenter && presenter->presentedViewController()) presenter->dismissViewControllerAnimated_completion(false, nullptr);
    menu.reset();
    navigation.reset();
    ShareHost::registerHost(nullptr);
    SavePanelProvider::registerProvider(nullptr);
    PagesTest::TearDown();
}

// The page is set on the host and the menu before the menu is shown, so the rows are built for it.
// Another call replaces menu and navigation; a menu still on screen has to be dismissed first.
VLNShareViewControllerPtr ShareTest::presentMenu(const VLNTextDocumentViewControllerPtr& textPage, ns::UInteger presentOnOpen) {
    host->current = textPage;
    menu = std::make_shared<VLNShareViewController>();
    menu->pTextView = textPage->pTextView;
    menu->pDocument = textPage->pDocument;
    menu->pDocumentViewController = textPage;
    menu->pManagedObjectContext = context;
    menu->pPresentViewOnOpen = presentOnOpen;
    navigation = ui::NavigationController::initWithRootViewController(menu);
    presenter->presentViewController_animated_completion(navigation, true, nullptr);
    settle();
    return menu;
}

VLNDocumentViewControllerPtr ShareTest::previewPage(const std::string& relative, const std::string& bytes) {
    auto stored = VLNPage::insertNextPageIntoManagedObjectContext(context);
    auto document = VLNDocument::insertIntoManagedObjectContext(context);
    stored->setPDocument(document);
    // The file must exist before localFile reads its information for the remote document. For
    // "Scans/Scan.png" the document keeps that relative path and takes "Scan.png" as its name.
    writeFile(relative, bytes);
    auto remote = VLNRemoteDocument::insertIntoManagedObjectContext(context);
    remote->setPRemoteFile(localFile(relative));
    document->setPRemoteDocument(remote);
    document->setPRelativePath(ns::String(relative));
    document->setPName(ns::String(relative).lastPathComponent());
    auto preview = std::make_shared<VLNDocumentViewController>();
    preview->pDocument = document;
    preview->pPage = stored;
    return preview;
}

// Sets neither a text view nor a document on the menu: the preview page is given to the host
// alone, and the menu gets to it from there.
VLNShareViewControllerPtr ShareTest::presentMenuForPreview(const VLNDocumentViewControllerPtr& preview) {
    host->current = preview;
    menu = std::make_shared<VLNShareViewController>();
    menu->pManagedObjectContext = context;
    navigation = ui::NavigationController::initWithRootViewController(menu);
    presenter->presentViewController_animated_completion(navigation, true, nullptr);
    settle();
    return menu;
}

// Goes through the sections from the top and returns the first row whose title matches, so a title
// used twice finds the upper row. Rows without a cell are passed over.
std::optional<ui::IndexPath> ShareTest::indexPathTitled(const ns::String& labelKey) {
    auto table = menu->tableView();
    const ns::String title = ns::LocalizedString(labelKey);
    for (ns::Integer section = 0; section < table->numberOfSections(); ++section)
        for (ns::Integer row = 0; row < table->numberOfRowsInSection(section); ++row) {
            auto cell = table->displayRowAtIndexPath({section, row});
            if (cell && cell->textLabel()->text() == title) return ui::IndexPath{section, row};
        }
    return std::nullopt;
}

ui::TableViewCellPtr ShareTest::rowTitled(const ns::String& labelKey) {
    auto indexPath = indexPathTitled(labelKey);
    // The search stops at the matching row, so it is the row displayed last when its cell is asked
    // for.
    return indexPath ? menu->tableView()->cellForRowAtIndexPath(*indexPath) : nullptr;
}

bool ShareTest::tapRowTitled(const ns::String& labelKey) {
    auto indexPath = indexPathTitled(labelKey);
    if (!indexPath) return false;
    const bool tapped = driver().tapRow(menu->tableView(), *indexPath);
    settle();
    return tapped;
}

std::vector<std::string> ShareTest::topAlertButtons() {
    std::vector<std::string> titles;
    auto alert = driver().topAlert();
    if (!alert) return titles;
    for (const auto& title : alert->buttonTitles) titles.push_back(title.UTF8String());
    return titles;
}

// The first button with the title is tapped by its position in the alert. False means no alert, no
// such button or a refused tap; only an attempted tap lets time pass.
bool ShareTest::tapAlertButtonTitled(const ns::String& key) {
    auto alert = driver().topAlert();
    if (!alert) return false;
    const ns::String title = ns::LocalizedString(key);
    for (std::size_t index = 0; index < alert->buttonTitles.size(); ++index) {
        if (alert->buttonTitles[index] != title) continue;
        const bool tapped = driver().tapAlertButton(static_cast<ns::Integer>(index));
        settle();
        return tapped;
    }
    return false;
}
