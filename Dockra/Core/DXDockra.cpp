/*
 * Keeps a lock-guarded, process-wide registry of storage factories, login handlers and
 * note-service host names, and builds from it the one shared facade, which holds a storage object
 * per supported type. Providers fill the registry first, then the option constants are
 * initialised, then the facade is created with the app's options; storages are made during that
 * creation. Lookups of names, icons and root paths come from a fixed table of types, joined with
 * the options and the live storages. Login URLs and activation events go out through registry
 * handlers, which are copied under the lock and called after it is released.
 */
#include "Dockra/Core/DXDockra.hpp"

#include "Dockra/Core/DXLocalizedString.hpp"
#include "Dockra/Core/DXDispatcher.hpp"
#include "Dockra/Core/DXErrors.hpp"

#include "Dockra/Core/DXICloudDriveStorage.hpp"
#include "Dockra/Core/DXICloudStorage.hpp"
#include "Dockra/Core/DXLocalStorage.hpp"
#include "Dockra/Core/DXLog.hpp"
#include "Platform/Foundation/Values/Exception.hpp"
#include "Platform/Foundation/Runtime/NotificationCenter.hpp"
#include "Platform/Foundation/Runtime/SharedInstance.hpp"
#include "Platform/Foundation/Services/URL.hpp"

#include <mutex>

ns::String DXEvernoteSessionHostChina;
ns::String DXEvernoteSessionHostProduction;
ns::String DXEvernoteSessionHostSandbox;

namespace {

// One mutex guards every field. It is not recursive, so code that holds it must not call a
// factory, a handler or any facade function that locks it again.
struct Registry {
    std::mutex mutex;
    std::map<DXStorageType, DXDockra::StorageFactory> factories;
    std::map<ns::String, DXDockra::LoginURLHandler> loginHandlers;
    ns::Block<void()> didBecomeActive;
    // Order is China, production, sandbox; the setter and initializeOptionsConstants both rely on
    // these positions.
    ns::String hosts[3];
    bool optionsConstantsInitialized = false;
};

// The container storages are built into the library: their factories are
// there from the start (a provider may still register its own).
Registry& registry() {
    static Registry shared;
    // Runs once, on the first call, as the initialiser of a function-local static. The language
    // makes that thread-safe, so the two factories are stored without taking the mutex, and
    // callers may already hold it.
    static const bool builtIn = [] {
        shared.factories[DXStorageTypeICloud] = [](const ns::Dictionary& options) -> DXStoragePtr {
            return std::make_shared<DXICloudStorage>(options);
        };
        shared.factories[DXStorageTypeICloudDrive] = [](const ns::Dictionary& options) -> DXStoragePtr {
            return std::make_shared<DXICloudDriveStorage>(options);
        };
        return true;
    }();
    (void)builtIn;
    return shared;
}

// The type is held by address, so building the table neither copies a string object nor depends on
// the type constants having been initialised first.
struct TypeRow {
    const DXStorageType* type;
    const char16_t* nameKey;
    const char16_t* shortNameKey;
    const char16_t* image;
    const char16_t* rootPath;  // nullptr: asked elsewhere (local option, server storages)
};

// A new storage type needs a row here, since storageForType_withOptions asserts that one exists.
// An empty root path is a real answer and differs from nullptr, which sends
// rootFolderPathForStorageType on to its other sources.
const TypeRow kTypes[] = {
    {&DXStorageTypeDropbox, u"DX_StorageNameDropbox", u"DX_StorageShortNameDropbox", u"FM_dropbox", u"/"},
    {&DXStorageTypeBox, u"DX_StorageNameBox", u"DX_StorageShortNameBox", u"FM_box", u"0"},
    {&DXStorageTypeEvernote, u"DX_StorageNameEvernote", u"DX_StorageShortNameEvernote", u"FM_evernote", u""},
    {&DXStorageTypeGoogleDrive, u"DX_StorageNameGoogleDrive", u"DX_StorageShortNameGoogleDrive", u"FM_GoogleDrive", u"root"},
    {&DXStorageTypeICloud, u"DX_StorageNameICloud", u"DX_StorageShortNameICloud", u"FM_iCloud", u""},
    {&DXStorageTypeICloudDrive, u"DX_StorageNameICloudDrive", u"DX_StorageShortNameICloudDrive", u"FM_iCloudDrive", u""},
    {&DXStorageTypeLocal, u"DX_StorageNameLocal", u"DX_StorageShortNameLocal", u"FM_local", nullptr},
    {&DXStorageTypeOneDrive, u"DX_StorageNameOneDrive", u"DX_StorageShortNameOneDrive", u"FM_OneDrive", u"me/skydrive"},
    {&DXStorageTypeOwnCloud, u"DX_StorageNameOwnCloud", u"DX_StorageShortNameOwnCloud", u"FM_ownCloud", nullptr},
    {&DXStorageTypeWebDAV, u"DX_StorageNameWebDAV", u"DX_StorageShortNameWebDAV", u"FM_WebDAV", nullptr},
};

const TypeRow* rowFor(const DXStorageType& type) {
    for (const TypeRow& row : kTypes) {
        if (*row.type == type) return &row;
    }
    return nullptr;
}

// Returns a copy of the value, so a missing key gives nullopt and the table is never extended the
// way operator[] would extend it.
template <class T> std::optional<T> lookup(const std::map<DXStorageType, T>& table, const DXStorageType& type) {
    auto found = table.find(type);
    return found == table.end() ? std::nullopt : std::optional<T>(found->second);
}

// Styles 0 to 2 show the image, any other none; style 2 of the plain icons
// shows its white variant (highlighted icons have none).
std::optional<ns::String> iconImageName(ns::Integer style, const char* image, bool whiteVariant) {
    if (style < 0 || style > 2) return std::nullopt;
    const ns::String name(image);
    // For "FM_document", style 2 gives "FM_document_white" as a plain icon and "FM_document" as a
    // highlighted one; styles 0 and 1 give the bare name in both cases.
    return whiteVariant && style == 2 ? name.stringByAppendingString("_white") : name;
}

}  // namespace

void DXDockra::initializeOptionsConstants() {
    Registry& shared = registry();
    std::lock_guard lock(shared.mutex);
    // The globals are copies taken at this moment: hosts set by a later setEvernoteSessionHosts
    // reach them only when this function runs again.
    DXEvernoteSessionHostChina = shared.hosts[0];
    DXEvernoteSessionHostProduction = shared.hosts[1];
    DXEvernoteSessionHostSandbox = shared.hosts[2];
    shared.optionsConstantsInitialized = true;
}

void DXDockra::setEvernoteSessionHosts(const ns::String& china, const ns::String& production, const ns::String& sandbox) {
    std::lock_guard lock(registry().mutex);
    registry().hosts[0] = china;
    registry().hosts[1] = production;
    registry().hosts[2] = sandbox;
}

// The facade exists only once the app has initialised it with its options;
// the test fixture's reset of shared instances drops it.
DXDockraPtr& sharedStorage() {
    // Callers hold the registry mutex while they use the returned reference. The function cannot
    // lock for them, because the reference outlives the call.
    static DXDockraPtr kit;
    // The static makes sure the hook is added once. The hook runs on its own, outside the callers'
    // locks, and so takes the mutex itself.
    static const bool resettable = (ns::SharedInstances::addResetHook([] {
                                        std::lock_guard lock(registry().mutex);
                                        kit.reset();
                                    }),
                                    true);
    (void)resettable;
    return kit;
}

void DXDockra::initializeWithOptions(const ns::Dictionary& options) {
    bool initialized = false;
    {
        std::lock_guard lock(registry().mutex);
        initialized = registry().optionsConstantsInitialized;
    }
    NS_ASSERT(initialized, "Dockra options constants are not initialized. Remember to call [Dockra initializeOptionsConstants]");
    // Built before the lock is taken, because the constructor makes the storages and that locks
    // the same mutex to find their factories. The observers are registered afterwards, once a
    // shared pointer owns the object.
    auto kit = std::make_shared<DXDockra>(options);
    kit->registerUpkeepObservers();
    std::lock_guard lock(registry().mutex);
    // Callers that still hold the previous facade keep it alive. If this was its last owner, its
    // destructor runs here under the lock and so must not take the registry mutex.
    sharedStorage() = kit;
}

bool DXDockra::isInitialized() {
    std::lock_guard lock(registry().mutex);
    return sharedStorage() != nullptr;
}

DXDockraPtr DXDockra::sharedKit() {
    DXDockraPtr kit;
    {
        std::lock_guard lock(registry().mutex);
        // The copy is an owner of its own, so the facade stays valid for the caller even if the
        // shared instance is replaced or reset meanwhile.
        kit = sharedStorage();
    }
    NS_ASSERT(kit != nullptr,
              "Dockra instance is not initialized. Remember to call [DXDockra initializeWithOptions:] method before using Dockra");
    return kit;
}

void DXDockra::registerStorageFactory(const DXStorageType& type, StorageFactory factory) {
    std::lock_guard lock(registry().mutex);
    // Replaces an earlier factory for the type, a built-in one included. Storages that already
    // exist are untouched, so a provider has to register before initializeWithOptions for the
    // facade to use its factory.
    registry().factories[type] = std::move(factory);
}

void DXDockra::setLoginURLHandler(const ns::String& schemePrefix, LoginURLHandler handler) {
    std::lock_guard lock(registry().mutex);
    // A second handler for the same prefix replaces the first, and a null one counts as no handler
    // in isLoginURL and handleOpenUrl.
    registry().loginHandlers[schemePrefix] = std::move(handler);
}

bool DXDockra::isLoginURL(const ns::URLPtr& url) {
    if (!url || !url->scheme()) return false;
    const ns::String scheme = *url->scheme();
    std::lock_guard lock(registry().mutex);
    // Only prefixes with a handler count. handleOpenUrl is broader: it claims Dropbox and Box URLs
    // even when no handler is set, so the two answers can differ.
    for (const auto& [prefix, handler] : registry().loginHandlers)
        if (handler && scheme.hasPrefix(prefix)) return true;
    return false;
}

void DXDockra::setDidBecomeActiveHandler(ns::Block<void()> handler) {
    std::lock_guard lock(registry().mutex);
    registry().didBecomeActive = std::move(handler);
}

DXDockra::DXDockra(const ns::Dictionary& options) : pOptions_(options) {
    // Without an array under this key, local storage alone is supported; an empty array means no
    // storages at all. Entries that are not strings are skipped.
    if (auto types = options.objectForKey(DXDockraOptionsKeySupportedStorages).array()) {
        for (const ns::Id& type : *types) {
            if (auto name = type.stringValue()) pSupportedStorageTypes_.push_back(*name);
        }
    } else {
        pSupportedStorageTypes_.push_back(DXStorageTypeLocal);
    }
    pDisableLocalFoldersCreating_ = options.objectForKey(DXDockraOptionsKeyDisableLocalFoldersCreating).boolValue();
    pDisableEditableFileCopy_ = options.objectForKey(DXDockraOptionsKeyDisableEditableFileCopy).boolValue();
    pEnableFileCopyAndMove_ = options.objectForKey(DXDockraOptionsKeyEnableFileCopyAndMove).boolValue();
    for (const DXStorageType& type : pSupportedStorageTypes_) {
        // A type whose factory yields nothing stays in the supported list but gets no entry here,
        // so storageForType returns null for it. A type listed twice is created twice, and the
        // later storage replaces the earlier.
        if (auto storage = storageForType_withOptions(type, options)) pStorages_[type] = storage;
    }
    for (const TypeRow& row : kTypes) {
        pStorageNames_[*row.type] = DXLocalizedString(row.nameKey);
        pStorageShortNames_[*row.type] = DXLocalizedString(row.shortNameKey);
        pStorageImageNames_[*row.type] = row.image;
    }
    // Resolving the cloud container early; nothing happens when it is not supported.
    if (auto cloud = storageForType(DXStorageTypeICloud)) cloud->openWithCompletion(nullptr);
    pStoreDue_ = true;  // the library store opens on its first use
}

DXStoragePtr DXDockra::storageForType_withOptions(const DXStorageType& type, const ns::Dictionary& options) {
    NS_ASSERT(rowFor(type) != nullptr, "Failed to create storage instance for type: %@", type);
    // Local storage never consults the registry, so a factory registered for that type has no
    // effect.
    if (type == DXStorageTypeLocal) return std::make_shared<DXLocalStorage>(options);
    StorageFactory factory;
    {
        std::lock_guard lock(registry().mutex);
        // The factory is copied out and called after the lock is released, which lets it use the
        // registry itself and keeps slow creation from blocking other threads.
        if (auto found = registry().factories.find(type); found != registry().factories.end()) factory = found->second;
    }
    DXStoragePtr storage = factory ? factory(options) : nullptr;
    // A provider that is not built in yet: the type stays without a storage.
    if (!storage) DXLogWarning("No storage is available for type: %@", type);
    return storage;
}

DXStoragePtr DXDockra::storageForType(const std::optional<DXStorageType>& type) const {
    if (!type) return nullptr;
    // A supported type without a storage and an unsupported type look the same to the caller: both
    // give null.
    return lookup(pStorages_, *type).value_or(nullptr);
}

// Tries the fixed table, then the local option, then the live storage. Box gives "0" straight from
// its row, while local storage gives the initial directory, or an empty string when the option is
// missing.
ns::String DXDockra::rootFolderPathForStorageType(const DXStorageType& type) const {
    const TypeRow* row = rowFor(type);
    if (row && row->rootPath) return row->rootPath;
    if (type == DXStorageTypeLocal) {
        return pOptions_.objectForKey(DXDockraOptionsKeyLocalStorageInitialDirectory).stringValue().value_or("");
    }
    auto storage = row ? storageForType(type) : nullptr;
    auto path = storage ? storage->pRootFolderPath() : std::nullopt;
    // Reached by the server storages and by unknown types. A server type needs both a live storage
    // and a root path set on it, so callers should not ask for it before those exist.
    NS_ASSERT(path.has_value(), "Failed to determine the root path for storage type: %@", type);
    return *path;
}

DXFolderPtr DXDockra::rootFolderForStorageType(const DXStorageType& type) const {
    auto folder = std::make_shared<DXFolder>();
    folder->setPStorageType(type);
    folder->setPName(nameForStorageType(type));
    folder->setPPath(rootFolderPathForStorageType(type));
    // The shown path is "/" for every type, whatever identifier the service uses; a Google Drive
    // root has the path "root" but still reads "/".
    folder->setPHumanRedablePath(ns::String("/"));
    return folder;
}

ns::String DXDockra::basePathForStorageType(const DXStorageType& type) const {
    // Only the two server types have a base path. For them, a missing storage or an unset path
    // also gives an empty string.
    if (type != DXStorageTypeOwnCloud && type != DXStorageTypeWebDAV) return "";
    auto storage = storageForType(type);
    return storage ? storage->pBasePath().value_or("") : ns::String("");
}

std::optional<ns::String> DXDockra::nameForStorageType(const DXStorageType& type) const { return lookup(pStorageNames_, type); }

std::optional<ns::String> DXDockra::shortNameForStorageType(const DXStorageType& type) const {
    return lookup(pStorageShortNames_, type);
}

std::optional<ns::String> DXDockra::iconImageNameForStorageType(const std::optional<DXStorageType>& type) const {
    if (!type || type->isEmpty()) return std::nullopt;
    return lookup(pStorageImageNames_, *type);
}

std::optional<ns::String> DXDockra::fileIconImageName() const { return iconImageName(pApperance_->pFileIconStyle, "FM_document", true); }

std::optional<ns::String> DXDockra::folderIconImageName() const { return iconImageName(pApperance_->pFileIconStyle, "FM_folder", true); }

std::optional<ns::String> DXDockra::fileHighlitedIconImageName() const {
    return iconImageName(pApperance_->pFileIconHighlitedStyle, "FM_document", false);
}

std::optional<ns::String> DXDockra::folderHighlitedIconImageName() const {
    return iconImageName(pApperance_->pFileIconHighlitedStyle, "FM_folder", false);
}

ns::BundlePtr DXDockra::pBundle() const {
    auto path = ns::Bundle::mainBundle()->pathForResource_ofType("DockraBundle", "bundle");
    return path ? ns::Bundle::bundleWithPath(*path) : nullptr;
}

bool DXDockra::isHidden(const DXItem& item, const ns::String& optionKey) const {
    if (item.pStorageType() != DXStorageTypeLocal || !item.pPath()) return false;
    auto paths = pOptions_.objectForKey(optionKey).array();
    // Whole paths are compared, so listing "/a" hides that item but not "/a/b", which needs its
    // own entry.
    return paths && paths->containsObject(ns::Id(*item.pPath()));
}

bool DXDockra::isFolderHidden(const DXFolder& folder) const { return isHidden(folder, DXDockraOptionsKeyLocalStorageHiddenFoldersPaths); }

bool DXDockra::isFileHidden(const DXFile& file) const { return isHidden(file, DXDockraOptionsKeyLocalStorageHiddenFilesPaths); }

bool DXDockra::isItemHidden(const ns::ObjectPtr& item) const {
    // The item's runtime type picks the option list, so a path in the hidden files list does not
    // hide a folder. A null item, or one that is neither file nor folder, is not hidden.
    if (auto file = std::dynamic_pointer_cast<DXFile>(item)) return isFileHidden(*file);
    if (auto folder = std::dynamic_pointer_cast<DXFolder>(item)) return isFolderHidden(*folder);
    return false;
}

bool DXDockra::handleOpenUrl(const ns::URLPtr& url) {
    // A missing URL or scheme becomes an empty string, which matches none of the three fixed
    // prefixes.
    const ns::String scheme = url && url->scheme() ? *url->scheme() : ns::String();
    for (const ns::String& prefix : {DXDropboxURLSchemePrefix, DXBoxURLSchemePrefix, DXEvernoteURLSchemePrefix}) {
        if (!scheme.hasPrefix(prefix)) continue;
        LoginURLHandler handler;
        {
            std::lock_guard lock(registry().mutex);
            if (auto found = registry().loginHandlers.find(prefix); found != registry().loginHandlers.end()) handler = found->second;
        }
        // Called without the lock, so a handler may change the registry. With no handler the
        // result is nil.
        ns::Id result = handler ? handler(url) : ns::Id();
        if (prefix == DXDropboxURLSchemePrefix) {
            // Posted even when the result is nil, so observers must accept a notification without
            // an authorization object. The URL counts as handled either way.
            ns::NotificationCenter::defaultCenter().postNotificationName_object(DXDropboxSessionAuthorizationNotification, result);
            return true;
        }
        if (prefix == DXBoxURLSchemePrefix) return true;
        return result.boolValue();  // the note service's session takes the login over when it accepts the URL
    }
    // Providers whose scheme lives with them: the handler's answer says whether it took the URL.
    std::vector<std::pair<ns::String, LoginURLHandler>> others;
    {
        std::lock_guard lock(registry().mutex);
        // Copying the whole list lets the handlers run unlocked. The three fixed prefixes are in
        // it too if they were set, but their URLs have already returned above.
        for (const auto& [prefix, handler] : registry().loginHandlers) others.emplace_back(prefix, handler);
    }
    for (const auto& [prefix, handler] : others) {
        // The first matching prefix in map order decides: its answer is returned even when it is
        // no, and later matches are not tried.
        if (scheme.hasPrefix(prefix) && handler) return handler(url).boolValue();
    }
    return false;
}

void DXDockra::convertENML_forEvernoteFile_withCompletion(const ns::String& enml, const DXFilePtr& file, ENMLCompletion completion) {
    NS_ASSERT(completion != nullptr, "A note conversion needs a completion");
    const std::optional<ns::Dictionary> extra = file ? file->pExtra() : std::nullopt;
    const ns::Id resources = extra ? extra->objectForKey(DXFileExtraKeyEvernoteResources) : ns::Id();
    // Points into the resources value above, which must live until the conversion is done. A null
    // file or one without resources converts with an empty array.
    const ns::Array* rows = resources.array();
    ns::ErrorPtr error;
    auto html = pENMLUtility_ ? pENMLUtility_->htmlFromENML_withResources(enml, rows ? *rows : ns::Array{}, &error) : std::nullopt;
    // Covers both a facade with no converter and a converter that returned nothing without giving
    // a reason, so the completion never gets neither HTML nor error.
    if (!html && !error) error = NSError_Additions::dockraErrorWithCode_andMessage(DXErrorCodeOperationNotSupported, u"No note converter");
    DXDispatcher::dispatchAfter_block(0, [completion = std::move(completion), html, error]() mutable { completion(html, error); });
}

void DXDockra::handleDidBecomeActive(const ns::Id&) {
    ns::Block<void()> handler;
    {
        std::lock_guard lock(registry().mutex);
        // Works on a copy, so a handler may install its successor while it runs; the new one is
        // first called at the next activation.
        handler = registry().didBecomeActive;
    }
    if (handler) handler();
    ns::NotificationCenter::defaultCenter().postNotificationName_object(DXDockraDidBecomeActiveNotification,
                                                                        ns::Id(std::static_pointer_cast<DXDockra>(shared_from_this())));
}

void DXDockra::traitCollectionDidChangeHandler(const ns::Id& previousTraitCollection) {
    ns::Dictionary userInfo;
    // The key is left out when there is no previous collection, so observers must treat it as
    // optional.
    if (!previousTraitCollection.isNil()) {
        userInfo.setObject_forKey(previousTraitCollection, DXTraitsCollectionDidChangeNotificationKeyPreviousTraitsCollection);
    }
    // The notification's object comes from shared_from_this, so the facade must be owned by a
    // shared pointer when this is called.
    ns::NotificationCenter::defaultCenter().postNotificationName_object_userInfo(
        DXTraitsCollectionDidChangeNotification, ns::Id(std::static_pointer_cast<DXDockra>(shared_from_this())), userInfo);
}
