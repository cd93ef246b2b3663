// What the open and save panels share: the panel is the bottom screen of its
// own navigation stack (never shown: the storage list above it hides its back
// button), it rebuilds the remembered folder stack on its first appearance,
// acts only on the events of screens in its own stack, keeps the bottom
// toolbar items of each screen, and presents the document picker for the
// cloud drive from the topmost screen.
#pragma once

#include "Dockra/Core/DXFolder.hpp"
#include "Dockra/UI/DXFolderViewController.hpp"
#include "Dockra/UI/DXStorageViewController.hpp"
#include "Platform/Services/Controllers/DocumentPickerViewController.hpp"
#include "Platform/UI/NavigationController.hpp"
#include "Toolkit/Additions/NYXNotificationObserver.hpp"

class NYXDocumentPickerViewController;

class DXPanelViewController : public ui::ViewController,
                              public ui::NavigationControllerDelegate,
                              public svc::DocumentPickerDelegate {
public:
    ~DXPanelViewController() override;

    const std::vector<DXFolderPtr>& pLastOpenedFolderHierarchy() const { return pLastOpenedFolderHierarchy_; }
    void setPLastOpenedFolderHierarchy(std::vector<DXFolderPtr> folders) { pLastOpenedFolderHierarchy_ = std::move(folders); }
    ns::ObjectPtr pPopoverController() const { return pPopoverController_.lock(); }
    void setPPopoverController(const ns::ObjectPtr& popover) { pPopoverController_ = popover; }
    ns::ObjectPtr pPopoverControllerButtonItem() const { return pPopoverControllerButtonItem_.lock(); }
    void setPPopoverControllerButtonItem(const ns::ObjectPtr& item) { pPopoverControllerButtonItem_ = item; }
    const std::shared_ptr<DXStorageViewController>& pStorageViewController() const { return pStorageViewController_; }
    const std::shared_ptr<NYXNotificationObserver>& pNotificationObserver() const { return pNotificationObserver_; }
    bool pInitialised() const { return pInitialised_; }
    // The document picker while it is on screen, else nil.
    const std::shared_ptr<NYXDocumentPickerViewController>& pDocumentPickerViewController() const { return pDocumentPicker_; }

    void viewDidLoad() override;
    // The first appearance builds the stack (see initialise).
    void viewWillAppear(bool animated) override;
    virtual void initialise() = 0;

    // Whether the object is one of the screens of this panel's navigation stack.
    bool isInOwnStack(const ns::Id& object) const;
    // A folder browser for the folder as the panels show them: all items as
    // the storage list shows them, home on a listing error, the library
    // store and the popover.
    std::shared_ptr<DXFolderViewController> folderBrowserForFolder(const DXFolderPtr& folder) const;
    // The bottom toolbar items the panel set for a screen (empty when none).
    static std::vector<ui::BarButtonItemPtr> toolbarItemsOfScreen(const ui::ViewController& screen);
    static void setToolbarItems_ofScreen(std::vector<ui::BarButtonItemPtr> items, const ui::ViewController& screen);
    // The panel whose stack the screen belongs to (for scripted sessions), or nil.
    static std::shared_ptr<DXPanelViewController> panelOfScreen(const ui::ViewControllerPtr& screen);
    // The key window's root screen followed through what it presents.
    static ui::ViewControllerPtr rootViewController();

protected:
    // The storage list with the panel's cancel and cloud-drive handlers
    // (holding the panel weakly) and its back button hidden.
    std::shared_ptr<DXStorageViewController> makeStorageList(ns::Block<void(DXPanelViewController&)> cancel,
                                                             ns::Block<void(DXPanelViewController&)> cloudDrive);
    // Presents the picker animated on the topmost screen with the panel as
    // its delegate; the bar tint of the shared appearance is cleared while it comes up.
    void presentDocumentPicker(const std::shared_ptr<NYXDocumentPickerViewController>& picker);
    void forgetDocumentPicker() { pDocumentPicker_.reset(); }
    // Posts that the cloud drive was opened (object: the panel) and gives the
    // file the picker named: its URL's last component as name, "/" and the
    // name as display path, the URL in its extras.
    DXFilePtr announceCloudDriveFileAtURL(const ns::URLPtr& url);
    // The browser made for the remembered stack's last folder on the first appearance.
    std::shared_ptr<DXFolderViewController> pPushedLastFolderViewController_;
    std::shared_ptr<DXStorageViewController> pStorageViewController_;
    std::shared_ptr<NYXNotificationObserver> pNotificationObserver_;
    std::vector<DXFolderPtr> pLastOpenedFolderHierarchy_;
    bool pInitialised_ = false;

    template <class T> std::shared_ptr<T> selfAs() {
        return std::static_pointer_cast<T>(std::static_pointer_cast<ui::Responder>(shared_from_this()));
    }
    // The folder browsers for the folders, the last one reusing the browser
    // pushed at the first appearance.
    std::vector<ui::ViewControllerPtr> folderBrowsersForFolders(const std::vector<DXFolderPtr>& folders);

private:
    std::weak_ptr<ns::Object> pPopoverController_;
    std::weak_ptr<ns::Object> pPopoverControllerButtonItem_;
    std::shared_ptr<NYXDocumentPickerViewController> pDocumentPicker_;
};
