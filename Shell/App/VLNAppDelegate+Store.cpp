// The document store's stack: the compiled model, a coordinator with the one
// SQLite store (write-ahead journal, inferred additive migration) and a
// main-queue context. A store that cannot be added leaves no context behind:
// the root controller shows its try-again alert and asks again, and a later
// call builds the coordinator anew (the file is never replaced or repaired).
#include "Shell/App/VLNAppDelegate.hpp"

#include "Editor/Store/VLNStoreFiles.hpp"
#include "Editor/Store/VLNStoreModel.hpp"
#include "Platform/Data/CoreDataErrors.hpp"
#include "Platform/Data/ManagedObjectContext.hpp"
#include "Platform/Data/PersistentStoreCoordinator.hpp"
#include "Platform/Foundation/Services/Sandbox.hpp"
#include "Platform/Foundation/Values/Log.hpp"

#include <exception>

ns::String VLNAppDelegate::applicationDocumentsDirectory() { return ns::Sandbox::documentsPath(); }

// Reads the moved flag on each call, so the path follows the store files once they have been
// moved. With the flag set the repository folder is put between Documents and the file name;
// without it the file sits directly in Documents.
ns::String VLNAppDelegate::storeFilePath() {
    const bool moved = VLNStoreFiles::flagIsSet(cVLNUserDefaultsKeyCoreDataFilesMovedSuccessfuly);
    ns::String folder = applicationDocumentsDirectory();
    if (moved) folder = folder.stringByAppendingPathComponent(cVLNRepositoryFolderName);
    return folder.stringByAppendingPathComponent(cVLNStoreFileName);
}

// Keeps the model only after a successful load. A failed load leaves the member nil, so the next
// call tries again, and the reason stays in pStoreFailure_ for the caller to show.
std::shared_ptr<const cd::ManagedObjectModel> VLNAppDelegate::managedObjectModel() {
    if (pManagedObjectModel_) return pManagedObjectModel_;
    try {
        ns::ErrorPtr error;
        pManagedObjectModel_ = VLNStoreModel::managedObjectModel(std::nullopt, &error);
        if (!pManagedObjectModel_)
            pStoreFailure_ = "the document store's model cannot be loaded: " + (error ? error->localizedDescription().UTF8String() : std::string());
    } catch (const std::exception& e) {
        ns::Log("Exception while creating NSManagedObjectModel: %s", e.what());
        pStoreFailure_ = std::string("the document store's model cannot be loaded: ") + e.what();
    }
    return pManagedObjectModel_;
}

// Returns the kept context if there is one, including one handed in through
// setManagedObjectContext. Otherwise it builds the whole stack in locals and stores the context
// last, so a failure at any step leaves the member nil.
std::shared_ptr<cd::ManagedObjectContext> VLNAppDelegate::managedObjectContext() {
    if (pManagedObjectContext_) return pManagedObjectContext_;
    auto model = managedObjectModel();
    // managedObjectModel has already put its reason into pStoreFailure_, so this branch only logs.
    if (!model) {
        ns::Log("Exception while creating NSPersistentStoreCoordinator: %s", "the model is missing");
        return nullptr;
    }
    try {
        auto coordinator = cd::PersistentStoreCoordinator::initWithManagedObjectModel(model);
        // The first two options work as a pair: Core Data migrates an older store by itself, and
        // infers the mapping instead of needing a mapping model. The protection class keeps the
        // file readable while the device is locked again after its first unlock, which work in the
        // background depends on.
        const ns::Dictionary options{{cd::NSMigratePersistentStoresAutomaticallyOption, true},
                                     {cd::NSInferMappingModelAutomaticallyOption, true},
                                     {cd::NSPersistentStoreFileProtectionKey, cd::NSFileProtectionCompleteUntilFirstUserAuthentication}};
        ns::ErrorPtr error;
        if (!coordinator->addPersistentStoreWithType_configuration_URL_options_error(cd::NSSQLiteStoreType, std::nullopt, storeFilePath(),
                                                                                    options, &error)) {
            // The error object may be nil even though the call failed, so both the reason and the
            // log line have a fallback text.
            const std::string reason = error ? error->localizedDescription().UTF8String() : std::string("unknown error");
            ns::Log("Unresolved error %s, %s", reason.c_str(), (error ? ns::Id(error->userInfo()).description().UTF8String() : std::string("{}")).c_str());
            pStoreFailure_ = "the document store \"VelmoraPindle.sqlite\" cannot be opened: " + reason;
            // The coordinator is a local and goes away here, so the next call starts with a fresh
            // one.
            return nullptr;
        }
        // A main-queue context must be used on the main thread.
        auto context = cd::ManagedObjectContext::initWithConcurrencyType(cd::ManagedObjectContext::MainQueueConcurrencyType);
        context->setPersistentStoreCoordinator(coordinator);
        // Assigned only after the coordinator is attached, because a context in this member is
        // returned without further checks.
        pManagedObjectContext_ = context;
        pStoreFailure_.clear();
    } catch (const std::exception& e) {
        ns::Log("Exception while creating NSManagedObjectContext: %s", e.what());
        pStoreFailure_ = std::string("the document store cannot be opened: ") + e.what();
    }
    return pManagedObjectContext_;
}
