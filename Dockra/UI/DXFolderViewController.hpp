// The storage library's screen for one folder of one storage: its children
// (filtered, sorted, files and folders mixed) in a one-section table with
// the folder's title view as header; a tapped file is posted as chosen, a
// tapped folder pushes a new screen of the same kind. It reports only by
// notifications (DXBrowserNotifications.hpp), follows the batch move and
// copy notifications of every sender, shows the library's multi-file
// selection in a bar under the table, and in edit mode renames, deletes,
// creates folders, toggles favourites and moves or copies the selected
// files here (DXFolderViewController+Editing.cpp).
//
// Example:
//   auto screen = DXFolderViewController::initWithFolder_andStoryboard(
//       DXDockra::sharedKit()->rootFolderForStorageType(DXStorageTypeLocal), DXBrowserInterfaces::mainStoryboard());
//   navigation->pushViewController_animated(screen, true);   // lists on its first appearance
#pragma once

#include "Dockra/UI/DXFileController.hpp"
#include "Dockra/Core/DXFolder.hpp"
#include "Dockra/Core/DXFolderHolding.hpp"
#include "Dockra/Core/DXLibraryItems.hpp"
#include "Dockra/UI/DXBrowserNotifications.hpp"
#include "Platform/Data/ManagedObjectContext.hpp"
#include "Platform/UI/Button.hpp"
#include "Platform/UI/LayoutConstraint.hpp"
#include "Platform/UI/TableView.hpp"
#include "Platform/UI/Toolbar.hpp"
#include "Platform/UI/ViewController.hpp"

#include <map>

namespace ns {
class Notification;
}
class DXFolderTitleView;
class DXFolderViewControllerCell;
class NYXAlertView;

class DXFolderViewController final : public ui::ViewController,
                                     public ui::TableViewDelegate,
                                     public ui::TableViewDataSource,
                                     public DXFolderHolding {
public:
    DXFolderViewController() = default;
    ~DXFolderViewController() override;
    // The scene "DXFolderViewController" of the storyboard, for the folder; nil when the storyboard has no such screen.
    static std::shared_ptr<DXFolderViewController> initWithFolder_andStoryboard(const DXFolderPtr& folder,
                                                                                const std::shared_ptr<ui::Storyboard>& storyboard);

    // ---- fields ------------------------------------------------------------------------
    DXFolderPtr pFolder() const override { return pFolder_; }
    // The rows in row order (DXFile and DXFolder), always filtered and sorted.
    const ns::Array& pChildren() const { return pChildren_; }
    const cd::ContextPtr& pManagedObjectContext() const { return pManagedObjectContext_; }
    void setPManagedObjectContext(cd::ContextPtr context) { pManagedObjectContext_ = std::move(context); }
    const DXFilePtr& pSelectedFile() const { return pSelectedFile_; }
    const DXFilePtr& pFileToSelectAfterListingSuccess() const { return pFileToSelectAfterListingSuccess_; }
    void setPFileToSelectAfterListingSuccess(DXFilePtr file) { pFileToSelectAfterListingSuccess_ = std::move(file); }
    bool pAllItemsEnabled() const { return pAllItemsEnabled_; }
    void setPAllItemsEnabled(bool enabled) { pAllItemsEnabled_ = enabled; }
    bool pGoHomeOnListingError() const { return pGoHomeOnListingError_; }
    void setPGoHomeOnListingError(bool goHome) { pGoHomeOnListingError_ = goHome; }
    bool pDidRequestFolderChildren() const { return pDidRequestFolderChildren_; }
    // Whether the listing has answered (rows or a failure), and the failure of the last one.
    bool isListingFinished() const { return listingFinished_; }
    const ns::ErrorPtr& lastListingError() const { return lastListingError_; }
    // The popover that hosts the panel; nil outside a popover.
    ns::ObjectPtr pPopoverController() const { return pPopoverController_.lock(); }
    void setPPopoverController(const ns::ObjectPtr& popover) { pPopoverController_ = popover; }

    std::shared_ptr<ui::TableView> pTableView() const { return pTableView_.lock(); }
    std::shared_ptr<ui::View> pSelectionView() const { return pSelectionView_.lock(); }
    std::shared_ptr<ui::LayoutConstraint> pSelectionViewHeight() const { return pSelectionViewHeight_.lock(); }
    std::shared_ptr<ui::LayoutConstraint> pTableViewBottomMargin() const { return pTableViewBottomMargin_.lock(); }
    std::shared_ptr<ui::Label> pSelectedFilesLabel() const { return pSelectedFilesLabel_.lock(); }
    std::shared_ptr<ui::Button> pClearSelectionButton() const { return pClearSelectionButton_.lock(); }
    std::shared_ptr<ui::Button> pApplySelectionButton() const { return pApplySelectionButton_.lock(); }

    const ui::BarButtonItemPtr& pHomeButtonItem() const { return pHomeButtonItem_; }
    const ui::BarButtonItemPtr& pCancelButtonItem() const { return pCancelButtonItem_; }
    const ui::BarButtonItemPtr& pEditButtonItem() const { return pEditButtonItem_; }
    const ui::BarButtonItemPtr& pDoneButtonItem() const { return pDoneButtonItem_; }
    const ui::BarButtonItemPtr& pNewFolderButtonItem() const { return pNewFolderButtonItem_; }
    const std::vector<ui::BarButtonItemPtr>& pRightBarButtonItems() const { return pRightBarButtonItems_; }
    const std::shared_ptr<DXFolderTitleView>& pTitleView() const { return pTitleView_; }
    const std::shared_ptr<NYXAlertView>& pProgressAlertView() const { return pProgressAlertView_; }
    const std::shared_ptr<DXFileController>& pFileController() const { return pFileController_; }
    // The line-break mode stored for the item object (tail for one never tapped).
    ui::LineBreakMode lineBreakModeForItem(const ns::Id& item) const;

    // ---- lifecycle -----------------------------------------------------------------------
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewWillTransitionToSize(const ui::Size& size) override;

    // ---- listing -------------------------------------------------------------------------
    void createButtons();
    void updateButtonsVisibility();
    void finishListingFolder();
    ns::Array filteredChildrenArrayForFolderContents(const ns::Array& contents) const;
    ns::Array sortedChildrenArrayForFolderContents(const ns::Array& contents) const;
    std::optional<ui::IndexPath> indexPathForItem(const ns::Id& item) const;
    DXFilePtr fileWithName(const ns::String& name) const;
    DXFolderPtr folderWithName(const ns::String& name) const;
    void updateFolderChildrenWithNewFile(const DXFilePtr& file);
    void updateFolderChildrenWithNewFolder_scroll(const DXFolderPtr& folder, bool scroll);
    void updateFolderChildrenByRemovingFile(const DXFilePtr& file);
    void handleItemSelectionForChoosingFile(const ns::Id& item, const ui::IndexPath& indexPath);
    void updateSelectionViewAnimated(bool animated);
    // Whether a favourite of the library store holds the item.
    bool isFavourite(const ns::Id& item) const;

    // ---- edit mode and operations (DXFolderViewController+Editing.cpp) --------------------
    void onEditButtonClick(const ns::ObjectPtr& sender);
    void onDoneButtonClick(const ns::ObjectPtr& sender);
    void onNewFolderButtonClick(const ns::ObjectPtr& sender);
    void onSelectedItemsActionButtonTap(const ns::ObjectPtr& sender);
    void onSelectedItemsCancelButtonTap(const ns::ObjectPtr& sender);
    void unselectAllItems();
    bool storageSupportsFoldersCreation() const;
    ns::String nameForCreatingNewFolder() const;
    ns::String finalNameForRenamingFile_toNewName(const DXFilePtr& file, const ns::String& name) const;
    void handleItemSelectionForRenaming(const ns::Id& item);
    void handleUserSelectedName_forRenamingFile(const ns::String& name, const DXFilePtr& file);
    void handleUserSelectedName_forRenamingFolder(const ns::String& name, const DXFolderPtr& folder);
    void renameFile_to(const DXFilePtr& file, const ns::String& name);
    void renameFolder_to(const DXFolderPtr& folder, const ns::String& name);
    void deleteFile(const DXFilePtr& file);
    void deleteFolder(const DXFolderPtr& folder);
    void showBusyViewWithTitle_modifiedItem(const ns::String& titleKey, const ns::Id& item);
    void showBusyViewWithTitle_message_modifiedItem(const ns::String& titleKey, const std::optional<ns::String>& message,
                                                    const ns::Id& item);
    void hideBusyView();
    void toggleFavouriteItem_withCell(const ns::Id& item, DXFolderViewControllerCell& cell);
    void addItemToFavourites(const ns::Id& item);
    DXFavouriteItemPtr favouriteItemForItem(const ns::Id& item) const;
    void moveSelectedItems();
    void copySelectedItems();

    // ---- table ---------------------------------------------------------------------------
    ns::Integer tableView_numberOfRowsInSection(ui::TableView&, ns::Integer section) override;
    ui::TableViewCellPtr tableView_cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) override;
    void tableView_commitEditingStyle_forRowAtIndexPath(ui::TableView&, ui::TableViewCellEditingStyle style,
                                                        const ui::IndexPath& indexPath) override;
    void tableView_willDisplayCell_forRow(ui::TableView&, ui::TableViewCell& cell, ns::Integer row) override;
    void tableView_willDisplayHeaderView_forSection(ui::TableView&, ui::View& view, ns::Integer section) override;
    void tableView_willDisplayFooterView_forSection(ui::TableView&, ui::View& view, ns::Integer section) override;
    void tableView_didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) override;
    ui::TableViewCellEditingStyle tableView_editingStyleForRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) override;
    bool tableView_shouldIndentWhileEditingRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) override;
    ui::ViewPtr tableView_viewForHeaderInSection(ui::TableView&, ns::Integer section) override;
    double tableView_heightForHeaderInSection(ui::TableView&, ns::Integer section) override;

    // The selection bar's heights and its animation.
    static constexpr double cSelectionViewPortraitHeight = 44;
    static constexpr double cSelectionViewLandscapeHeight = 32;
    static constexpr double cSelectionViewAnimationDuration = 0.16;
    // The pauses after a confirmed prompt and before a new folder's row appears.
    static constexpr double cPromptDelay = 0.5;
    static constexpr double cNewRowDelay = 0.3;

    ns::String className() const override { return u"DXFolderViewController"; }

private:
    std::shared_ptr<DXFolderViewController> self() {
        return std::static_pointer_cast<DXFolderViewController>(std::static_pointer_cast<ui::Responder>(shared_from_this()));
    }
    void listFolder();
    void handleListingError(const ns::ErrorPtr& error);
    void applyInboxRuleThenFinish();
    void selectFileAfterListing();
    void configureAppearance();
    void configureAppearanceForCell(ui::TableViewCell& cell);
    void configureCell_forItem(DXFolderViewControllerCell& cell, const ns::Id& item);
    void setLineBreakMode_forItem(ui::LineBreakMode mode, const ns::Id& item);
    void observeNotifications();
    void handleDidMoveOrCopyFile(const ns::Notification& notification, bool moved);
    void handleSelectedFilesChanged(const ns::Notification& notification);
    // Inserts the item into the sorted rows (nothing when the filter drops it).
    void insertChildSorted(const ns::Id& item, bool scroll);
    void setNavigationItems(const std::vector<ui::BarButtonItemPtr>& left, const std::vector<ui::BarButtonItemPtr>& right);
    void setToolbarHidden(bool hidden);
    void startFolderCreation();
    void presentRenamePrompt(const ns::Id& item);
    void postNotification(const ns::String& name, const ns::Dictionary& userInfo = {});

    DXFolderPtr pFolder_;
    ns::Array pChildren_;
    cd::ContextPtr pManagedObjectContext_;
    DXFilePtr pSelectedFile_;
    DXFilePtr pFileToSelectAfterListingSuccess_;
    bool pAllItemsEnabled_ = false;
    bool pGoHomeOnListingError_ = false;
    bool pDidRequestFolderChildren_ = false;
    bool listingFinished_ = false;
    ns::ErrorPtr lastListingError_;
    std::weak_ptr<ns::Object> pPopoverController_;
    std::weak_ptr<ui::TableView> pTableView_;
    std::weak_ptr<ui::View> pSelectionView_;
    std::weak_ptr<ui::LayoutConstraint> pSelectionViewHeight_;
    std::weak_ptr<ui::LayoutConstraint> pTableViewBottomMargin_;
    std::weak_ptr<ui::Label> pSelectedFilesLabel_;
    std::weak_ptr<ui::Button> pClearSelectionButton_;
    std::weak_ptr<ui::Button> pApplySelectionButton_;
    ui::BarButtonItemPtr pHomeButtonItem_;
    ui::BarButtonItemPtr pCancelButtonItem_;
    ui::BarButtonItemPtr pEditButtonItem_;
    ui::BarButtonItemPtr pDoneButtonItem_;
    ui::BarButtonItemPtr pNewFolderButtonItem_;
    std::vector<ui::BarButtonItemPtr> pRightBarButtonItems_;
    std::shared_ptr<DXFolderTitleView> pTitleView_;
    std::shared_ptr<NYXAlertView> pProgressAlertView_;
    // Per item object (identity, not equality); the weak pointer tells a
    // gone item from a new one at the same address.
    std::map<const ns::Object*, std::pair<std::weak_ptr<ns::Object>, ui::LineBreakMode>> pLineBreakModeForItem_;
    std::shared_ptr<DXFileController> pFileController_;
    std::vector<ns::ObjectPtr> observers_;
};
