// Ids, attributes, refreshing and removal of the document items.
#include "Shell/Services/VLNSystemSearchController.hpp"

#include "Dockra/Core/DXDockra.hpp"
#include "Dockra/Core/DXFile.hpp"
#include "Editor/Pages/VLNDocumentViewController.hpp"
#include "Editor/Pages/VLNTextDocumentViewController.hpp"
#include "Editor/Store/VLNPage.hpp"
#include "Editor/Store/VLNRemoteDocument.hpp"
#include "Platform/Foundation/Runtime/SharedInstance.hpp"
#include "Platform/Foundation/Services/Bundle.hpp"
#include "Platform/Foundation/Services/MissingTexts.hpp"
#include "Platform/Foundation/Services/UserDefaults.hpp"
#include "Platform/Foundation/Values/Format.hpp"
#include "Platform/Foundation/Values/Log.hpp"
#include "Platform/Services/SearchableIndex/SearchableIndex.hpp"
#include "Platform/UI/Application.hpp"
#include "Shell/App/VLNAnalytics.hpp"
#include "Shell/App/VLNAppDelegate.hpp"
#include "Shell/App/VLNSettingsKeys.hpp"
#include "Shell/Root/VLNRootViewController.hpp"

#include <algorithm>

namespace {

// The single-precision 0.001: the smallest size the search shows.
constexpr double cMinimumFileSize = 0.0010000000474974513;
// Set as creator by indexSearchableItemAttributeSet on every item, the app's own as well as the
// documents'.
const ns::String cProductName = u"Velmora Pindle";

// Nil for a document without storage, but also while the storage library is not initialised. A
// stored document's id can therefore change once the library is up; refreshOpenDocuments notices
// that by comparing ids.
std::optional<ns::String> storageShortName(const VLNDocument& document) {
    auto type = document.pDXStorageType();
    if (!type || type->isEmpty() || !DXDockra::isInitialized()) return std::nullopt;
    return DXDockra::sharedKit()->shortNameForStorageType(*type);
}

// Nil as soon as one link of the chain from document to remote file is missing; the id is then
// built from the display name.
std::optional<ns::String> readablePath(const VLNDocument& document) {
    auto remote = document.pRemoteDocument();
    auto file = remote ? remote->pRemoteFile() : nullptr;
    return file ? file->pHumanRedablePath() : std::nullopt;
}

}  // namespace

std::shared_ptr<VLNSystemSearchController> VLNSystemSearchController::getInstance() {
    return ns::SharedInstance<VLNSystemSearchController>::get();
}

void VLNSystemSearchController::registerWithSettings() { VLNShellServices::setSystemSearch(getInstance()); }

std::shared_ptr<VLNRootViewController> VLNSystemSearchController::pRootViewController() const {
    return VLNRootViewController::sharedController();
}

VLNSystemSearchScreenPtr VLNSystemSearchController::pScreen() {
    // Made at first use with the root controller of that moment, and kept from then on.
    if (!pScreen_) pScreen_ = std::make_shared<VLNSystemSearchScreen>(pRootViewController());
    return pScreen_;
}

ns::String VLNSystemSearchController::text(const ns::String& key) {
    auto bundle = ns::Bundle::mainBundle();
    if (!bundle) return key;
    // The "SystemSearch" table is asked first and the default table second. Without a bundle the
    // key itself is returned, so callers have to expect a key in place of a text.
    if (auto found = ns::textForKeyIfAny(*bundle, key, ns::String(u"SystemSearch"))) return *found;
    return bundle->localizedStringForKey_value_table(key, std::nullopt, std::nullopt);
}

// ---- switches --------------------------------------------------------------------

bool VLNSystemSearchController::isAvailable() const {
    if (svc::SearchableIndex::isIndexingAvailable()) return true;
    auto* self = const_cast<VLNSystemSearchController*>(this);
    // Asked on nearly every entry point, so the message is logged only the first time. The method
    // is const, hence the cast to clear the flag.
    if (self->pLogOnce) {
        ns::Log("VLNSystemSearchController: System search is not available on this device!");
        self->pLogOnce = false;
    }
    return false;
}

bool VLNSystemSearchController::isActivated() const {
    return ns::UserDefaults::standardUserDefaults()->boolForKey(VLN_Settings_Spotlight);
}

// ---- life cycle --------------------------------------------------------------------

void VLNSystemSearchController::applicationDidFinishLaunching() {
    if (!isAvailable()) return;
    VLNAnalytics::sharedInstance().reportWhenLabelChangedForCategory_action_label_value(u"SPOT", u"SPOT_Support", u"device", ns::Id(0));
    // Done whatever isActivated says: the user's switch governs the documents, not the app's own
    // item.
    indexVelmoraDescription();
}

void VLNSystemSearchController::applicationDidBecomeActive() {
    if (isAvailable()) showInfoAlertOnce();
}

void VLNSystemSearchController::applicationWillResignActive() {
    if (!isAvailable()) return;
    auto root = pRootViewController();
    auto current = root ? root->pCurrentDocumentViewController() : nullptr;
    if (current) {
        if (isVLNDocumentIndexable(current->pDocument)) {
            // Saved before the refresh because the attribute set reads the picture from its file;
            // in the other order the item would carry the earlier picture.
            current->createAndSaveThumbImage();
            refreshIndexWithDocumentViewController(*current);
        }
    } else {
        ns::Log("***** VLNSystemSearchController: Aktueller VLNDocumentViewController ist nicht erreichbar !!! *****");
    }
    // The current document was refreshed above regardless of its id. This call picks up the others
    // that are not yet indexed or whose id has changed.
    refreshOpenDocuments(false);
}

void VLNSystemSearchController::documentViewControllerWillDisappear(VLNDocumentViewController& page) {
    // A page that leaves the screen is refreshed at once, since the unforced pass skips documents
    // whose id is unchanged even if their text is not.
    if (isAvailable() && isVLNDocumentIndexable(page.pDocument)) refreshIndexWithDocumentViewController(page);
}

void VLNSystemSearchController::activationChanged() {
    if (isActivated()) {
        showInfoAlert();
        // Back on: the open documents are offered again at once.
        if (isAvailable()) refreshOpenDocuments(true);
    } else {
        // Removes the document items only; the app's own item lies in another domain and stays.
        removeAllLocalIndices();
    }
}

void VLNSystemSearchController::passcodeLockChanged(bool flag) {
    (void)flag;
    if (!isAvailable()) return;
    // Comes first so that no item with text survives a newly set PIN, not even one whose document
    // is no longer open. It also clears the recorded ids.
    removeAllLocalIndices();
    // Indexed again as the lock now allows: without text while a PIN is set.
    refreshOpenDocuments(true);
}

// ---- documents -----------------------------------------------------------------------

std::vector<VLNPagePtr> VLNSystemSearchController::openPages() const {
    auto delegate = std::dynamic_pointer_cast<VLNAppDelegate>(ui::Application::sharedApplication().delegate());
    auto context = delegate ? delegate->managedObjectContext() : nullptr;
    // Without a delegate or context there are no pages to work on, which is not logged. A failed
    // fetch is, though the caller gets an empty list in both cases.
    if (!context) return {};
    auto pages = VLNPage::fetchAllFromManagedObjectContext(context);
    if (!pages) {
        ns::Log("***** VLNSystemSearchController: fetchAllFromManagedObjectContext funktioniert nicht !!! *****");
        return {};
    }
    return *pages;
}

void VLNSystemSearchController::refreshOpenDocuments(bool force) {
    // While pPass_ is set, indexing and removal by id are collected in it and not sent, and texts
    // and icons are cached. Each pass starts with empty caches.
    pPass_.emplace();
    // Read once, so that all items of the pass are built under the same lock state;
    // isLockActivated answers from here until the pass ends.
    pPass_->lockActivated = VLNShellServices::lock().isActivated();
    for (const VLNPagePtr& page : openPages()) {
        auto document = page->pDocument();
        if (!isVLNDocumentIndexable(document)) continue;
        auto used = usedIDForVLNDocument(document);
        // A document indexed as "Notes" and then saved to a storage computes a new id and is
        // refreshed. One with an unchanged id is skipped unless forced.
        if (!force && used && used->isEqualToString(uniqueIDForVLNDocument(document))) continue;
        refreshIndexWithDocument(document);
    }
    // Must be reached on every path: a return before this line would leave pPass_ set, and later
    // calls would be collected without being sent.
    finishRefreshPass();
}

// The deletions go first: an item indexed in the pass under an id that a
// later deletion names was dropped from the batch when that deletion came,
// so the index ends as the one-by-one calls would have left it. A deletion
// of an id that the pass indexes again is left out: the index replaces the
// item anyway, and can keep its full-text entry when the text is the same.
void VLNSystemSearchController::finishRefreshPass() {
    // The pass is closed before anything is sent, so calls from here on go directly to the index.
    RefreshPass pass = std::move(*pPass_);
    pPass_.reset();
    auto& index = svc::SearchableIndex::defaultSearchableIndex();
    // With deletions of A and B and a new item for A, only B is left to delete.
    std::erase_if(pass.removals, [&pass](const auto& removal) { return pass.itemIdentifiers.contains(removal.first); });
    if (!pass.removals.empty()) {
        std::vector<ns::String> identifiers;
        for (const auto& [identifier, silent] : pass.removals) identifiers.push_back(identifier);
        index.deleteSearchableItemsWithIdentifiers(identifiers, [&pass](const ns::ErrorPtr& error) {
            if (!error) return;
            for (const auto& [identifier, silent] : pass.removals)
                if (!silent) ns::Log("VLNSystemSearchController removing index: %@ (%@)", identifier, error->localizedDescription());
        });
    }
    // All items go out in one call, after the deletions.
    if (!pass.items.empty()) index.indexSearchableItems(std::move(pass.items));
}

bool VLNSystemSearchController::isLockActivated() const {
    return pPass_ ? pPass_->lockActivated : VLNShellServices::lock().isActivated();
}

ns::String VLNSystemSearchController::passText(const ns::String& key) const {
    if (!pPass_) return text(key);
    auto found = pPass_->texts.find(key);
    // Each text is looked up once per pass, however many documents use it; emplace returns the new
    // entry's position together with a flag, hence the ".first".
    if (found == pPass_->texts.end()) found = pPass_->texts.emplace(key, text(key)).first;
    return found->second;
}

void VLNSystemSearchController::refreshIndexWithDocumentViewController(VLNDocumentViewController& page) {
    refreshIndexWithDocument(page.pDocument);
}

void VLNSystemSearchController::refreshIndexWithDocument(const VLNDocumentPtr& document) {
    // With the switch off nothing is removed either; activationChanged has already emptied the
    // domain.
    if (!document || !isActivated()) return;
    // Runs before the page and text are checked, so a document that has lost its page or become
    // empty disappears from the search and does not stay with old text.
    removeIndexForVLNDocument(document, false);
    if (!document->pPage()) return;
    auto content = textForVLNDocument(document);
    if (!content || content->isEmpty()) return;
    // Computed anew after the removal, which used the recorded id. After a renaming the old item
    // is deleted under the old id and the new one stored under the new.
    const ns::String identifier = uniqueIDForVLNDocument(document);
    // Recorded so that a later removal or a tapped search result finds the document by the id
    // really used.
    pIDStorage[identifier] = document;
    indexSearchableItemAttributeSet(attributeSetForVLNDocument(document, std::move(*content)), identifier, cVLNSystemSearchLocalDomain);
}

svc::SearchableItemAttributeSet VLNSystemSearchController::attributeSetForVLNDocument(const VLNDocumentPtr& document,
                                                                                     ns::String content) {
    svc::SearchableItemAttributeSet set;
    set.contentType = svc::cSearchableContentTypePlainText;
    set.title = document->pDisplayName();
    // The length is taken here because the text is moved away further down.
    set.fileSize = fileSizeForSearchableItemAttributeSet(static_cast<double>(content.length()));
    // A PIN keeps what the document says out of the system's index.
    if (!isLockActivated()) {
        set.textContent = std::move(content);
        set.contentDescription = contentDescriptionForVLNDocument(document);
    }
    // A document without a modification date counts as changed now.
    set.contentModificationDate = document->pModificationDate().value_or(ns::Date::now());
    set.metadataModificationDate = ns::Date::now();
    set.thumbnailData = imageDataForVLNDocument(document);
    return set;
}

bool VLNSystemSearchController::isVLNDocumentIndexable(const VLNDocumentPtr& document) const {
    // A document without a context no longer belongs to the store and is left out.
    if (!document || !document->managedObjectContext()) return false;
    auto converter = document->pTextConverter();
    return converter && converter->pContentType() == VLNContentTypeStyledText;
}

std::optional<ns::String> VLNSystemSearchController::textForVLNDocument(const VLNDocumentPtr& document) {
    if (!isVLNDocumentIndexable(document)) return std::nullopt;
    auto root = pRootViewController();
    // For the document on screen, the page is told to update its attributed string first; the
    // converter is read only after that, so the order matters.
    if (auto page = root ? root->pCurrentTextDocumentViewController() : nullptr; page && page->pDocument == document)
        page->updateAttributedString();
    // The converter needs no check: isVLNDocumentIndexable has just made sure that there is one.
    auto text = document->pTextConverter()->getAttributedString();
    if (!text) return std::nullopt;
    return text->string();
}

ns::String VLNSystemSearchController::uniqueIDForVLNDocument(const VLNDocumentPtr& document) const {
    // With domain D, a file "Work/a.txt" on a storage called "Cloud" becomes "D.Cloud/Work/a.txt",
    // and an unsaved "Notes" becomes "D.Notes". The document must not be null.
    ns::String identifier;
    auto shortName = storageShortName(*document);
    auto path = readablePath(*document);
    if (shortName && path)
        identifier = ns::stringWithFormat("%@.%@/%@", cVLNSystemSearchLocalDomain, *shortName, *path);
    else
        identifier = ns::stringWithFormat("%@.%@", cVLNSystemSearchLocalDomain, document->pDisplayName());
    // Composed so that equal names give equal ids however their accents are encoded;
    // selectDocumentWithUniqueID compares exactly.
    return identifier.precomposedStringWithCanonicalMapping();
}

std::optional<ns::String> VLNSystemSearchController::usedIDForVLNDocument(const VLNDocumentPtr& document) const {
    // Searches by document, not by key, because the recorded id may differ from the one
    // uniqueIDForVLNDocument computes now.
    for (const auto& [identifier, stored] : pIDStorage) {
        if (stored == document) return identifier;
    }
    return std::nullopt;
}

ns::String VLNSystemSearchController::contentDescriptionForVLNDocument(const VLNDocumentPtr& document) const {
    // Whether there is a short name decides the wording: "text document on service X", or the text
    // document marked as unsaved.
    if (auto shortName = storageShortName(*document))
        return ns::stringWithFormat("%@ %@ %@", passText(u"VLN_SystemSearch_TextDocument"), passText(u"VLN_SystemSearch_OnService"),
                                    *shortName);
    return ns::stringWithFormat("%@ (%@)", passText(u"VLN_SystemSearch_TextDocument"), passText(u"VLN_General_Unsaved"));
}

double VLNSystemSearchController::fileSizeForSearchableItemAttributeSet(double length) {
    // Megabytes from the text's length: 524,288 gives 0.5, while 500 would give about 0.0005 and
    // is raised to the minimum.
    return std::max(length / 1048576.0, cMinimumFileSize);
}

std::shared_ptr<VLNDocumentViewController> VLNSystemSearchController::viewControllerForVLNDocument(const VLNDocumentPtr& document) const {
    auto root = pRootViewController();
    if (!root || !document) return nullptr;
    // The cache is asked first, then the controllers now shown. None is created for the purpose,
    // so nil is a normal answer and only means that no new picture can be drawn.
    if (auto cached = root->cachedDocumentViewControllerForDocument(document)) return cached;
    if (!root->pPageViewController) return nullptr;
    for (const auto& shown : root->pPageViewController->viewControllers()) {
        auto page = std::dynamic_pointer_cast<VLNDocumentViewController>(shown);
        if (page && page->pDocument == document) return page;
    }
    return nullptr;
}

void VLNSystemSearchController::indexSearchableItemAttributeSet(svc::SearchableItemAttributeSet set, const ns::String& identifier,
                                                                const ns::String& domain) {
    // The common end for documents and the app's own item. The creator and the metadata date are
    // always overwritten, the content date only filled in when missing.
    set.creator = cProductName;
    set.metadataModificationDate = ns::Date::now();
    if (!set.contentModificationDate) set.contentModificationDate = ns::Date::now();
    // An item without an id could later be neither removed nor matched to a document, so it is
    // refused.
    if (identifier.isEmpty()) {
        ns::Log("VLNSystemSearchController.indexSearchableItemAttributeSet: Failed to create CSSearchableItem!");
        return;
    }
    if (pPass_) {
        // The set of ids mirrors the collected items: removeIndexWithUniqueID uses it to see
        // whether one has to be dropped, finishRefreshPass to leave out needless deletions.
        pPass_->itemIdentifiers.insert(identifier);
        pPass_->items.push_back({identifier, domain, std::move(set)});
        return;
    }
    // The index's answer is not waited for; indexing errors are not the user's concern.
    // Not a braced list: it would copy the set, text and all.
    std::vector<svc::SearchableItem> items;
    items.push_back({identifier, domain, std::move(set)});
    svc::SearchableIndex::defaultSearchableIndex().indexSearchableItems(std::move(items));
}

void VLNSystemSearchController::removeAllLocalIndices() {
    // Goes straight to the index, also during a pass; the callers here run it before a pass is
    // opened.
    svc::SearchableIndex::defaultSearchableIndex().deleteSearchableItemsWithDomainIdentifiers(
        {cVLNSystemSearchLocalDomain}, [](const ns::ErrorPtr& error) {
            if (error) ns::Log("VLNSystemSearchController removing all indices: %@", error->localizedDescription());
        });
    // Cleared without waiting for the index's answer. From now on every open document counts as
    // not indexed.
    pIDStorage.clear();
}

void VLNSystemSearchController::removeIndexForVLNDocument(const VLNDocumentPtr& document, bool silent) {
    // The recorded id comes first because name or storage may have changed since. It is a copy, so
    // it stays valid after the entry is erased.
    if (auto used = usedIDForVLNDocument(document)) {
        pIDStorage.erase(*used);
        removeIndexWithUniqueID(*used, silent);
    } else {
        // Without a record the computed id is the best guess; it reaches an item that the index
        // still holds though pIDStorage does not know it.
        removeIndexWithUniqueID(uniqueIDForVLNDocument(document), silent);
    }
}

void VLNSystemSearchController::removeIndexWithUniqueID(const ns::String& identifier, bool silent) {
    if (pPass_) {
        // Indexing A and then removing A in one pass must leave no A, so the waiting item is
        // dropped. The list is searched only when the id was in the set.
        if (pPass_->itemIdentifiers.erase(identifier))
            std::erase_if(pPass_->items, [&](const svc::SearchableItem& item) { return item.uniqueIdentifier.isEqualToString(identifier); });
        // Noted even when an item was dropped, since the index may hold an older one. If the same
        // id is indexed again later in the pass, finishRefreshPass discards this deletion.
        pPass_->removals.emplace_back(identifier, silent);
        return;
    }
    // The callback has its own copies of the id and the flag, so it does not depend on this call
    // still running.
    svc::SearchableIndex::defaultSearchableIndex().deleteSearchableItemsWithIdentifiers(
        {identifier}, [identifier, silent](const ns::ErrorPtr& error) {
            if (error && !silent)
                ns::Log("VLNSystemSearchController removing index: %@ (%@)", identifier, error->localizedDescription());
        });
}
