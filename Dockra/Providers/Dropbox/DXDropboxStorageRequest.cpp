// The Dropbox request's reads: information, download and the paged listing.
#include "Dockra/Providers/Dropbox/DXDropboxStorageRequest.hpp"

#include "Dockra/Core/DXErrors.hpp"
#include "Dockra/Core/DXLog.hpp"
#include "Dockra/Providers/Dropbox/DXDropboxStorage.hpp"

namespace {

// Fetches a file's metadata, its contents or a folder's full listing and reports one result
// through finish. Each read stores its completion and item first, then gets a client and sends the
// call with a handler wrapped by whileWanted. A listing may take several calls: takePage adds each
// page to one shared array and either finishes or lets continueListing fetch the next, whose reply
// goes back to takePage. runningTask_ is replaced on each call, so a cancel stops the one under
// way.
void logRouteError(const DXDropboxRouteError& routeError) { ns::Log("DB route error = %@", routeError.summary); }

// An item without a path yields "". In a listing that is also the service's name for the root, so
// a folder without a path lists the root.
std::string pathOf(const std::optional<ns::String>& path) { return path ? path->UTF8String() : std::string(); }

}  // namespace

void DXDropboxStorageRequest::loadInfoForFile_withCompletion(const DXFilePtr& file, Completion completion) {
    pCompletionCallback_ = std::move(completion);
    pFile_ = file;
    auto client = clientOrFinish();
    if (!client) return;
    runningTask_ = client->rpc("files/get_metadata", {{"path", pathOf(file->pPath())}}, whileWanted([this](const DXDropboxResponse& response) {
        if (response.requestError) return finish(ns::Id(), translatedError(response.requestError));
        if (response.routeError) logRouteError(*response.routeError);
        DXDropboxMetadata metadata;
        if (response.routeError || DXDropboxJSON::parseMetadata(response.body, false, metadata) ||
            metadata.tag != DXDropboxMetadata::Tag::File) {
            // A folder or a deleted entry at the path counts as no file.
            return finish(ns::Id(), NSError_Additions::fileDoesNotExistErrorWithFile(*pFile_));
        }
        // The result is a new object built from the reply; the file passed in is not refreshed, so
        // the caller has to take the new revision and date from the result.
        finish(ns::Id(fileFromMetadata(metadata)), nullptr);
    }));
}

void DXDropboxStorageRequest::downloadContentsForFile_withCompletion(const DXFilePtr& file, Completion completion) {
    pCompletionCallback_ = std::move(completion);
    pFile_ = file;
    auto client = clientOrFinish();
    if (!client) return;
    runningTask_ = client->download(pathOf(file->pPath()), whileWanted([this](const DXDropboxResponse& response) {
        if (response.requestError) return finish(ns::Id(), translatedError(response.requestError));
        // Whatever the route error says, the caller is told that the file does not exist; the
        // actual reason appears only in the log.
        if (response.routeError) {
            logRouteError(*response.routeError);
            return finish(ns::Id(), NSError_Additions::fileDoesNotExistErrorWithFile(*pFile_));
        }
        // Success needs both: the metadata of the header and bytes of exactly its size.
        DXDropboxMetadata metadata;
        // For a download, the body holds the file's bytes, so the metadata travels in a response
        // header. If the header cannot be read, there is no size to check against and the bytes
        // are discarded.
        if (ns::ErrorPtr unreadable = DXDropboxJSON::parseResultHeader(response.resultHeader, metadata)) {
            return finish(ns::Id(), translatedError(unreadable));
        }
        // Catches a body that was cut short: if the header says 1000 bytes and 900 arrived, the
        // caller gets an error naming both numbers instead of a damaged file.
        if (metadata.size != response.body.size()) {
            return finish(ns::Id(), NSError_Additions::dockraErrorWithCode_andMessageFormat(
                                        DXErrorCodeUnknown, "Dropbox - The download has %lu bytes, the file %lu.",
                                        static_cast<ns::UInteger>(response.body.size()), static_cast<ns::UInteger>(metadata.size)));
        }
        finish(ns::Id(ns::Data::fromString(response.body)), nullptr);
    }));
}

// ---- listing --------------------------------------------------------------------------------

void DXDropboxStorageRequest::takePage(const DXDropboxResponse& response, const DXDropboxUserClientPtr& client, const std::string& listedPath,
                                       const std::shared_ptr<ns::Array>& items) {
    // Used for the first page and for each following one. An unreadable page ends the whole
    // listing with an error, even when earlier pages were fine.
    DXDropboxListPage page;
    if (ns::ErrorPtr unreadable = DXDropboxJSON::parseListPage(response.body, listedPath, page)) {
        return finish(ns::Id(), translatedError(unreadable));
    }
    for (const std::string& warning : page.warnings) DXLogWarning("%@", warning);
    // Deleted entries are skipped; files and folders keep the service's order.
    for (const DXDropboxMetadata& entry : page.entries) {
        if (entry.tag == DXDropboxMetadata::Tag::Folder) items->push_back(ns::Id(folderFromMetadata(entry)));
        else if (entry.tag == DXDropboxMetadata::Tag::File) items->push_back(ns::Id(fileFromMetadata(entry)));
    }
    // Only hasMore decides whether to go on. A page that is empty or holds nothing but deleted
    // entries still leads to the next call, and the caller gets the array once, after the last
    // page: pages with 3 and 2 live entries give one result of 5.
    if (!page.hasMore) return finish(ns::Id(*items), nullptr);
    continueListing(client, page.cursor, listedPath, items);
}

void DXDropboxStorageRequest::listFolder_withCompletion(const DXFolderPtr& folder, Completion completion) {
    pCompletionCallback_ = std::move(completion);
    pFolder_ = folder;
    auto client = clientOrFinish();
    if (!client) return;
    // The service names its root "", never "/".
    std::string path = pathOf(folder->pPath());
    if (path == "/") path.clear();
    // The array is shared because it has to outlive this call: each page's handler holds it and
    // passes it to the next.
    auto items = std::make_shared<ns::Array>();
    runningTask_ = client->rpc("files/list_folder", {{"path", path}}, whileWanted([this, client, path, items](const DXDropboxResponse& response) {
        if (response.requestError) return finish(ns::Id(), translatedError(response.requestError));
        if (response.routeError) {
            logRouteError(*response.routeError);
            // Any route error on the first call is reported as a missing folder. Later pages get a
            // different message, since by then the folder has been found.
            return finish(ns::Id(), NSError_Additions::folderDoesNotExistErrorWithFolder(*pFolder_));
        }
        takePage(response, client, path, items);
    }));
}

void DXDropboxStorageRequest::continueListing(const DXDropboxUserClientPtr& client, const std::string& cursor, const std::string& listedPath,
                                              const std::shared_ptr<ns::Array>& items) {
    // The cursor alone tells the service where to go on. listedPath is not sent; it is carried
    // along because takePage needs it to parse each page.
    runningTask_ = client->rpc("files/list_folder/continue", {{"cursor", cursor}},
                               whileWanted([this, client, listedPath, items](const DXDropboxResponse& response) {
        // A listing is whole or an error: the pages gathered so far are never shown as the folder.
        if (response.requestError) {
            // Translated once, so the log and the caller get the same error.
            ns::ErrorPtr error = translatedError(response.requestError);
            ns::Log("Dropbox listFolderContinue error! -> %@", error->localizedDescription());
            return finish(ns::Id(), error);
        }
        if (response.routeError) {
            logRouteError(*response.routeError);
            return finish(ns::Id(), NSError_Additions::dockraErrorWithCode_andMessageFormat(
                                        DXErrorCodeUnknown, "Dropbox - The listing of %@ could not be continued (%@).",
                                        pathOf(pFolder_->pHumanRedablePath()), response.routeError->summary));
        }
        takePage(response, client, listedPath, items);
    }));
}
