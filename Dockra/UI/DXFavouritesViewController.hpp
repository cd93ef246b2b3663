// The favourite files and folders of the storage library, highest index
// first. Outside edit mode a tapped row (file or folder) is posted for the
// hosting panel. In edit mode each row's star marks its favourite for
// removal (a tap on the row toggles it too); the marks are removed, with
// one save, when editing ends by Done or when the list goes away.
#pragma once

#include "Dockra/Core/DXLibraryItems.hpp"
#include "Dockra/UI/DXLibraryListViewController.hpp"

inline const ns::String DXFavouritesViewControllerDidSelectFavouriteItemNotification =
    u"DXFavouritesViewControllerDidSelectFavouriteItemNotification";
inline const ns::String DXFavouritesViewControllerKeyFavouriteItem = u"DXFavouritesViewControllerKeyFavouriteItem";
inline const ns::String DXFavouritesViewControllerDidCancelNotification = u"DXFavouritesViewControllerDidCancelNotification";

class DXButton;

class DXFavouritesViewController final : public DXLibraryListViewController {
public:
    DXFavouritesViewController();

    const ui::BarButtonItemPtr& pEditButton() const { return pEditButton_; }
    const ui::BarButtonItemPtr& pDoneButton() const { return pDoneButton_; }
    const ui::BarButtonItemPtr& pCancelButton() const { return pCancelButton_; }
    const std::vector<ui::BarButtonItemPtr>& pRightButtons() const { return pRightButtons_; }
    const std::vector<ui::BarButtonItemPtr>& pEditModeRightButtons() const { return pEditModeRightButtons_; }
    const std::vector<DXFavouriteItemPtr>& pFavouriteItemsToDelete() const { return pFavouriteItemsToDelete_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void createButtons();
    void updateButtons();
    void updateButtonsVisibility() override;
    void onEditButtonTap(const ns::ObjectPtr& sender);
    void onDoneButtonTap(const ns::ObjectPtr& sender);
    void onFavouriteButtonTap(const ns::ObjectPtr& sender);
    void handleEditingFinished();

    ui::TableViewCellPtr tableView_cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
    void tableView_didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) override;
    ui::TableViewCellEditingStyle tableView_editingStyleForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override {
        return ui::TableViewCellEditingStyle::None;
    }
    bool tableView_shouldIndentWhileEditingRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return false; }

    ns::String className() const override { return u"DXFavouritesViewController"; }

private:
    bool isMarked(const DXFavouriteItemPtr& item) const;
    void setMarked(const DXFavouriteItemPtr& item, bool marked);

    ui::BarButtonItemPtr pEditButton_;
    ui::BarButtonItemPtr pDoneButton_;
    ui::BarButtonItemPtr pCancelButton_;
    std::vector<ui::BarButtonItemPtr> pRightButtons_;
    std::vector<ui::BarButtonItemPtr> pEditModeRightButtons_;
    std::vector<DXFavouriteItemPtr> pFavouriteItemsToDelete_;
};
