// Opening the document store the way the app's start does.
#include "App/DocumentStore.hpp"
#include "App/AppRun.hpp"
#include "App/AppStart.hpp"

#include "Dockra/Core/DXDockra.hpp"
#include "Editor/Store/VLNCoreDataFilesMover.hpp"
#include "Editor/Store/VLNLocalStorageFilesMover.hpp"
#include "Editor/Store/VLNPlainTextConverter.hpp"
#include "Editor/Store/VLNStoreFiles.hpp"
#include "Editor/Store/VLNStoreModel.hpp"
#include "Formats/Converters/VLNTextConverter.hpp"
#include "Platform/Data/CoreDataErrors.hpp"
#include "Platform/Data/PersistentStoreCoordinator.hpp"
#include "Platform/Foundation/Services/FileManager.hpp"
#include "Platform/Foundation/Services/Sandbox.hpp"

#include <optional>

namespace velmora {

namespace {

ns::String repositoryPath() { return ns::Sandbox::documentsPath().stringByAppendingPathComponent(cVLNRepositoryFolderName); }

}  // namespace

const DataSetUp& initializeDataIfNeeded() {
    static std::optional<DataSetUp> done;
    if (done) return *done;
    done.emplace();
    ns::FileManager::defaultManager().createDirectoryAtPath_withIntermediateDirectories_error(repositoryPath(), true, nullptr);
    VLNLocalStorageFilesMover filesMover;
    if (!filesMover.localStorageFilesMovedSuccessfuly()) done->filesMoveFailed = !filesMover.moveLocalStorageFiles();
    done->movedFiles = filesMover.pDestinationPath();
    VLNCoreDataFilesMover storeMover;
    if (filesMover.localStorageFilesMovedSuccessfuly() && !storeMover.coreDataFilesMovedSuccessfuly()) {
        auto planned = storeMover.plannedMoves();
        if (storeMover.moveCoreDataFilesToRepositoryDirectory())
            done->movedStores = std::move(planned);
        else
            done->storeMoveFailed = true;
    }
    ns::Dictionary options;
    options.setObject_forKey(ns::Id(VLNPrivateDocumentsFolders()), DXDockraOptionsKeyLocalStorageHiddenFoldersPaths);
    if (storeMover.coreDataFilesMovedSuccessfuly())
        options.setObject_forKey(ns::Id(cVLNRepositoryFolderName), DXDockraOptionsKeyDatabaseFilesDirectory);
    DXDockra::initializeOptionsConstants();
    DXDockra::initializeWithOptions(options);
    // Documents imported by the formats' converter decode in every command.
    VLNTextConverter::registerArchiveClass();
    if (!VLNTextConverting::hasFactory()) VLNPlainTextConverter::registerAsFactory();
    // Only a move of this run re-points documents, recents and favourites;
    // without one, opening both stores to find nothing to change would cost
    // every command (a cloud transfer needs neither) their opening.
    if (filesMover.localStorageFilesMovedSuccessfuly() && !filesMover.pDestinationPath().empty()) {
        std::string ignored;
        if (auto context = appStoreContext(&ignored)) filesMover.updateOpenLocalDocumentsWithManagedObjectContext(context);
        filesMover.updateRecentItems();
        filesMover.updateFavouriteItems();
    }
    return *done;
}

namespace {

// The store file in the folder over the app's model, on a main-thread context.
cd::ContextPtr openStoreInFolder(const ns::String& folder, std::string* failure) {
    ns::ErrorPtr error;
    auto model = VLNStoreModel::managedObjectModel(std::nullopt, &error);
    if (!model) {
        *failure = "the document store's model cannot be loaded: " + (error ? error->localizedDescription().UTF8String() : "");
        return nullptr;
    }
    auto coordinator = cd::PersistentStoreCoordinator::initWithManagedObjectModel(model);
    const ns::Dictionary options{{cd::NSMigratePersistentStoresAutomaticallyOption, true},
                                 {cd::NSInferMappingModelAutomaticallyOption, true},
                                 {cd::NSPersistentStoreFileProtectionKey, cd::NSFileProtectionCompleteUntilFirstUserAuthentication}};
    if (!coordinator->addPersistentStoreWithType_configuration_URL_options_error(
            cd::NSSQLiteStoreType, std::nullopt, folder.stringByAppendingPathComponent(cVLNStoreFileName), options, &error)) {
        *failure = "the document store \"VelmoraPindle.sqlite\" cannot be opened: " +
                   (error ? error->localizedDescription().UTF8String() : std::string("unknown error"));
        return nullptr;
    }
    auto context = cd::ManagedObjectContext::initWithConcurrencyType(cd::ManagedObjectContext::MainQueueConcurrencyType);
    context->setPersistentStoreCoordinator(coordinator);
    return context;
}

}  // namespace

cd::ContextPtr openDocumentStore(std::string* failure) {
    initializeDataIfNeeded();
    // A command that reads the store without starting the app meets the
    // lock as the app would: while it is up, or would come up at a start
    // now, nothing of the store is shown or changed.
    if (auto refusal = refusalWhileLockIsDue()) {
        *failure = *refusal;
        return nullptr;
    }
    return appStoreContext(failure);
}

cd::ContextPtr appStoreContext(std::string* failure) {
    // One stack per process: the app delegate's, which an app run uses too.
    auto& delegate = *sharedAppDelegate();
    auto context = delegate.managedObjectContext();
    if (!context) *failure = delegate.pStoreFailure().empty() ? std::string("the document store cannot be opened") : delegate.pStoreFailure();
    return context;
}

cd::ContextPtr openScratchDocumentStore(const ns::String& folder, std::string* failure) {
    ns::FileManager::defaultManager().createDirectoryAtPath_withIntermediateDirectories_error(folder, true, nullptr);
    return openStoreInFolder(folder, failure);
}

bool saveDocumentStore(const cd::ContextPtr& context, std::string* failure) {
    ns::ErrorPtr error;
    if (context->save(&error)) return true;
    *failure = "the document store could not be saved: " + (error ? error->localizedDescription().UTF8String() : std::string());
    return false;
}

}  // namespace velmora
