// The benchmark's store filler: the store opened as the app opens it, then
// documents, remote documents and pages inserted as an open of each file
// would leave them, saved once.
#include "bench/StartupHomeFill.hpp"

#include "Dockra/Core/DXDockra.hpp"
#include "Dockra/Core/DXFile.hpp"
#include "Editor/Store/VLNApplication.hpp"
#include "Editor/Store/VLNDocument.hpp"
#include "Editor/Store/VLNLinkedDocument.hpp"
#include "Editor/Store/VLNPage.hpp"
#include "Editor/Store/VLNRemoteDocument.hpp"
#include "Editor/Store/VLNStoreModel.hpp"
#include "Formats/Converters/VLNTextConverter.hpp"
#include "Platform/Data/CoreDataErrors.hpp"
#include "Platform/Data/PersistentStoreCoordinator.hpp"
#include "Platform/Foundation/Runtime/RunLoop.hpp"
#include "Platform/Foundation/Services/Bundle.hpp"
#include "Platform/Foundation/Services/FileManager.hpp"
#include "Platform/Foundation/Services/Sandbox.hpp"
#include "Platform/Foundation/Text/StringEncoding.hpp"

#include <cstdio>
#include <fstream>

namespace bench {

namespace {

// Prepares a home directory for a startup measurement by adding documents and pages to an existing
// store. fillStartupHome first points the sandbox, bundle and file kit at the given folders, then
// opens the store and passes one context through all insertions. Each document goes through
// insertFileDocument, which writes the text file, links a document to it and waits for the text
// conversion. Closed documents get staggered dates, pages get rising indexes, and a single save at
// the end stores them together. Every failure goes through complain, whose false result becomes
// the result of the fill.
bool complain(const std::string& what, const ns::ErrorPtr& error = nullptr) {
    std::fprintf(stderr, "fill: %s%s%s\n", what.c_str(), error ? ": " : "", error ? error->localizedDescription().UTF8String().c_str() : "");
    return false;
}

// Returns null on failure, with error passed to the model and store calls for the reason. The
// context holds the coordinator, so the caller needs to keep only the context.
cd::ContextPtr openStore(ns::ErrorPtr* error) {
    auto model = VLNStoreModel::managedObjectModel(std::nullopt, error);
    if (!model) return nullptr;
    auto coordinator = cd::PersistentStoreCoordinator::initWithManagedObjectModel(model);
    const ns::String folder = ns::Sandbox::documentsPath().stringByAppendingPathComponent(cVLNRepositoryFolderName);
    // With both options a store written with an older model is migrated while opening, using an
    // inferred mapping, instead of being refused.
    const ns::Dictionary options{{cd::NSMigratePersistentStoresAutomaticallyOption, true},
                                 {cd::NSInferMappingModelAutomaticallyOption, true}};
    if (!coordinator->addPersistentStoreWithType_configuration_URL_options_error(
            cd::NSSQLiteStoreType, std::nullopt, folder.stringByAppendingPathComponent(cVLNStoreFileName), options, error))
        return nullptr;
    auto context = cd::ManagedObjectContext::initWithConcurrencyType(cd::ManagedObjectContext::MainQueueConcurrencyType);
    context->setPersistentStoreCoordinator(coordinator);
    return context;
}

// A document bound to Documents/bench/NAME, written with `text`, imported as an open does.
VLNDocumentPtr insertFileDocument(const cd::ContextPtr& context, const DXFolderPtr& folder, const std::string& name, const std::string& text) {
    // The path is relative to Documents: the same value locates the file on disk and is stored in
    // the file object.
    const ns::String relative = ns::String("bench/" + name);
    // The stream is a temporary, so the text is flushed and closed before a document is linked to
    // the file.
    std::ofstream(ns::Sandbox::documentsPath().stringByAppendingPathComponent(relative).UTF8String(), std::ios::binary) << text;
    auto file = std::make_shared<DXFile>();
    file->setPStorageType(DXStorageTypeLocal);
    file->setPName(ns::String(name));
    file->setPPath(relative);
    file->setPHumanRedablePath(ns::String(u"/").stringByAppendingString(relative));
    file->setPParent(folder);
    // Made from the same string as the file, so linking and conversion work on the bytes that are
    // on disk.
    const ns::Data bytes = ns::Data::fromString(text);

    auto document = VLNInsertDocumentLinkedToFile(context, file, bytes);

    VLNTextConverterPtr converted;
    // Kept apart from the result because a conversion may answer with null; waiting for a non-null
    // result would then use up the whole timeout.
    bool answered = false;
    VLNTextConverting::initWithContent_forVLNDocument_withCompletion(bytes, document, [&](const VLNTextConverterPtr& result) {
        converted = result;
        answered = true;
    });
    // Runs the main loop until the completion has set the flag, for at most 60 seconds. A timeout
    // leaves converted null and so counts as a failed import.
    ns::RunLoop::main().runUntil([&] { return answered; }, 60.0);
    if (!converted) return nullptr;
    document->setPTextConverter(converted);
    return document;
}

}  // namespace

bool fillStartupHome(const std::string& home, const std::string& resources, int pages, int closedDocuments) {
    ns::RunLoop::initMain();
    // Must come before any use of documentsPath(), which the folder creation, the store path and
    // the text files below all build on.
    ns::Sandbox::setHome(ns::String(home));
    ns::Bundle::setMainBundlePath(ns::String(resources));
    auto& files = ns::FileManager::defaultManager();
    files.createDirectoryAtPath_withIntermediateDirectories_error(ns::Sandbox::documentsPath().stringByAppendingPathComponent(u"bench"), true,
                                                                  nullptr);
    DXDockra::initializeOptionsConstants();
    // The same folder name that openStore appends to the Documents path.
    DXDockra::initializeWithOptions(ns::Dictionary{{DXDockraOptionsKeyDatabaseFilesDirectory, ns::Id(cVLNRepositoryFolderName)}});
    VLNTextConverter::registerArchiveClass();
    VLNTextConverter::registerAsFactory();

    ns::ErrorPtr error;
    auto context = openStore(&error);
    if (!context) return complain("the document store cannot be opened", error);
    // The application object is only fetched, not created, because an earlier launch has to have
    // left it in the store.
    auto application = VLNApplication::fetchFromManagedObjectContext(context);
    if (!application) return complain("the home has no launched store (run velmora launch first)");
    // One folder object, placed under the local root, serves as parent of all the inserted files.
    const DXFolderPtr folder = [] {
        auto bench = std::make_shared<DXFolder>();
        bench->setPStorageType(DXStorageTypeLocal);
        bench->setPName(u"bench");
        bench->setPPath(u"bench");
        bench->setPHumanRedablePath(u"/bench");
        bench->setPParent(DXDockra::sharedKit()->rootFolderForStorageType(DXStorageTypeLocal));
        return bench;
    }();

    // Closed documents, the newest closed last, as closing them one after another leaves them.
    const ns::Date now = ns::Date::now();
    for (int n = 0; n < closedDocuments; ++n) {
        auto document = insertFileDocument(context, folder, "closed" + std::to_string(n) + ".txt", "Closed document " + std::to_string(n) + "\n");
        if (!document) return complain("a closed document could not be imported");
        // Seconds before now, rising with n: with 3 closed documents and 2 pages the offsets are
        // -5, -4 and -3, so all dates are distinct and in the past.
        document->setPCloseDate(now.dateByAddingTimeInterval(n - closedDocuments - pages));
    }
    auto last = VLNPage::fetchLastPageFromManagedObjectContext(context);
    // New pages continue after those already in the store: a last index of 4 gives 5, and a store
    // without pages starts at 0.
    ns::Integer index = last ? last->pIndex().value_or(0) + 1 : 0;
    VLNPagePtr page;
    for (int n = 0; n < pages; ++n) {
        auto document = insertFileDocument(context, folder, "page" + std::to_string(n) + ".txt",
                                           "Page " + std::to_string(n) + " holds a short line of text.\n");
        if (!document) return complain("a page could not be imported");
        page = VLNPage::insertIntoManagedObjectContext(context);
        page->setPIndex(index++);
        page->setPDocument(document);
    }
    // The last page opened is the current one, as after opening them in turn.
    if (page) application->setPCurrentPage(page);
    // A return before this point skips the save, though text files written by then stay on disk.
    if (!context->save(&error)) return complain("the document store could not be saved", error);
    return true;
}

}  // namespace bench
