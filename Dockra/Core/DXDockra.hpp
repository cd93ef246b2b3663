// The library facade: the options the app starts the library with, one
// storage object per supported storage type, the names, icons and root
// folders of the storage types, hidden local items, the library bundle and
// the routing of service-login URLs. A process-wide singleton.
//
// Storages other than the local one are made by factories that their
// providers register (DXDockra::registerStorageFactory); a supported type
// without a factory has no storage object and its items report code 10.
#pragma once

#include "Dockra/Core/DXApperance.hpp"
#include "Dockra/Core/DXENMLUtility.hpp"
#include "Dockra/Core/DXFile.hpp"
#include "Dockra/Core/DXStorage.hpp"
#include "Platform/Foundation/Services/Bundle.hpp"
#include "Platform/Foundation/Services/URL.hpp"

#include <map>

// Option keys; the library reads the first eight, the others belong to the storages and panels.
inline const ns::String DXDockraOptionsKeySupportedStorages = u"DXDockraOptionsKeySupportedStorages";
inline const ns::String DXDockraOptionsKeyDisableLocalFoldersCreating = u"DXDockraOptionsKeyDisableLocalFoldersCreating";
inline const ns::String DXDockraOptionsKeyDisableEditableFileCopy = u"DXDockraOptionsKeyDisableEditableFileCopy";
inline const ns::String DXDockraOptionsKeyEnableFileCopyAndMove = u"DXDockraOptionsKeyEnableFileCopyAndMove";
inline const ns::String DXDockraOptionsKeyLocalStorageInitialDirectory = u"DXDockraOptionsKeyLocalStorageInitialDirectory";
inline const ns::String DXDockraOptionsKeyLocalStorageHiddenFoldersPaths = u"DXDockraOptionsKeyLocalStorageHiddenFoldersPaths";
inline const ns::String DXDockraOptionsKeyLocalStorageHiddenFilesPaths = u"DXDockraOptionsKeyLocalStorageHiddenFilesPaths";
inline const ns::String DXDockraOptionsKeyDatabaseFilesDirectory = u"DXDockraOptionsKeyDatabaseFilesDirectory";
inline const ns::String DXDockraOptionsKeyICloudDriveUTIs = u"DXDockraOptionsKeyICloudDriveUTIs";
inline const ns::String DXDockraOptionsKeyDropboxAppKey = u"DXDockraOptionsKeyDropboxAppKey";
inline const ns::String DXDockraOptionsKeyDropboxAppSecret = u"DXDockraOptionsKeyDropboxAppSecret";
inline const ns::String DXDockraOptionsKeyBoxClientId = u"DXDockraOptionsKeyBoxClientId";
inline const ns::String DXDockraOptionsKeyBoxClientSecret = u"DXDockraOptionsKeyBoxClientSecret";
inline const ns::String DXDockraOptionsKeyEvernoteConsumerKey = u"DXDockraOptionsKeyEvernoteConsumerKey";
inline const ns::String DXDockraOptionsKeyEvernoteConsumerSecret = u"DXDockraOptionsKeyEvernoteConsumerSecret";
inline const ns::String DXDockraOptionsKeyEvernoteSessionHost = u"DXDockraOptionsKeyEvernoteSessionHost";
inline const ns::String DXDockraOptionsKeyGoogleDriveClientId = u"DXDockraOptionsKeyGoogleDriveClientId";
inline const ns::String DXDockraOptionsKeyGoogleDriveClientSecret = u"DXDockraOptionsKeyGoogleDriveClientSecret";
inline const ns::String DXDockraOptionsKeyOneDriveClientId = u"DXDockraOptionsKeyOneDriveClientId";

inline const ns::String DXDropboxSessionAuthorizationNotification = u"DXDropboxSessionAuthorizationNotification";
inline const ns::String DXBoxSessionAuthorizationCancelledNotification = u"DXBoxSessionAuthorizationCancelledNotification";
// Posted by handleDidBecomeActive (object: the facade), after the registered
// handler ran; sign-ins in a browser learn from it that the app is back.
inline const ns::String DXDockraDidBecomeActiveNotification = u"DXDockraDidBecomeActiveNotification";
inline const ns::String DXTraitsCollectionDidChangeNotification = u"DXTraitsCollectionDidChangeNotification";
inline const ns::String DXTraitsCollectionDidChangeNotificationKeyPreviousTraitsCollection =
    u"DXTraitsCollectionDidChangeNotificationKeyPreviousTraitsCollection";

// Scheme prefixes of the service-login redirects the app hands to handleOpenUrl.
inline const ns::String DXDropboxURLSchemePrefix = u"db-";
inline const ns::String DXBoxURLSchemePrefix = u"boxsdk-";
inline const ns::String DXEvernoteURLSchemePrefix = u"en-";

// Host names of the note service, filled by initializeOptionsConstants from
// what the note-service client registered (empty until then).
extern ns::String DXEvernoteSessionHostChina;
extern ns::String DXEvernoteSessionHostProduction;
extern ns::String DXEvernoteSessionHostSandbox;

namespace cd {
class ManagedObjectModel;
class PersistentStoreCoordinator;
class ManagedObjectContext;
}  // namespace cd
class DXRecentItem;
class DXFavouriteItem;

// Posted when files were selected or unselected for a batch copy or move.
inline const ns::String DXDidChangeSelectedFilesNotification = u"DXDidChangeSelectedFilesNotification";
inline const ns::String DXDidChangeSelectedFilesNotificationKeyChangedFiles = u"DXDidChangeSelectedFilesNotificationKeyChangedFiles";

class DXDockra;
using DXDockraPtr = std::shared_ptr<DXDockra>;

class DXDockra final : public ns::Object {
public:
    // ---- start -----------------------------------------------------------------
    static void initializeOptionsConstants();
    // Replaces the shared instance; initializeOptionsConstants must have run.
    static void initializeWithOptions(const ns::Dictionary& options);
    static DXDockraPtr sharedKit();
    // Whether initializeWithOptions has made the shared instance.
    static bool isInitialized();
    explicit DXDockra(const ns::Dictionary& options);
    ~DXDockra() override;

    // ---- provider registries (filled by the cloud providers at start) ------------
    using StorageFactory = ns::Block<DXStoragePtr(const ns::Dictionary& options)>;
    static void registerStorageFactory(const DXStorageType& type, StorageFactory factory);
    static void setEvernoteSessionHosts(const ns::String& china, const ns::String& production, const ns::String& sandbox);
    // A handler of login redirects for one scheme prefix; its answer is the
    // authorization result (posted with the Dropbox notification) or nil.
    using LoginURLHandler = ns::Block<ns::Id(const ns::URLPtr& url)>;
    static void setLoginURLHandler(const ns::String& schemePrefix, LoginURLHandler handler);
    // Whether a login handler is set for the URL's scheme: the address a
    // service's sign-in page sends back, whether or not a sign-in waits for it.
    static bool isLoginURL(const ns::URLPtr& url);
    static void setDidBecomeActiveHandler(ns::Block<void()> handler);

    // ---- storages ---------------------------------------------------------------
    // A new storage of the type; nil (and a log line) when no factory makes it.
    static DXStoragePtr storageForType_withOptions(const DXStorageType& type, const ns::Dictionary& options);
    DXStoragePtr storageForType(const std::optional<DXStorageType>& type) const;
    ns::String rootFolderPathForStorageType(const DXStorageType& type) const;
    DXFolderPtr rootFolderForStorageType(const DXStorageType& type) const;
    ns::String basePathForStorageType(const DXStorageType& type) const;

    // ---- names and icons ------------------------------------------------------
    std::optional<ns::String> nameForStorageType(const DXStorageType& type) const;
    std::optional<ns::String> shortNameForStorageType(const DXStorageType& type) const;
    std::optional<ns::String> iconImageNameForStorageType(const std::optional<DXStorageType>& type) const;
    // Icon image names by the appearance's file icon styles (the folder
    // styles are not consulted): nil for a style without icons.
    std::optional<ns::String> fileIconImageName() const;
    std::optional<ns::String> folderIconImageName() const;
    std::optional<ns::String> fileHighlitedIconImageName() const;
    std::optional<ns::String> folderHighlitedIconImageName() const;
    ns::String disclosureIndicatorImageName() const { return u"FM_folder_Acc"; }
    // The library's resources: "DockraBundle.bundle" in the main bundle (nil without it).
    ns::BundlePtr pBundle() const;

    // ---- hidden local items -----------------------------------------------------
    bool isFolderHidden(const DXFolder& folder) const;
    bool isFileHidden(const DXFile& file) const;
    bool isItemHidden(const ns::ObjectPtr& item) const;

    // ---- URLs, activation, traits ----------------------------------------------
    bool handleOpenUrl(const ns::URLPtr& url);
    void handleDidBecomeActive(const ns::Id& ignored);
    void traitCollectionDidChangeHandler(const ns::Id& previousTraitCollection);

    // ---- notes --------------------------------------------------------------------
    using ENMLCompletion = ns::Block<void(const std::optional<ns::String>& html, const ns::ErrorPtr& error)>;
    // The note's HTML page with the resources in the file's extras
    // (DXFileExtraKeyEvernoteResources); the completion runs once, on the
    // main queue, in a later turn: the HTML, or nil and the error.
    void convertENML_forEvernoteFile_withCompletion(const ns::String& enml, const DXFilePtr& file, ENMLCompletion completion);
    const std::shared_ptr<DXENMLUtility>& pENMLUtility() const { return pENMLUtility_; }
    void setPENMLUtility(std::shared_ptr<DXENMLUtility> utility) { pENMLUtility_ = std::move(utility); }

    // ---- properties -------------------------------------------------------------
    const ns::Dictionary& pOptions() const { return pOptions_; }
    const std::shared_ptr<DXApperance>& pApperance() const { return pApperance_; }
    const std::vector<DXStorageType>& pSupportedStorageTypes() const { return pSupportedStorageTypes_; }
    const std::map<DXStorageType, DXStoragePtr>& pStorages() const { return pStorages_; }
    bool pDisableLocalFoldersCreating() const { return pDisableLocalFoldersCreating_; }
    bool pDisableEditableFileCopy() const { return pDisableEditableFileCopy_; }
    bool pEnableFileCopyAndMove() const { return pEnableFileCopyAndMove_; }
    const std::map<DXStorageType, ns::String>& pStorageNames() const { return pStorageNames_; }
    const std::map<DXStorageType, ns::String>& pStorageShortNames() const { return pStorageShortNames_; }
    const std::map<DXStorageType, ns::String>& pStorageImageNames() const { return pStorageImageNames_; }
    const ns::Array& pEditableFilesExtensions() const { return pEditableFilesExtensions_; }
    void setPEditableFilesExtensions(ns::Array extensions) { pEditableFilesExtensions_ = std::move(extensions); }
    const ns::Array& pImportableFilesExtensions() const { return pImportableFilesExtensions_; }
    void setPImportableFilesExtensions(ns::Array extensions) { pImportableFilesExtensions_ = std::move(extensions); }

    // ---- library store (DXDockra+Library.cpp) --------------------------------------
    using ModelPtr = std::shared_ptr<const cd::ManagedObjectModel>;
    using CoordinatorPtr = std::shared_ptr<cd::PersistentStoreCoordinator>;
    using ContextPtr = std::shared_ptr<cd::ManagedObjectContext>;
    using RecentItems = std::vector<std::shared_ptr<DXRecentItem>>;
    using FavouriteItems = std::vector<std::shared_ptr<DXFavouriteItem>>;
    // Opens the library store (again). The facade opens it on the first use
    // of the store below, not at its start: a command that never reads
    // recents or favourites (a cloud transfer) then never opens, and never
    // checkpoints at its end, a store it does not use.
    void initializeCoreData();
    ModelPtr createManagedObjectModel() const;
    CoordinatorPtr createPersistentStoreCoordinatorWithManagedObjectModel(const ModelPtr& model) const;
    ContextPtr createManagedObjectContextWithPersistentStoreCoordinator(const CoordinatorPtr& coordinator) const;
    // YES only when the store file itself was opened, not merely a coordinator made.
    bool pCoreDataInitialized() const;
    const ContextPtr& pManagedObjectContext() const {
        openStoreIfDue();
        return pManagedObjectContext_;
    }
    const ModelPtr& pManagedObjectModel() const {
        openStoreIfDue();
        return pManagedObjectModel_;
    }
    const CoordinatorPtr& pPersistentStoreCoordinator() const {
        openStoreIfDue();
        return pPersistentStoreCoordinator_;
    }

    void addRecentItem(const DXFilePtr& file);
    void removeRecentItem(const std::shared_ptr<DXRecentItem>& item);
    RecentItems fetchRecentItems() const;
    FavouriteItems fetchFavouriteItems() const;
    RecentItems fetchRecentItemsForFile(const DXFilePtr& file) const;
    FavouriteItems fetchFavouriteItemsForItem(const ns::Id& item) const;
    void deleteRecentItemsWithFile(const DXFilePtr& file);
    void deleteFavouriteItemsWithItem(const ns::Id& item);
    void updateRecentItemsWithOldFile_andNewFile(const DXFilePtr& oldFile, const DXFilePtr& newFile);
    void updateFavouriteItemsWithOldItem_andNewItem(const ns::Id& oldItem, const ns::Id& newItem);
    // Adds the item as the newest favourite (index one above the highest) and saves.
    std::shared_ptr<DXFavouriteItem> addFavouriteItem(const ns::Id& item);
    static bool fileOrFolderItem_isEqualToFileOrFolderItem(const ns::Id& a, const ns::Id& b);

    // ---- selection, folder stack, upkeep (DXDockra+Selection.cpp) ------------------
    void selectFile(const DXFilePtr& file);
    void unselectFile(const DXFilePtr& file);
    void unselectAllFiles();
    bool isFileSelected(const DXFilePtr& file) const;
    void postDidChangeSelectedFilesNotificationWithChangedFiles(const ns::Array& files);
    const std::vector<DXFilePtr>& pSelectedFiles() const { return pSelectedFiles_; }
    void clearLastOpenedFolderHierarchy() { pLastOpenedFolderHierarchy_.clear(); }
    // The folders of the browsed stack, root first; what the folder panels record when they open.
    void setPLastOpenedFolderHierarchy(std::vector<DXFolderPtr> folders) { pLastOpenedFolderHierarchy_ = std::move(folders); }
    const std::vector<DXFolderPtr>& pLastOpenedFolderHierarchy() const { return pLastOpenedFolderHierarchy_; }
    // The folders an opened folder screen names for its stack (the
    // notification's DXNotificationKeyFolderHierarchy), bottom first; items
    // that are no folders are skipped.
    void saveLastOpenedFolderHierarchy(const ns::Array& folders);
    void handleFileWasDeleted(const DXFilePtr& file);
    void handleFile_wasRenamedTo(const DXFilePtr& oldFile, const DXFilePtr& newFile);
    void handleFile_didMoveTo(const DXFilePtr& oldFile, const DXFilePtr& newFile);
    void handleFolderWasDeleted(const DXFolderPtr& folder);
    void handleFolder_wasRenamedTo(const DXFolderPtr& oldFolder, const DXFolderPtr& newFolder);

private:
    // Registers the upkeep observers; needs the facade's shared owner.
    void registerUpkeepObservers();
    bool isHidden(const DXItem& item, const ns::String& optionKey) const;
    // Saves what the upkeep handlers changed in the library's store.
    void saveUpkeep();
    void openStoreIfDue() const {
        if (pStoreDue_) openStore();
    }
    void openStore() const;

    ns::Dictionary pOptions_;
    std::shared_ptr<DXApperance> pApperance_ = std::make_shared<DXApperance>();
    std::shared_ptr<DXENMLUtility> pENMLUtility_ = std::make_shared<DXENMLUtility>(DXENMLUtility::defaultResourcesFolder());
    std::vector<DXStorageType> pSupportedStorageTypes_;
    std::map<DXStorageType, DXStoragePtr> pStorages_;
    bool pDisableLocalFoldersCreating_ = false;
    bool pDisableEditableFileCopy_ = false;
    bool pEnableFileCopyAndMove_ = false;
    std::map<DXStorageType, ns::String> pStorageNames_;
    std::map<DXStorageType, ns::String> pStorageShortNames_;
    std::map<DXStorageType, ns::String> pStorageImageNames_;
    ns::Array pEditableFilesExtensions_;
    ns::Array pImportableFilesExtensions_;
    // The library store, opened on first use (openStoreIfDue) while due.
    mutable bool pStoreDue_ = false;
    mutable ModelPtr pManagedObjectModel_;
    mutable CoordinatorPtr pPersistentStoreCoordinator_;
    mutable ContextPtr pManagedObjectContext_;
    std::vector<DXFilePtr> pSelectedFiles_;
    std::vector<DXFolderPtr> pLastOpenedFolderHierarchy_;
    std::vector<ns::ObjectPtr> upkeepObservers_;
};
