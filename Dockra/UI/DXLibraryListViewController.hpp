// What the favourites and recent-item lists share: one section over a
// fetched-results controller of the library store, the folder title view
// as header, the folder browser's row with the item's name and its
// storage and parent folder as detail, the right-hand buttons rebuilt on
// every trait change, and the cancel notification. A record whose archived
// item no longer decodes is left out (one log line per fetch), so the list
// stays usable. Subclasses name the entity, sort key, texts and buttons.
#pragma once

#include "Dockra/UI/DXTableViewController.hpp"
#include "Platform/Data/FetchedResultsController.hpp"
#include "Platform/UI/Toolbar.hpp"

class DXFolderTitleView;
class DXFolderViewControllerCell;

class DXLibraryListViewController : public DXTableViewController, public cd::FetchedResultsControllerDelegate {
public:
    struct Texts {
        const char16_t* entityName;   // "DXRecentItem"
        const char16_t* sortKey;      // "pDate", descending
        const char16_t* titleKey;     // "DX_Recent"
        const char16_t* imageName;    // "FM_recent.png"
        const char16_t* cellIdentifier;
        const char16_t* cancelNotification;
        const char* missingContextMessage;
    };
    explicit DXLibraryListViewController(Texts texts) : texts_(texts) {}
    ~DXLibraryListViewController() override;

    const cd::ContextPtr& pManagedObjectContext() const { return pManagedObjectContext_; }
    const cd::FetchedResultsControllerPtr& pFetchedResultsController() const { return pFetchedResultsController_; }
    const std::shared_ptr<DXFolderTitleView>& pTitleView() const { return pTitleView_; }
    // The listed records in row order (those whose item decodes).
    const std::vector<cd::ManagedObjectPtr>& records() const { return records_; }
    // The record's file or folder.
    static ns::Id itemOfRecord(const cd::ManagedObjectPtr& record);
    // The row's detail text: "STORAGE: PARENT", or the storage's name alone at the top.
    static ns::String detailTextForItem(const ns::Id& item);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void createFetchedResultsController();
    void registerToNotificationCenter();
    void unregisterFromNotificationCenter();
    virtual void updateButtonsVisibility() = 0;
    void onCancelButtonTap(const ns::ObjectPtr& sender);
    void controllerDidChangeContent(cd::FetchedResultsController& controller) override;

    ns::Integer tableView_numberOfRowsInSection(ui::TableView&, ns::Integer section) override;
    ui::ViewPtr tableView_viewForHeaderInSection(ui::TableView&, ns::Integer section) override;
    double tableView_heightForHeaderInSection(ui::TableView&, ns::Integer) override { return 50; }

protected:
    // A row cell from the nib "DXFolderViewControllerCell" with the record's item shown.
    std::shared_ptr<DXFolderViewControllerCell> createFolderViewControllerCell();
    std::shared_ptr<DXFolderViewControllerCell> cellForRecord(ui::TableView& table, const cd::ManagedObjectPtr& record);
    void configureAppearanceForCell(ui::TableViewCell& cell);
    void postNotification(const ns::String& name, const ns::Dictionary& userInfo = {});
    bool viewHasWindowWidth();
    void refreshRecords();
    cd::ManagedObjectPtr recordAt(ns::Integer row) const;

private:
    Texts texts_;
    cd::ContextPtr pManagedObjectContext_;
    cd::FetchedResultsControllerPtr pFetchedResultsController_;
    std::shared_ptr<DXFolderTitleView> pTitleView_;
    std::vector<cd::ManagedObjectPtr> records_;
    ns::ObjectPtr traitsObserver_;
};
