// The rapid-memory import: list, download one file after the other, make a
// page of each, roll everything back on the first failure.
#include "Editor/Store/VLNRapidMemoryImporter.hpp"

#include "Dockra/Core/DXDockra.hpp"
#include "Editor/Store/VLNDocument.hpp"
#include "Editor/Store/VLNLogFailure.hpp"
#include "Editor/Store/VLNPage.hpp"
#include "Editor/Store/VLNRemoteDocument.hpp"
#include "Platform/Foundation/Services/UserDefaults.hpp"
#include "Platform/Foundation/Values/Log.hpp"
#include "Toolkit/Data/NSManagedObjectContext+NYXAdditions.hpp"

#include <algorithm>

VLNRapidMemoryImporter::VLNRapidMemoryImporter(cd::ContextPtr context)
    : pManagedObjectContext_(std::move(context)),
      pValidRapidMemoryFileNames_{u"zv_text_1.txt", u"zv_text_2.txt", u"zv_text_3.txt", u"zv_text_4.txt", u"zv_text_5.txt"} {}

void VLNRapidMemoryImporter::importRapidMemoryWithCompletion(Completion completion) {
    // Kept in a member because the end can be reached from several callbacks, on success or
    // failure; each exit calls it once and clears it.
    completion_ = std::move(completion);
    // Any stored value counts: the flag is never written NO.
    if (!ns::UserDefaults::standardUserDefaults()->objectForKey(cVLNRapidMemoryImporterDidImportKey).isNil()) {
        ns::callOnceAndClear(completion_);
        return;
    }
    auto kit = DXDockra::sharedKit();
    auto root = kit ? kit->rootFolderForStorageType(DXStorageTypeLocal) : nullptr;
    if (!root) {
        finishWithError(nullptr);
        return;
    }
    // The callbacks hold this pointer so that the importer lives until they have run. It requires
    // the importer to be owned by a shared_ptr already.
    auto me = shared_from_this();
    root->listChildrenWithSuccessBlock_andFailureBlock(
        [me](const ns::Array& children) {
            std::vector<DXFilePtr> files;
            for (const ns::Id& child : children) {
                auto file = child.objectAs<DXFile>();
                // Nameless entries are dropped here, which is what lets the sort below dereference
                // pName without a test.
                if (!file || !file->pName()) continue;
                const auto& valid = me->pValidRapidMemoryFileNames_;
                if (std::find(valid.begin(), valid.end(), *file->pName()) != valid.end()) files.push_back(file);
            }
            // Sorting decides the page order, because each file's page is appended behind the last
            // one: zv_text_1.txt comes before zv_text_2.txt.
            std::sort(files.begin(), files.end(), [](const DXFilePtr& a, const DXFilePtr& b) { return *a->pName() < *b->pName(); });
            me->importNext(std::move(files));
        },
        [me](const ns::ErrorPtr& error) { me->finishWithError(error); });
}

// Handles the first file and calls itself with the rest once that file's page exists, so only one
// download runs at a time. An empty list is the successful end, also when the folder held none of
// the wanted files.
void VLNRapidMemoryImporter::importNext(std::vector<DXFilePtr> files) {
    if (files.empty()) {
        ns::Log("Successfuly imported rapid memory files");
        auto defaults = ns::UserDefaults::standardUserDefaults();
        // Written only at this point, so an import that failed on the way is tried again by the
        // next call.
        defaults->setBool_forKey(true, cVLNRapidMemoryImporterDidImportKey);
        defaults->synchronize();
        NSManagedObjectContext_NYXAdditions::save(pManagedObjectContext_);
        ns::callOnceAndClear(completion_);
        return;
    }
    auto me = shared_from_this();
    // Taken as a copy because the list itself is moved into the callback below, while the file is
    // still needed to start the download.
    DXFilePtr file = files.front();
    file->downloadContentsWithSuccessBlock_andFailureBlock(
        [me, file, files = std::move(files)](const ns::Data& contents) mutable {
            const auto& context = me->pManagedObjectContext_;
            auto document = VLNDocument::insertIntoManagedObjectContext(context);
            auto remote = VLNRemoteDocument::insertIntoManagedObjectContext(context);
            if (!document || !remote) {
                me->finishWithError(nullptr);
                return;
            }
            // Each inserted object is recorded so that finishWithError can remove it if a later
            // file fails.
            me->pInsertedManagedObjects_.push_back(document);
            me->pInsertedManagedObjects_.push_back(remote);
            document->setPContents(contents);
            remote->setPDirty(false);
            remote->setPRemoteStatus(VLNRemoteDocumentStatusNotModified);
            remote->setPRemoteStatusCheckDate(ns::Date::now());
            remote->setPRemoteFile(file);
            // The link has to be made before the conversion starts: a converter such as the
            // plain-text one reaches the remote document through the document to record the
            // detected encoding.
            document->setPRemoteDocument(remote);
            // The continuation carries the remaining files, so the next download starts only after
            // this conversion has finished. It is copied into the completion, which leaves this
            // one usable for the direct call below.
            auto next = [me, document, files = std::move(files)](const VLNTextConverterPtr& converter) mutable {
                if (converter) document->setPTextConverter(converter);
                auto page = VLNPage::insertNextPageIntoManagedObjectContext(me->pManagedObjectContext_);
                if (page) {
                    me->pInsertedManagedObjects_.push_back(page);
                    page->setPDocument(document);
                }
                files.erase(files.begin());
                me->importNext(std::move(files));
            };
            auto converter = VLNTextConverting::initWithContent_forVLNDocument_withCompletion(contents, document, next);
            if (!converter) {
                next(nullptr);  // no converter registered: the page gets the bytes alone
                return;
            }
            // Set at once, so the document has its converter even before the completion arrives on
            // a later turn of the main loop.
            document->setPTextConverter(converter);
        },
        [me](const ns::ErrorPtr& error) { me->finishWithError(error); });
}

// Undoes the whole import, including files that were already finished. If the third download fails
// after two complete files, the order is page 2, remote 2, document 2, page 1, remote 1, document
// 1. The error is only logged: the completion takes no argument, so its caller cannot tell failure
// from success by it.
void VLNRapidMemoryImporter::finishWithError(const ns::ErrorPtr& error) {
    VLNLogFailure(error, "Error while importing rapid memory files: %@", "Unknown error while importing rapid memory files");
    // Newest first, so that no object is reached through a relation (a
    // document takes its remote document with it) after it was deleted.
    // All of them were inserted here, so none is a fault the toolkit's delete would refuse.
    std::vector<cd::ManagedObjectPtr> newestFirst(pInsertedManagedObjects_.rbegin(), pInsertedManagedObjects_.rend());
    NSManagedObjectContext_NYXAdditions::deleteObjects(pManagedObjectContext_, newestFirst);
    // Emptied so that the importer no longer holds the deleted objects and cannot delete them a
    // second time.
    pInsertedManagedObjects_.clear();
    ns::callOnceAndClear(completion_);
}
