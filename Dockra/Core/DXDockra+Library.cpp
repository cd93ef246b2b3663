// The facade's own object store: its model, coordinator and context, and the
// recent and favourite items kept in it.
#include "Dockra/Core/DXDockra.hpp"

#include "Dockra/Core/DXLibraryItems.hpp"
#include "Dockra/Core/DXLog.hpp"
#include "Platform/Data/CoreDataErrors.hpp"
#include "Platform/Data/ManagedObjectContext.hpp"
#include "Platform/Data/ManagedObjectModel.hpp"
#include "Platform/Data/PersistentStoreCoordinator.hpp"
#include "Platform/Foundation/Values/Exception.hpp"
#include "Platform/Foundation/Runtime/NotificationCenter.hpp"
#include "Platform/Foundation/Services/Sandbox.hpp"

namespace {

// An addition removes at most one old entry, which holds the list at this size as it grows by one
// each time. Lowering the number would not shorten a longer list already stored.
constexpr size_t kMaximumRecentItems = 100;

template <class Entry> std::vector<cd::ManagedObjectPtr> asObjects(const std::vector<std::shared_ptr<Entry>>& entries) {
    return {entries.begin(), entries.end()};
}

// Entries whose stored item matches; undecodable entries match nothing.
template <class Entry, class Match>
std::vector<std::shared_ptr<Entry>> matching(const cd::FetchResult<Entry>& all, const Match& match) {
    // The comparison runs in memory over every entry fetched, so its cost grows with the list. A
    // failed fetch counts as no match.
    std::vector<std::shared_ptr<Entry>> found;
    if (!all) return found;
    for (const auto& entry : *all)
        if (match(entry->pItem())) found.push_back(entry);
    return found;
}

// Without its store the library keeps no recents or favourites, rather than
// collecting entries that no save can ever keep.
bool storeIsOpen(const DXDockra& kit) {
    // This question may itself open the store, when opening is still due.
    if (kit.pCoreDataInitialized()) return true;
    DXLogWarning("The library store is not open; recent and favourite items are not kept");
    return false;
}

}  // namespace

DXDockra::~DXDockra() {
    // The notification centre keeps each registration until it is removed, so they are given back
    // here.
    for (const auto& observer : upkeepObservers_) ns::NotificationCenter::defaultCenter().removeObserver(observer);
}

void DXDockra::initializeCoreData() { openStore(); }

// Each step feeds the next, and the coordinator and context steps answer null for a null input, so
// a missing model leaves all three members null. The due flag is cleared first and stays cleared
// when opening fails.
void DXDockra::openStore() const {
    pStoreDue_ = false;
    pManagedObjectModel_ = createManagedObjectModel();
    pPersistentStoreCoordinator_ = createPersistentStoreCoordinatorWithManagedObjectModel(pManagedObjectModel_);
    pManagedObjectContext_ = createManagedObjectContextWithPersistentStoreCoordinator(pPersistentStoreCoordinator_);
}

DXDockra::ModelPtr DXDockra::createManagedObjectModel() const {
    ModelPtr model;
    try {
        DXItemArchiveClasses();  // the stored archives decode into items
        auto bundle = pBundle();
        // A missing bundle, a missing model folder and an unreadable model all leave `model` null
        // and meet at the assertion below. An exception raised here is logged and goes no further;
        // the caller sees only null.
        auto path = bundle ? bundle->pathForResource_ofType("Dockra", "momd") : std::nullopt;
        if (path) model = cd::ManagedObjectModel::initWithContentsOfURL(*path);
        NS_ASSERT(model != nullptr, "Failed to create managed object model for model from URL = %@", ns::Id(path));
    } catch (const ns::Exception& exception) {
        DXLogError("Exception while creating NSManagedObjectModel: %@", exception.description());
    }
    return model;
}

DXDockra::CoordinatorPtr DXDockra::createPersistentStoreCoordinatorWithManagedObjectModel(const ModelPtr& model) const {
    if (!model) return nullptr;
    CoordinatorPtr coordinator;
    try {
        // The option names a folder below the documents folder: "Data" gives Data/Dockra.sqlite
        // there, no option gives Dockra.sqlite directly in it.
        ns::String url = ns::Sandbox::documentsPath();
        if (auto folder = pOptions_.objectForKey(DXDockraOptionsKeyDatabaseFilesDirectory).stringValue())
            url = url.stringByAppendingPathComponent(*folder);
        url = url.stringByAppendingPathComponent("Dockra.sqlite");
        // Assigned before the store is added, so a store that fails to open still leaves a
        // coordinator, only one without stores. pCoreDataInitialized() therefore looks at the list
        // of stores and not just at the pointers.
        coordinator = cd::PersistentStoreCoordinator::initWithManagedObjectModel(model);
        ns::ErrorPtr error;
        // This protection keeps the file readable while the device is locked, once it has been
        // unlocked after a start.
        const ns::Dictionary options{{cd::NSPersistentStoreFileProtectionKey, ns::Id(cd::NSFileProtectionCompleteUntilFirstUserAuthentication)}};
        auto store = coordinator->addPersistentStoreWithType_configuration_URL_options_error(cd::NSSQLiteStoreType, std::nullopt, url,
                                                                                             options, &error);
        NS_ASSERT(store != nullptr, "Error while adding persistent store: %@", ns::Id(error));
    } catch (const ns::Exception& exception) {
        DXLogError("Exception while creating NSPersistentStoreCoordinator: %@", exception.description());
    }
    return coordinator;
}

DXDockra::ContextPtr DXDockra::createManagedObjectContextWithPersistentStoreCoordinator(const CoordinatorPtr& coordinator) const {
    if (!coordinator) return nullptr;
    try {
        // A main-queue context ties the work on these entries to the main thread.
        auto context = cd::ManagedObjectContext::initWithConcurrencyType(cd::ManagedObjectContext::MainQueueConcurrencyType);
        context->setPersistentStoreCoordinator(coordinator);
        return context;
    } catch (const ns::Exception& exception) {
        DXLogError("Exception while creating NSManagedObjectContext: %@", exception.description());
        return nullptr;
    }
}

bool DXDockra::pCoreDataInitialized() const {
    openStoreIfDue();
    // A coordinator whose store could not be opened keeps nothing: the
    // library then runs without recents and favourites and may be rebuilt.
    return pManagedObjectModel_ && pPersistentStoreCoordinator_ && pManagedObjectContext_ &&
           !pPersistentStoreCoordinator_->persistentStores().empty();
}

void DXDockra::addRecentItem(const DXFilePtr& file) {
    if (!file || !storeIsOpen(*this)) return;
    const auto& context = pManagedObjectContext();
    // Equal entries go before the new one is inserted; afterwards the same search would find the
    // new one as well. The effect is that a file opened again moves to the top instead of
    // appearing twice.
    if (auto same = fetchRecentItemsForFile(file); !same.empty())
        NSManagedObjectContext_NYXAdditions::deleteObjects(context, asObjects(same));
    auto entry = DXRecentItem::insertIntoManagedObjectContext(context);
    if (!entry) return;
    // The date has to be set before the fetch below, which sorts by it: without one the new entry
    // could not be told from the oldest.
    entry->setPDate(ns::Date::now());
    entry->setPItem(ns::Id(file));
    // The fetch counts the entry just inserted, though it is not saved yet. With 100 entries
    // stored and a new file this gives 101, and the last one, the oldest, is removed.
    RecentItems all = fetchRecentItems();
    if (all.size() > kMaximumRecentItems) {
        // Fetched entries are faults, which the toolkit's delete refuses:
        // reading the entry loads it first.
        const auto& oldest = all.back();
        (void)oldest->pDate();
        NSManagedObjectContext_NYXAdditions::deleteSingleObject(context, oldest);
    }
    NSManagedObjectContext_NYXAdditions::save(context);
}

void DXDockra::removeRecentItem(const std::shared_ptr<DXRecentItem>& item) {
    // An entry fetched from a freshly opened store is still a fault, which
    // the toolkit's delete refuses: reading it loads it first.
    if (item) (void)item->pDate();
    NSManagedObjectContext_NYXAdditions::deleteSingleObject(pManagedObjectContext(), item);
}

// Newest first, which addRecentItem() relies on when it takes the last entry as the oldest. A
// failed fetch looks the same as an empty list.
DXDockra::RecentItems DXDockra::fetchRecentItems() const {
    return DXRecentItem::fetchAllWithSortDescriptorKey_ascending_fromManagedObjectContext(u"pDate", false, pManagedObjectContext())
        .value_or(RecentItems{});
}

// Highest index first, so the latest addition leads; addFavouriteItem() reads the next index from
// the front entry.
DXDockra::FavouriteItems DXDockra::fetchFavouriteItems() const {
    return DXFavouriteItem::fetchAllWithSortDescriptorKey_ascending_fromManagedObjectContext(u"pIndex", false,
                                                                                           pManagedObjectContext())
        .value_or(FavouriteItems{});
}

DXDockra::RecentItems DXDockra::fetchRecentItemsForFile(const DXFilePtr& file) const {
    if (!file) return {};
    return matching(DXRecentItem::fetchAllFromManagedObjectContext(pManagedObjectContext()), [&](const ns::Id& item) {
        // An entry whose stored item is not a file gives null here and does not match.
        auto stored = item.objectAs<DXFile>();
        return stored && stored->isEqualToFile(*file);
    });
}

DXDockra::FavouriteItems DXDockra::fetchFavouriteItemsForItem(const ns::Id& item) const {
    return matching(DXFavouriteItem::fetchAllFromManagedObjectContext(pManagedObjectContext()),
                    [&](const ns::Id& stored) { return fileOrFolderItem_isEqualToFileOrFolderItem(stored, item); });
}

void DXDockra::deleteRecentItemsWithFile(const DXFilePtr& file) {
    // The search has already read the item of every entry, so the entries are loaded and the
    // toolkit's delete accepts them. Callers need not read them first, as removeRecentItem() must.
    NSManagedObjectContext_NYXAdditions::deleteObjects(pManagedObjectContext(), asObjects(fetchRecentItemsForFile(file)));
}

void DXDockra::deleteFavouriteItemsWithItem(const ns::Id& item) {
    NSManagedObjectContext_NYXAdditions::deleteObjects(pManagedObjectContext(), asObjects(fetchFavouriteItemsForItem(item)));
}

void DXDockra::updateRecentItemsWithOldFile_andNewFile(const DXFilePtr& oldFile, const DXFilePtr& newFile) {
    // Only the item is exchanged; the date stays, so a renamed file keeps its place in the list.
    // The change lives in the context until it is saved, which the upkeep handlers do through
    // saveUpkeep().
    for (const auto& entry : fetchRecentItemsForFile(oldFile)) entry->setPItem(ns::Id(newFile));
}

void DXDockra::updateFavouriteItemsWithOldItem_andNewItem(const ns::Id& oldItem, const ns::Id& newItem) {
    // The index is left alone, so the favourite keeps its position.
    for (const auto& entry : fetchFavouriteItemsForItem(oldItem)) entry->setPItem(newItem);
}

std::shared_ptr<DXFavouriteItem> DXDockra::addFavouriteItem(const ns::Id& item) {
    // Anything that is not an item of the library is refused before the store is touched.
    if (!item.objectAs<DXItem>() || !storeIsOpen(*this)) return nullptr;
    FavouriteItems all = fetchFavouriteItems();
    // One above the highest index in use: a front entry with 4 gives 5, an empty list gives 0, and
    // a front entry without an index counts as 0 and gives 1. Gaps left by deleted favourites
    // below the front are not filled.
    const ns::UInteger index = all.empty() ? 0 : all.front()->pIndex().value_or(0) + 1;
    auto entry = DXFavouriteItem::insertIntoManagedObjectContext(pManagedObjectContext());
    if (!entry) return nullptr;
    entry->setPIndex(index);
    entry->setPItem(item);
    NSManagedObjectContext_NYXAdditions::save(pManagedObjectContext());
    return entry;
}

bool DXDockra::fileOrFolderItem_isEqualToFileOrFolderItem(const ns::Id& a, const ns::Id& b) {
    // The kind of the first argument decides the comparison, so a file is not equal to a folder
    // whatever their paths. Null on either side gives false, which is why a search for a null item
    // finds nothing.
    if (auto file = a.objectAs<DXFile>()) {
        auto other = b.objectAs<DXFile>();
        return other && file->isEqualToFile(*other);
    }
    if (auto folder = a.objectAs<DXFolder>()) {
        auto other = b.objectAs<DXFolder>();
        return other && folder->isEqualToFolder(*other);
    }
    return false;
}
