// The WebDAV request's upload over a file read with a weak entity tag. No
// If-Match can carry a weak tag, and an upload without a condition would
// replace what another client wrote since the read. Where the server keeps
// locks, the file is locked (exclusive, depth 0, a short timeout), its
// version read once (nobody else can write it now) and the upload sent with
// the lock's token; the lock is released on every way out. Where it keeps
// none (LOCK answered 405, 501 …), or its answer to LOCK cannot be read,
// the upload waits until the server's tag turns strong (DXWebDAVWeakTagCheck).
#include "Dockra/Providers/WebDAV/DXWebDAVStorageRequest.hpp"

#include "Dockra/Core/DXErrors.hpp"
#include "Dockra/Core/DXLog.hpp"
#include "Dockra/Providers/WebDAV/DXWebDAVOperation.hpp"
#include "Dockra/Providers/WebDAV/DXWebDAVStorage.hpp"
#include "Dockra/Providers/WebDAV/DXWebDAVVersions.hpp"
#include "Dockra/Providers/WebDAV/DXWebDAVWeakTagCheck.hpp"

using dx_webdav::changedOnServerError;
using dx_webdav::lockedOnServerError;

namespace {

// Long enough for the version read and the start of the upload (the server
// checks the token when the upload starts); short, so that a lock left by a
// process that died holds other clients back only briefly.
constexpr int cUploadLockSeconds = 30;

bool isStatus(const ns::ErrorPtr& error, ns::Integer status) {
    return error && error->domain() == ns::WebDAVErrorDomain && error->code() == status;
}

}  // namespace

void DXWebDAVStorageRequest::putUnderLock(const DXUploadSourcePtr& contents, const DXFilePtr& file, const std::string& storedWeakTag,
                                          const Completion& completion) {
    const ns::String path = file->pPath().value_or("");
    std::weak_ptr<DXWebDAVStorageRequest> weak = weakSelf();
    // The way to the wait for a strong tag, once no lock is held.
    auto wait = [weak, contents, file, storedWeakTag, completion] {
        if (auto request = weak.lock()) request->putAfterStrongTag(contents, file, storedWeakTag, completion);
    };
    auto finish = [weak, completion](const ns::ErrorPtr& error) {
        if (auto request = weak.lock()) request->finishWithOutput_error_callback(ns::Id(), error, completion);
    };
    auto checkAndPut = [weak, contents, file, storedWeakTag, path, completion, wait, finish](const ns::WebDAVResult& read,
                                                                                            const ns::ErrorPtr& error) {
        auto request = weak.lock();
        if (!request) return;
        if (error) return request->releaseLock([finish, error = libraryError(error, ItemKind::File, path)] { finish(error); });
        const std::optional<std::string> current = read.items.empty() ? std::nullopt : read.items.front().etag;
        switch (dx_webdav::versionUnderLock(storedWeakTag, current)) {
            case dx_webdav::LockedVersion::Changed:
                return request->releaseLock([finish, file] { finish(changedOnServerError(*file)); });
            case dx_webdav::LockedVersion::Unknown:
                return request->releaseLock(wait);
            case dx_webdav::LockedVersion::Same: {
                ns::WebDAVPreconditions conditions;
                conditions.lockToken = request->pHeldLock_->token;
                return request->putVersioned(contents, file, conditions, completion);
            }
        }
    };
    pOperation_->lockFile_forSeconds_callback(path, cUploadLockSeconds, [weak, path, file, wait, finish, checkAndPut](
                                                                             ns::WebDAVResult result, const ns::ErrorPtr& error) {
        auto request = weak.lock();
        if (!request) return;
        // Another client holds the file: nothing is written, and the caller learns why.
        if (isStatus(error, 423)) return finish(lockedOnServerError(*file));
        if (error) {
            // No locks on this server (405, 501 …), no file (412) or another
            // failure: the wait reads the file and tells, as it always did.
            DXLogDebug(u"LOCK was refused (%ld): the upload waits for a strong entity tag", error->code());
            return wait();
        }
        if (!result.lockToken) {
            DXLogWarning(u"The server's answer to LOCK names no lock: the upload waits for a strong entity tag");
            return wait();
        }
        request->pHeldLock_ = HeldLock{path, *result.lockToken};
        if (!result.lockConfirmed) {
            DXLogWarning(u"The server's answer to LOCK cannot be read: the lock is released and the upload waits for a strong entity tag");
            return request->releaseLock(wait);
        }
        request->pOperation_->getFile_callback(path, checkAndPut);
    });
}

void DXWebDAVStorageRequest::putAfterStrongTag(const DXUploadSourcePtr& contents, const DXFilePtr& file,
                                               const std::string& storedWeakTag, const Completion& completion) {
    const ns::String path = file->pPath().value_or("");
    std::weak_ptr<DXWebDAVStorageRequest> weak = weakSelf();
    auto read = [weak, path, completion](std::function<void(dx_webdav::ServerVersion)> answer) {
        auto reader = weak.lock();
        if (!reader || !reader->pOperation_) return;
        reader->pOperation_->getFile_callback(path, [weak, path, completion, answer](const ns::WebDAVResult& result,
                                                                                 const ns::ErrorPtr& error) {
            auto request = weak.lock();
            if (!request) return;
            if (error) return request->finishWithOutput_error_callback(ns::Id(), libraryError(error, ItemKind::File, path), completion);
            if (result.items.empty()) return answer({});
            answer({result.items.front().etag, result.items.front().lastModified});
        });
    };
    dx_webdav::checkWeakTag(storedWeakTag, read, [weak, contents, file, completion](dx_webdav::CheckedUpload checked) {
        auto request = weak.lock();
        if (!request) return;
        if (checked.changedOnServer) {
            return request->finishWithOutput_error_callback(ns::Id(), changedOnServerError(*file), completion);
        }
        ns::WebDAVPreconditions conditions;
        conditions.ifMatch = checked.ifMatch;
        conditions.ifUnmodifiedSince = checked.ifUnmodifiedSince;
        request->putVersioned(contents, file, conditions, completion);
    });
}

void DXWebDAVStorageRequest::releaseLock(ns::Block<void()> then) {
    if (!pHeldLock_ || !pOperation_) return then();
    std::weak_ptr<DXWebDAVStorageRequest> weak = weakSelf();
    pOperation_->unlockFile_token_callback(pHeldLock_->path, pHeldLock_->token, [weak, then](ns::WebDAVResult, const ns::ErrorPtr& error) {
        auto request = weak.lock();
        if (!request) return;
        request->pHeldLock_.reset();
        if (error) DXLogWarning(u"The upload's lock could not be released (%@): it ends with its timeout", error->localizedDescription());
        then();
    });
}
