// The Box request's mapping, failure handling, re-run and single exit.
#include "Dockra/Providers/Box/DXBoxStorageRequest.hpp"

#include "Dockra/Core/DXErrors.hpp"
#include "Dockra/Core/DXLog.hpp"
#include "Dockra/Providers/Box/DXBoxStorage.hpp"
#include "Platform/Foundation/Runtime/DispatchQueue.hpp"

namespace {

// Turns Box items into the library's files and folders and carries one operation from its start to
// a single completion. An operation enters through begin, which stores the completion, and its
// answer comes back through onMain, which moves it to the main thread and sends failures to
// handleBoxError. A rejected token there leads to a new open of the storage and at most one re-run
// from the parameters kept in the request. Outcomes leave through finishWithOutput_andError, while
// cancel drops the completion so that later answers and re-runs find nothing to do.
void takeItemFields(DXFile& file, const DXBoxItem& item) {
    if (item.size) file.setPSizeInBytes(static_cast<ns::UInteger>(*item.size));
    if (auto created = DXBoxJSON::secondsSince1970(item.createdAt)) file.setPCreationDate(ns::Date::dateWithTimeIntervalSince1970(*created));
    if (auto modified = DXBoxJSON::secondsSince1970(item.modifiedAt)) {
        file.setPModificationDate(ns::Date::dateWithTimeIntervalSince1970(*modified));
    }
    ns::Dictionary extra = file.pExtra().value_or(ns::Dictionary());
    // An item without an etag also removes the one kept earlier, so that no later upload sends an
    // If-Match for a version this answer does not confirm.
    if (!item.etag.empty()) extra.setObject_forKey(ns::Id(ns::String(item.etag)), DXBoxStorageExtraKeyETag);
    else extra.removeObjectForKey(DXBoxStorageExtraKeyETag);
    if (extra.count() > 0) file.setPExtra(extra);
    else file.setPExtra(std::nullopt);
}

// A missing base counts as the root "/". Both chains are built here: "/0/11" with id "42" gives
// "/0/11/42", and "/Notes" with "a.txt" gives "/Notes/a.txt".
ns::String joined(const std::optional<ns::String>& base, const std::string& component) {
    return base.value_or(ns::String("/")).stringByAppendingPathComponent(ns::String(component));
}

}  // namespace

// ---- mapping ---------------------------------------------------------------------------------------

std::string DXBoxStorageRequest::idOf(const std::optional<ns::String>& providerPath) {
    // Empty is the one failure value: a missing path and a last component that isBoxId refuses
    // both give it, and begin then ends the operation.
    if (!providerPath) return {};
    const std::string id = providerPath->lastPathComponent().UTF8String();
    return DXBoxJSON::isBoxId(id) ? id : std::string();
}

DXFilePtr DXBoxStorageRequest::fileFromItem(const DXBoxItem& item, const DXFolder& folder) {
    auto file = std::make_shared<DXFile>();
    file->setPStorageType(DXStorageTypeBox);
    file->setPName(ns::String(item.name));
    file->setPPath(joined(folder.pPath(), item.id));
    file->setPHumanRedablePath(joined(folder.pHumanRedablePath(), item.name));
    takeItemFields(*file, item);
    return file;
}

DXFolderPtr DXBoxStorageRequest::folderFromItem(const DXBoxItem& item, const DXFolder& folder) {
    auto child = std::make_shared<DXFolder>();
    child->setPStorageType(DXStorageTypeBox);
    child->setPName(ns::String(item.name));
    child->setPPath(joined(folder.pPath(), item.id));
    child->setPHumanRedablePath(joined(folder.pHumanRedablePath(), item.name));
    return child;
}

// ---- one operation -----------------------------------------------------------------------------------

DXBoxClientPtr DXBoxStorageRequest::client() const { return pStorage_->pClient(); }

// A false result means the error is already on its way to the completion, so the caller must
// return without sending anything. reruns_ is left alone here, because a re-run passing through
// again would otherwise lift the limit of one.
bool DXBoxStorageRequest::begin(Completion completion, std::int64_t type, const std::vector<std::string>& ids) {
    // Stored before the ids are checked, since a refused id finishes through this very callback.
    pCompletionCallback_ = std::move(completion);
    pOperationType_ = type;
    for (const std::string& id : ids) {
        if (id.empty()) {
            finishWithOutput_andError(ns::Id(), NSError_Additions::dockraErrorWithCode_andMessage(
                                                    DXErrorCodeUnknown, "Box - The item's path holds no Box id."));
            return false;
        }
    }
    return true;
}

DXBoxClient::Callback DXBoxStorageRequest::onMain(Handler onSuccess) {
    std::weak_ptr<DXBoxStorageRequest> weak = self();
    // The response is copied into the main-thread block, because the reference may not outlive the
    // client's call. The weak pointer lets a request be released while its answer is still
    // pending.
    return [weak, onSuccess = std::move(onSuccess)](const DXBoxResponse& response) {
        // The client answers on its worker queue; the request's state is the main thread's.
        ns::dispatchMain([weak, onSuccess, response] {
            auto request = weak.lock();
            if (!request || request->cancelled_ || !request->pCompletionCallback_) return;
            if (response.error) return request->handleBoxError(response.error);
            onSuccess(response);
        });
    };
}

void DXBoxStorageRequest::handleBoxError(const ns::ErrorPtr& error) {
    if (DXBoxStorage::handleBoxError(error)) {
        // The first rejection finds 0, raises it to 1 and signs in again; a second finds 1 and
        // ends here, so a token that keeps being refused cannot loop.
        if (reruns_ >= 1) {
            DXLogStorageError(DXStorageTypeBox, "Box refused the operation's token again after a new sign-in");
            return finishWithOutput_andError(ns::Id(), error);
        }
        ++reruns_;
        std::weak_ptr<DXBoxStorageRequest> weak = self();
        pStorage_->openWithCompletion([weak](const DXStoragePtr&, const ns::ErrorPtr& openError) {
            auto request = weak.lock();
            if (!request || request->cancelled_ || !request->pCompletionCallback_) return;
            if (openError) return request->finishWithOutput_andError(ns::Id(), openError);
            // A call the client repeats itself after its refresh is not sent a third
            // time: its answer comes to this request. Otherwise the request runs it again.
            if (request->pCurrentOperation_ && request->pCurrentOperation_->repeatsAfterRefresh()) return;
            request->executeRequestAgain();
        });
        return;
    }
    if (error->domain() == DXBoxClientErrorDomain && error->code() == 404) {
        // The file is looked at first, so an operation that holds both a file and a folder reports
        // the file. With neither, a 404 passes on unchanged at the end.
        if (pOperationParameterFile_) return finishWithOutput_andError(ns::Id(), NSError_Additions::fileDoesNotExistErrorWithFile(*pOperationParameterFile_));
        if (pOperationParameterFolder_) {
            return finishWithOutput_andError(ns::Id(), NSError_Additions::folderDoesNotExistErrorWithFolder(*pOperationParameterFolder_));
        }
    }
    // 412 is the HTTP answer to a failed precondition, here the If-Match etag: the server holds
    // another version and wrote nothing.
    if (error->domain() == DXBoxClientErrorDomain && error->code() == 412 && pOperationParameterFile_) {
        return finishWithOutput_andError(ns::Id(), NSError_Additions::dockraErrorWithCode_andMessageFormat(
                                                       DXErrorCodeWriteFailed, "File changed on the server: %@",
                                                       pOperationParameterFile_->pHumanRedablePath().value_or(ns::String())));
    }
    finishWithOutput_andError(ns::Id(), error);
}

void DXBoxStorageRequest::executeRequestAgain() {
    // A copy, because pCompletionCallback_ must stay set until the operation stores it anew:
    // onMain and the re-open block treat an empty one as finished.
    Completion completion = pCompletionCallback_;
    switch (pOperationType_) {
    case DXBoxOperationList: return listFolder_withCompletion(pOperationParameterFolder_, completion);
    case DXBoxOperationDownload: return downloadContentsForFile_withCompletion(pOperationParameterFile_, completion);
    case DXBoxOperationUpload:
        return uploadContents_forFile_withCompletion(pOperationParameterContents_.value_or(ns::Data()), pOperationParameterFile_, completion);
    // The first run must have stored the name, here and in the other cases that use it: an empty
    // optional may not be dereferenced.
    case DXBoxOperationRenameFile: return renameFile_to_withCompletion(pOperationParameterFile_, *pOperationParameterName_, completion);
    case DXBoxOperationRenameFolder: return renameFolder_to_withCompletion(pOperationParameterFolder_, *pOperationParameterName_, completion);
    case DXBoxOperationDeleteFile: return deleteFile_withCompletion(pOperationParameterFile_, completion);
    case DXBoxOperationDeleteFolder: return deleteFolder_withCompletion(pOperationParameterFolder_, completion);
    case DXBoxOperationCreateFile:
        return createFileWithName_andData_inFolder_withCompletion(*pOperationParameterName_, pOperationParameterContents_.value_or(ns::Data()),
                                                                  pOperationParameterFolder_, completion);
    case DXBoxOperationCreateFolder:
        return createFolderWithName_inFolder_withCompletion(*pOperationParameterName_, pOperationParameterFolder_, completion);
    case DXBoxOperationLoadInfo: return loadInfoForFile_withCompletion(pOperationParameterFile_, completion);
    case DXBoxOperationCopy:
        return copyFile_toFolder_withName_completion(pOperationParameterFile_, pOperationParameterFolder_, *pOperationParameterName_, completion);
    case DXBoxOperationMove:
        return moveFile_toFolder_withName_completion(pOperationParameterFile_, pOperationParameterFolder_, *pOperationParameterName_, completion);
    default: return;
    }
}

bool DXBoxStorageRequest::readItem(const DXBoxResponse& response, DXBoxItem& item, bool upload) {
    // The parser returns null on success. On an error the request finishes here, so a caller that
    // gets false must return without using the item.
    ns::ErrorPtr unreadable = upload ? DXBoxJSON::parseUploadAnswer(response.body, item) : DXBoxJSON::parseItem(response.body, item);
    if (unreadable) {
        finishWithOutput_andError(ns::Id(), NSError_Additions::dockraErrorWithCode_andMessageFormat(DXErrorCodeUnknown, "%@",
                                                                                                    unreadable->localizedDescription()));
        return false;
    }
    return true;
}

void DXBoxStorageRequest::finishWithOutput_andError(const ns::Id& output, const ns::ErrorPtr& error) {
    // Delivered in a later turn of the main thread, only to a request still waiting for it.
    std::weak_ptr<DXBoxStorageRequest> weak = self();
    ns::dispatchMain([weak, output, error] {
        auto request = weak.lock();
        // Checked in the later turn, so a cancel made between the call and this block still keeps
        // the completion from running.
        if (!request || request->cancelled_) return;
        // Taken out of the request before it runs: a second finish already queued finds it empty,
        // and the completion may change the request without destroying itself.
        Completion completion = std::move(request->pCompletionCallback_);
        request->pCompletionCallback_ = nullptr;
        request->pCurrentOperation_ = nullptr;
        if (completion) completion(request, output, error);
    });
}

void DXBoxStorageRequest::cancel() {
    // Set first and never cleared here, so an answer already queued, or one that call->cancel()
    // sets off, meets a cancelled request.
    cancelled_ = true;
    pCompletionCallback_ = nullptr;
    if (auto call = std::move(pCurrentOperation_)) call->cancel();
    pCurrentOperation_ = nullptr;
}
