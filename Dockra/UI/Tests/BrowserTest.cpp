/*
 * Drives the folder browser in tests, with scripted storages that answer on demand and the local
 * storage working on real files. SetUp starts the library and then a notification recorder; a test
 * builds folders and files, calls show() to put a screen up, and answers its listing with
 * complete(). The remaining helpers read the rows and the top alert as plain strings, or tap
 * buttons and let the transition pass. They all act on the one screen and driver of the fixture,
 * so each step must settle before the next one reads.
 */
#include "Dockra/UI/Tests/BrowserTest.hpp"

#include "Dockra/UI/DXBrowserInterfaces.hpp"
#include "Dockra/UI/DXFolderTitleView.hpp"
#include "Platform/Foundation/Services/FileManager.hpp"
#include "Platform/UI/AlertView.hpp"
#include "Platform/UI/TextField.hpp"
#include "Toolkit/Alerts/NYXAlertView.hpp"

namespace browser_testing {

// Built on the first call, not at program start, so the name constants from other source files are
// initialized by then.
const std::vector<ns::String>& browserNotificationNames() {
    static const std::vector<ns::String> names = {
        DXFolderViewControllerDidOpen, DXFolderViewControllerDidSelectFileNotification, DXFolderViewControllerDidUnselectFileNotification,
        DXFolderViewControllerDidCancelNotification, DXFolderViewControllerDidPressHomeButtonNotification, DXFolderDoesNotExistNotification,
        DXDidRenameFileNotification, DXDidRenameFolderNotification, DXDidDeleteFileNotification, DXDidDeleteFolderNotification};
    return names;
}

// The base fixture goes first, as it provides the scripted storage and the documents folder used
// here. The recorder comes last, so that notifications posted during set-up don't show up in a
// test's results.
void BrowserTest::SetUp() {
    ScriptedStorageFixture<ui::testing::UITest>::SetUp();
    // The list is shared by all alerts in the process, so entries from an earlier test could
    // otherwise leak into this one.
    NYXAlertView::getShownAlertViewsList().clear();
    // The note service shares the scripted storage, for its folder rules.
    DXDockra::registerStorageFactory(DXStorageTypeEvernote, [this](const ns::Dictionary&) { return scripted_; });
    makeFolder("Repository");
    startLibrary();
    // The base fixture's library kept its store in Documents itself.
    for (const char* leftover : {"Dockra.sqlite", "Dockra.sqlite-shm", "Dockra.sqlite-wal"})
        ns::FileManager::defaultManager().removeItemAtPath_error(documents(leftover), nullptr);
    posted_ = std::make_unique<ns::testing::NotificationRecorder>(browserNotificationNames());
}

// The options are a copy, and the three keys set here replace the caller's values; any other
// option passes through unchanged.
void BrowserTest::startLibrary(ns::Dictionary options) {
    options.setObject_forKey(ns::Id(ns::Array{ns::Id(DXStorageTypeLocal), ns::Id(DXStorageTypeBox), ns::Id(DXStorageTypeOwnCloud),
                                              ns::Id(DXStorageTypeEvernote)}),
                             DXDockraOptionsKeySupportedStorages);
    // As the app keeps it: the library store in Documents/Repository, which the browser hides.
    options.setObject_forKey(ns::Id(ns::String(u"Repository")), DXDockraOptionsKeyDatabaseFilesDirectory);
    options.setObject_forKey(ns::Id(ns::Array{ns::Id(ns::String(u"Repository"))}), DXDockraOptionsKeyLocalStorageHiddenFoldersPaths);
    DXDockra::initializeWithOptions(options);
}

// The recorder and the screens are released before the base fixture takes down what they were
// running on.
void BrowserTest::TearDown() {
    posted_.reset();
    navigation_.reset();
    NYXAlertView::getShownAlertViewsList().clear();
    ScriptedStorageFixture<ui::testing::UITest>::TearDown();
}

// Missing parent folders are created too, so "A/B" works in one call. Errors are not reported: a
// failure shows only in what the test checks later.
void BrowserTest::makeFolder(const char* relative) {
    ns::FileManager::defaultManager().createDirectoryAtPath_withIntermediateDirectories_error(documents(relative), true, nullptr);
}

// The name and the readable path are fixed, whatever path is given, so the result stands for the
// top folder of a storage.
DXFolderPtr BrowserTest::scriptedFolder(const char* path, const DXStorageType& type) {
    auto folder = std::make_shared<DXFolder>();
    folder->setPStorageType(type);
    folder->setPName(ns::String(u"Root"));
    folder->setPPath(ns::String(path));
    folder->setPHumanRedablePath(ns::String(u"/"));
    return folder;
}

// The item sits directly under the root: "a.txt" gets the path "/a.txt", both as path and as
// readable path.
DXFilePtr BrowserTest::scriptedFile(const char* name, const DXStorageType& type) {
    auto file = std::make_shared<DXFile>();
    file->setPStorageType(type);
    file->setPName(ns::String(name));
    file->setPPath(ns::String(std::string("/") + name));
    file->setPHumanRedablePath(ns::String(std::string("/") + name));
    return file;
}

// Builds its paths like scriptedFile, so it can be listed beside files in the same answer.
DXFolderPtr BrowserTest::scriptedSubfolder(const char* name, const DXStorageType& type) {
    auto folder = std::make_shared<DXFolder>();
    folder->setPStorageType(type);
    folder->setPName(ns::String(name));
    folder->setPPath(ns::String(std::string("/") + name));
    folder->setPHumanRedablePath(ns::String(std::string("/") + name));
    return folder;
}

std::shared_ptr<DXFolderViewController> BrowserTest::show(const DXFolderPtr& folder) {
    auto screen = DXFolderViewController::initWithFolder_andStoryboard(folder, DXBrowserInterfaces::mainStoryboard());
    // The fixture holds the navigation controller, which keeps the screen alive until TearDown or
    // the next show().
    navigation_ = ui::NavigationController::initWithRootViewController(screen);
    showRoot(navigation_);
    runUntilIdle();
    // The local storage lists on a background queue; the indicator stops when the answer is in.
    if (folder->pStorageType() == DXStorageTypeLocal)
        runUntil([&] { return !screen->pTitleView()->pActivityIndicator()->isAnimating(); }, 10.0);
    return screen;
}

// With an error the items are ignored and an empty result is sent. Only the latest request is
// answered, so a test with several pending must complete the others itself.
void BrowserTest::complete(const ns::Array& items, const ns::ErrorPtr& error) {
    lastRequest()->complete(error ? ns::Id() : ns::Id(items), error);
    runUntilIdle();
}

// Covers section 0 only. A row without text adds an empty string, so positions in the result match
// row indexes.
std::vector<std::string> BrowserTest::titles(DXFolderViewController& screen) {
    std::vector<std::string> out;
    auto table = screen.pTableView();
    for (ns::Integer i = 0; i < table->numberOfRowsInSection(0); ++i)
        out.push_back(table->displayRowAtIndexPath({0, i})->textLabel()->text().value_or(ns::String()).UTF8String());
    return out;
}

ui::TableViewCellPtr BrowserTest::row(DXFolderViewController& screen, ns::Integer index) {
    return screen.pTableView()->displayRowAtIndexPath({0, index});
}

// Gives the first match when names repeat, and -1 when none matches, which must not be passed on
// to row(). With the titles "A" and "B", asking for "B" gives 1.
ns::Integer BrowserTest::rowNamed(DXFolderViewController& screen, const char* name) {
    auto all = titles(screen);
    for (std::size_t i = 0; i < all.size(); ++i)
        if (all[i] == name) return static_cast<ns::Integer>(i);
    return -1;
}

// Joins title, message and buttons, such as "Title|Text|OK,Info". An absent title or message
// leaves its place empty, as in "|Text|OK", while no alert at all gives an empty string.
std::string BrowserTest::alertLine() {
    auto alert = driver().topAlert();
    if (!alert) return "";
    std::string line = alert->title.value_or(ns::String()).UTF8String() + "|" + alert->message.value_or(ns::String()).UTF8String() + "|";
    for (std::size_t i = 0; i < alert->buttonTitles.size(); ++i)
        line += (i ? "," : "") + alert->buttonTitles[i].UTF8String();
    return line;
}

void BrowserTest::answerAlert(ns::Integer index) {
    // A failed assertion leaves only this helper, and the test that called it goes on.
    ASSERT_TRUE(driver().tapAlertButton(index)) << alertLine();
    // Lets the closing transition run out, so that what follows the dismissal has its turn before
    // the next step.
    advanceBy(ui::cAlertTransitionDuration);
}

// The marker returned without a prompt keeps that case apart from a prompt whose field is empty.
std::string BrowserTest::promptText() {
    auto alert = driver().topAlert();
    auto view = alert ? std::dynamic_pointer_cast<ui::AlertView>(alert->alert) : nullptr;
    auto field = view ? view->textFieldAtIndex(0) : nullptr;
    return field ? field->text().UTF8String() : "<no prompt>";
}

// The text is set before the tap because the prompt reads its field on dismissal. For the name
// prompt, button 0 cancels and button 1 confirms. The assertions stop the helper before a missing
// alert or field is used.
void BrowserTest::answerPrompt(const char* text, ns::Integer button) {
    auto alert = driver().topAlert();
    ASSERT_TRUE(alert) << "no prompt";
    auto field = std::dynamic_pointer_cast<ui::AlertView>(alert->alert)->textFieldAtIndex(0);
    ASSERT_TRUE(field) << "the top alert has no text field";
    field->setText(ns::String(text));
    answerAlert(button);
}

// Goes through the bar button as a user would, so the test fails if the button can't be tapped.
void BrowserTest::edit(DXFolderViewController& screen) {
    ASSERT_TRUE(driver().tapBarButtonItem(screen.pEditButtonItem()));
    runUntilIdle();
}

}  // namespace browser_testing
