// The Box request's twelve operations and the paged listing.
#include "Dockra/Providers/Box/DXBoxStorageRequest.hpp"

#include "Dockra/Core/DXErrors.hpp"
#include "Dockra/Core/DXLog.hpp"
#include "Dockra/Providers/Box/DXBoxStorage.hpp"

namespace {

// Carries out file and folder operations as Box API calls that address items by id, not by display
// path. Each operation keeps its parameters in members, because the answer is handled after the
// method has returned, then gets the ids from idOf and passes the completion to begin, which
// decides whether a call is made. The call is held in pCurrentOperation_, and its answer comes
// back through onMain and is turned into the output of finishWithOutput_andError. Listing can take
// several calls: requestPage repeats itself with a growing offset until the folder is complete.
std::string text(const ns::String& value) { return value.UTF8String(); }

// The display path's folder joined with a new name.
ns::String siblingPath(const std::optional<ns::String>& displayPath, const std::string& name) {
    // Swaps the last component: "/Docs/a.txt" with "b.txt" gives "/Docs/b.txt". An item without a
    // display path is taken to lie in the root, giving "/b.txt".
    return displayPath.value_or(ns::String("/")).stringByDeletingLastPathComponent().stringByAppendingPathComponent(ns::String(name));
}

}  // namespace

// ---- reads ----------------------------------------------------------------------------------------

void DXBoxStorageRequest::listFolder_withCompletion(const DXFolderPtr& folder, Completion completion) {
    pOperationParameterFolder_ = folder;
    const std::string id = idOf(folder->pPath());
    // The completion has been moved into begin, so it must not be used here afterwards; the
    // outcome is reported through finishWithOutput_andError.
    if (!begin(std::move(completion), DXBoxOperationList, {id})) return;
    // A re-run starts again from the first page.
    requestPage(id, 0, 0, std::make_shared<ns::Array>());
}

// offset is the position in the service's list, pages the number of pages already handled, and
// items the one array shared by all pages. With 250 items in pages of 100 the offsets are 0, 100
// and 200; the third page brings 50, gathered becomes 250, and the listing ends.
void DXBoxStorageRequest::requestPage(const std::string& folderId, std::uint64_t offset, std::size_t pages,
                                      const std::shared_ptr<ns::Array>& items) {
    // Box lists only a few basic fields unless the query names the ones wanted.
    std::string query = std::string("folders/") + folderId + "/items?fields=" + DXBoxClient::cItemFields;
    if (offset > 0) query += "&offset=" + std::to_string(offset);
    pCurrentOperation_ = client()->apiCall("GET", query, nullptr, onMain([this, folderId, offset, pages, items](const DXBoxResponse& response) {
        DXBoxItemsPage page;
        // One unreadable page fails the whole listing; entries gathered from earlier pages are not
        // handed out.
        if (ns::ErrorPtr unreadable = DXBoxJSON::parseItemsPage(response.body, page)) {
            return finishWithOutput_andError(ns::Id(), NSError_Additions::dockraErrorWithCode_andMessageFormat(
                                                           DXErrorCodeUnknown, "%@", unreadable->localizedDescription()));
        }
        for (const std::string& warning : page.warnings) DXLogWarning("%@", warning);
        for (const DXBoxItem& item : page.entries) {
            // Whatever is not a folder is listed as a file.
            if (item.isFolder()) items->push_back(ns::Id(folderFromItem(item, *pOperationParameterFolder_)));
            else items->push_back(ns::Id(fileFromItem(item, *pOperationParameterFolder_)));
        }
        // The offset counts what the service sent, dropped entries included, so paging always advances.
        const std::uint64_t gathered = offset + page.receivedCount;
        // An empty page ends the listing even if the total promises more, since the offset could
        // no longer advance. Without a total, paging goes on until such an empty page arrives.
        const bool more = page.receivedCount > 0 && (!page.totalCount || gathered < *page.totalCount);
        if (!more) return finishWithOutput_andError(ns::Id(*items), nullptr);
        // pages counts from zero, so the page just handled is number pages + 1. With a limit of 3,
        // the pages 0, 1 and 2 are read and the listing then fails instead of asking for a fourth.
        // A listing that ends exactly on the last allowed page has already returned above.
        if (pages + 1 >= cMaximumPages) {
            return finishWithOutput_andError(ns::Id(), NSError_Additions::dockraErrorWithCode_andMessageFormat(
                                                           DXErrorCodeUnknown, "Box - The listing of %@ did not end after %lu pages.",
                                                           pOperationParameterFolder_->pHumanRedablePath().value_or(ns::String()),
                                                           static_cast<ns::UInteger>(cMaximumPages)));
        }
        // Replaces pCurrentOperation_, so the member holds the call for the page now under way.
        requestPage(folderId, gathered, pages + 1, items);
    }));
}

void DXBoxStorageRequest::downloadContentsForFile_withCompletion(const DXFilePtr& file, Completion completion) {
    pOperationParameterFile_ = file;
    const std::string id = idOf(file->pPath());
    if (!begin(std::move(completion), DXBoxOperationDownload, {id})) return;
    pCurrentOperation_ = client()->download(id, onMain([this](const DXBoxResponse& response) {
        // The body is the file's content itself, so it is passed on without being parsed as an
        // item.
        finishWithOutput_andError(ns::Id(ns::Data::fromString(response.body)), nullptr);
    }));
}

void DXBoxStorageRequest::loadInfoForFile_withCompletion(const DXFilePtr& file, Completion completion) {
    pOperationParameterFile_ = file;
    const std::string id = idOf(file->pPath());
    if (!begin(std::move(completion), DXBoxOperationLoadInfo, {id})) return;
    pCurrentOperation_ = client()->apiCall("GET", "files/" + id, nullptr, onMain([this](const DXBoxResponse& response) {
        DXBoxItem item;
        if (!readItem(response, item)) return;
        // A new object: the caller's file stays as it was.
        DXFilePtr loaded = pOperationParameterFile_->copy();
        // The name comes from the answer, so a rename made elsewhere shows up here. The display
        // path keeps its known folder and changes only in the last component.
        loaded->setPName(ns::String(item.name));
        loaded->setPHumanRedablePath(siblingPath(pOperationParameterFile_->pHumanRedablePath(), item.name));
        // The mapping needs a parent folder, but an empty one will do: only the size and dates of
        // the mapped file are used, not its path.
        const DXFolder parentless;
        DXFilePtr mapped = fileFromItem(item, parentless);
        loaded->setPSizeInBytes(mapped->pSizeInBytes());
        loaded->setPCreationDate(mapped->pCreationDate());
        loaded->setPModificationDate(mapped->pModificationDate());
        // Starts from the extras already there, so other keys survive, and an answer without an
        // etag leaves the earlier one in place.
        ns::Dictionary extra = loaded->pExtra().value_or(ns::Dictionary());
        if (!item.etag.empty()) extra.setObject_forKey(ns::Id(ns::String(item.etag)), DXBoxStorageExtraKeyETag);
        loaded->setPExtra(extra);
        finishWithOutput_andError(ns::Id(loaded), nullptr);
    }));
}

// ---- writes ---------------------------------------------------------------------------------------

void DXBoxStorageRequest::uploadContents_forFile_withCompletion(const ns::Data& contents, const DXFilePtr& file, Completion completion) {
    pOperationParameterFile_ = file;
    pOperationParameterContents_ = contents;
    const std::string id = idOf(file->pPath());
    if (!begin(std::move(completion), DXBoxOperationUpload, {id})) return;
    // Only over the version the file was read at; a file read without one is written as it is.
    std::string etag;
    // Stays empty when the file has no extras or no etag among them.
    if (auto extra = file->pExtra()) etag = extra->objectForKey(DXBoxStorageExtraKeyETag).stringValue().value_or(ns::String()).UTF8String();
    // The attributes are empty because the id in the address already says which file gets the new
    // version; createFile has to send name and parent instead.
    pCurrentOperation_ = client()->upload("files/" + id + "/content", nlohmann::json::object(), text(file->pName().value_or(ns::String())),
                                          contents, etag, onMain([this](const DXBoxResponse& response) {
        DXBoxItem item;
        // Box answers an upload with a list of entries and not with a bare item, hence the extra
        // argument, which the calls other than uploads leave out.
        if (!readItem(response, item, true)) return;
        DXFilePtr mapped = fileFromItem(item, DXFolder());
        // Unlike loadInfoForFile, this updates the caller's own file object and returns that same
        // object.
        pOperationParameterFile_->setPCreationDate(mapped->pCreationDate());
        pOperationParameterFile_->setPModificationDate(mapped->pModificationDate());
        pOperationParameterFile_->setPSizeInBytes(mapped->pSizeInBytes());
        ns::Dictionary extra = pOperationParameterFile_->pExtra().value_or(ns::Dictionary());
        // The upload made a new version with a new etag. If the old one stayed, the next upload of
        // this object would be held against a version that is no longer current.
        if (!item.etag.empty()) extra.setObject_forKey(ns::Id(ns::String(item.etag)), DXBoxStorageExtraKeyETag);
        // Written back because extra is a local dictionary, and a new one if the file had no
        // extras before.
        pOperationParameterFile_->setPExtra(extra);
        finishWithOutput_andError(ns::Id(pOperationParameterFile_), nullptr);
    }));
}

void DXBoxStorageRequest::createFileWithName_andData_inFolder_withCompletion(const ns::String& name, const ns::Data& contents,
                                                                             const DXFolderPtr& folder, Completion completion) {
    pOperationParameterName_ = name;
    pOperationParameterContents_ = contents;
    pOperationParameterFolder_ = folder;
    const std::string id = idOf(folder->pPath());
    if (!begin(std::move(completion), DXBoxOperationCreateFile, {id})) return;
    // The parent is named by its id: "a.txt" in the root becomes {"name": "a.txt", "parent":
    // {"id": "0"}}.
    const nlohmann::json attributes = {{"name", text(name)}, {"parent", {{"id", id}}}};
    // The etag is empty since a new file has no earlier version to match.
    pCurrentOperation_ = client()->upload("files/content", attributes, text(name), contents, "", onMain([this](const DXBoxResponse& response) {
        DXBoxItem item;
        if (!readItem(response, item, true)) return;
        finishWithOutput_andError(ns::Id(fileFromItem(item, *pOperationParameterFolder_)), nullptr);
    }));
}

void DXBoxStorageRequest::renameFile_to_withCompletion(const DXFilePtr& file, const ns::String& name, Completion completion) {
    pOperationParameterFile_ = file;
    pOperationParameterName_ = name;
    const std::string id = idOf(file->pPath());
    if (!begin(std::move(completion), DXBoxOperationRenameFile, {id})) return;
    // Only the name is sent, so the file stays in its folder.
    pCurrentOperation_ = client()->apiCall("PUT", "files/" + id, {{"name", text(name)}}, onMain([this](const DXBoxResponse& response) {
        DXBoxItem item;
        if (!readItem(response, item)) return;
        // Ids do not change: the provider path stays.
        pOperationParameterFile_->setPName(*pOperationParameterName_);
        pOperationParameterFile_->setPHumanRedablePath(siblingPath(pOperationParameterFile_->pHumanRedablePath(), text(*pOperationParameterName_)));
        // The size is optional in an answer; without it the known size is kept.
        if (item.size) pOperationParameterFile_->setPSizeInBytes(static_cast<ns::UInteger>(*item.size));
        finishWithOutput_andError(ns::Id(pOperationParameterFile_), nullptr);
    }));
}

void DXBoxStorageRequest::renameFolder_to_withCompletion(const DXFolderPtr& folder, const ns::String& name, Completion completion) {
    pOperationParameterFolder_ = folder;
    pOperationParameterName_ = name;
    const std::string id = idOf(folder->pPath());
    if (!begin(std::move(completion), DXBoxOperationRenameFolder, {id})) return;
    // Items inside the folder keep their ids under the new name, so only this object's name and
    // display path are changed.
    pCurrentOperation_ = client()->apiCall("PUT", "folders/" + id, {{"name", text(name)}}, onMain([this](const DXBoxResponse& response) {
        DXBoxItem item;
        if (!readItem(response, item)) return;
        pOperationParameterFolder_->setPName(*pOperationParameterName_);
        pOperationParameterFolder_->setPHumanRedablePath(
            siblingPath(pOperationParameterFolder_->pHumanRedablePath(), text(*pOperationParameterName_)));
        finishWithOutput_andError(ns::Id(pOperationParameterFolder_), nullptr);
    }));
}

void DXBoxStorageRequest::deleteFile_withCompletion(const DXFilePtr& file, Completion completion) {
    pOperationParameterFile_ = file;
    const std::string id = idOf(file->pPath());
    if (!begin(std::move(completion), DXBoxOperationDeleteFile, {id})) return;
    // Box answers a delete without a body, so there is no item to read, and the file passed in is
    // returned as the output.
    pCurrentOperation_ = client()->apiCall("DELETE", "files/" + id, nullptr, onMain([this](const DXBoxResponse&) {
        finishWithOutput_andError(ns::Id(pOperationParameterFile_), nullptr);
    }));
}

void DXBoxStorageRequest::deleteFolder_withCompletion(const DXFolderPtr& folder, Completion completion) {
    pOperationParameterFolder_ = folder;
    const std::string id = idOf(folder->pPath());
    if (!begin(std::move(completion), DXBoxOperationDeleteFolder, {id})) return;
    // Without recursive=true Box refuses to delete a folder that still has items in it; with it,
    // the whole content goes too.
    pCurrentOperation_ = client()->apiCall("DELETE", "folders/" + id + "?recursive=true", nullptr, onMain([this](const DXBoxResponse&) {
        finishWithOutput_andError(ns::Id(pOperationParameterFolder_), nullptr);
    }));
}

void DXBoxStorageRequest::createFolderWithName_inFolder_withCompletion(const ns::String& name, const DXFolderPtr& folder,
                                                                       Completion completion) {
    pOperationParameterName_ = name;
    pOperationParameterFolder_ = folder;
    const std::string id = idOf(folder->pPath());
    if (!begin(std::move(completion), DXBoxOperationCreateFolder, {id})) return;
    // The new folder's place is given by the parent id in the body, not by the address, which is
    // the same for every parent.
    pCurrentOperation_ = client()->apiCall("POST", "folders", {{"name", text(name)}, {"parent", {{"id", id}}}},
                                           onMain([this](const DXBoxResponse& response) {
        DXBoxItem item;
        if (!readItem(response, item)) return;
        // Built from the answer, as the new folder's id is known only from there.
        finishWithOutput_andError(ns::Id(folderFromItem(item, *pOperationParameterFolder_)), nullptr);
    }));
}

void DXBoxStorageRequest::copyFile_toFolder_withName_completion(const DXFilePtr& file, const DXFolderPtr& folder, const ns::String& name,
                                                                Completion completion) {
    relocate(DXBoxOperationCopy, file, folder, name, std::move(completion));
}

void DXBoxStorageRequest::moveFile_toFolder_withName_completion(const DXFilePtr& file, const DXFolderPtr& folder, const ns::String& name,
                                                                Completion completion) {
    relocate(DXBoxOperationMove, file, folder, name, std::move(completion));
}

// Shared by copy and move, which differ in method and address but send the same body. The type
// decides between them and is also what begin is given as the operation.
void DXBoxStorageRequest::relocate(std::int64_t type, const DXFilePtr& file, const DXFolderPtr& folder, const ns::String& name,
                                   Completion completion) {
    pOperationParameterFile_ = file;
    pOperationParameterFolder_ = folder;
    pOperationParameterName_ = name;
    const std::string id = idOf(file->pPath());
    const std::string target = idOf(folder->pPath());
    // Both the file's id and the target folder's id are passed to begin before anything is sent.
    if (!begin(std::move(completion), type, {id, target})) return;
    // A copy is a new item (POST …/copy); a move changes the item's parent and name (PUT).
    const bool copying = type == DXBoxOperationCopy;
    // For file 12 going to folder 34 as "b.txt", a copy is a POST to files/12/copy and a move a
    // PUT to files/12, each with parent 34 and the new name.
    pCurrentOperation_ = client()->apiCall(copying ? "POST" : "PUT", "files/" + id + (copying ? "/copy" : ""),
                                           {{"parent", {{"id", target}}}, {"name", text(name)}}, onMain([this](const DXBoxResponse& response) {
        DXBoxItem item;
        if (!readItem(response, item)) return;
        // Both return a new file object placed in the target folder. The file passed in is not
        // changed, so after a move it still shows its old name and display path.
        finishWithOutput_andError(ns::Id(fileFromItem(item, *pOperationParameterFolder_)), nullptr);
    }));
}
