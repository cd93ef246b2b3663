// Remote documents: status check, upload and overwrite over the storage
// library's item operations, and their notifications.
#include "Editor/Store/VLNRemoteDocument.hpp"

#include "Dockra/Core/DXErrors.hpp"
#include "Dockra/Core/DXFile.hpp"
#include "Editor/Store/VLNDocument.hpp"
#include "Platform/Foundation/Runtime/NotificationCenter.hpp"
#include "Platform/Foundation/Values/Log.hpp"

namespace {

// Only a not-modified status this much younger is trusted without asking the storage.
constexpr ns::TimeInterval kStatusCheckInterval = 5.0;

// An archive that no longer decodes into a file leaves nothing to ask.
ns::ErrorPtr unreadableFileError() {
    // The code DXErrorCodeUnknown matters to the status check: only DXErrorCodeFileDoesNotExist
    // leads to the deleted status there, so an unreadable archive leaves the status unknown.
    return NSError_Additions::dockraErrorWithCode_andMessage(
        DXErrorCodeUnknown, u"The storage file of this document could not be read from the document store.");
}

// The status an upload's refusal tells: the file changed since it was read
// (modified) or is gone (deleted); nil for other failures.
std::optional<ns::Integer> statusOfRefusedUpload(const ns::ErrorPtr& error) {
    // Nil tells the caller to leave the stored status alone, since a failure such as a lost
    // connection says nothing about the file.
    if (NSError_Additions::isFileChangedError(error)) return VLNRemoteDocumentStatusModified;
    // The domain is compared along with the code, because an error code has a meaning only within
    // its own domain.
    if (error && error->domain() == DXDockraErrorDomain && error->code() == DXErrorCodeFileDoesNotExist) return VLNRemoteDocumentStatusDeleted;
    return std::nullopt;
}

}  // namespace

ns::String stringFromRemoteDocumentStatus(ns::Integer status) {
    switch (status) {
    case VLNRemoteDocumentStatusUnknown: return u"VLNRemoteDocumentStatusUnknown";
    case VLNRemoteDocumentStatusModified: return u"VLNRemoteDocumentStatusModified";
    case VLNRemoteDocumentStatusNotModified: return u"VLNRemoteDocumentStatusNotModified";
    case VLNRemoteDocumentStatusDeleted: return u"VLNRemoteDocumentStatusDeleted";
    // The status is a plain integer read from the store, so it can lie outside the enumeration; 7
    // gives "Unknown VLNRemoteDocumentStatus: 7".
    default: return ns::stringWithFormat("Unknown VLNRemoteDocumentStatus: %@", ns::Id(status));
    }
}

// Needs an object already owned by a shared pointer, otherwise shared_from_this throws. The
// callbacks below capture this pointer, which keeps the object alive until the storage has
// answered.
VLNRemoteDocumentPtr VLNRemoteDocument::self() { return std::static_pointer_cast<VLNRemoteDocument>(shared_from_this()); }

DXFilePtr VLNRemoteDocument::pRemoteFile() const { return objectForKey<DXFile>(u"pRemoteFile"); }
void VLNRemoteDocument::setPRemoteFile(const DXFilePtr& file) { setValue_forKey(ns::Id(file), u"pRemoteFile"); }

std::optional<ns::UInteger> VLNRemoteDocument::pEncoding() const {
    auto encoding = unsignedIntegerForKey(u"pEncoding");
    // An absent value is not equal to 0 and falls through to the return below, which hands it on
    // as nil; so a stored 0 and no value read the same.
    if (encoding == ns::UInteger{0}) return std::nullopt;
    return encoding;
}

VLNDocumentPtr VLNRemoteDocument::pDocument() const { return objectForKey<VLNDocument>(u"pDocument"); }
void VLNRemoteDocument::setPDocument(const VLNDocumentPtr& document) { setValue_forKey(ns::Id(document), u"pDocument"); }

bool VLNRemoteDocument::pUploadingContents() const {
    auto file = pRemoteFile();
    return file && file->pUploadingContents();
}

bool VLNRemoteDocument::pLoadingInfo() const {
    auto file = pRemoteFile();
    return file && file->pLoadingInfo();
}

void VLNRemoteDocument::noteContentsChange() {
    // Counted even when the document is already dirty: an upload compares this count with the one
    // it started from. Taken at 4, with one edit while it runs, it finds 5 at the end and leaves
    // the document dirty.
    ++changeCount_;
    if (!pDirty()) setPDirty(true);
}

std::optional<ns::Data> VLNRemoteDocument::contentsForUpload() {
    auto document = pDocument();
    auto converter = document ? document->pTextConverter() : nullptr;
    auto file = pRemoteFile();
    // Without a document or its text converter there is nothing to convert, and the result is nil
    // rather than empty data.
    if (!converter) return std::nullopt;
    // The condition groups as "there is a file and it is an Evernote file", so a missing file
    // takes the plain text branch.
    return file && file->pStorageType() == DXStorageTypeEvernote ? converter->getENML2ContentFor(document)
                                                                  : converter->getTXTContentFor(document);
}

// Asks the storage for fresh file information and derives the status by comparing modification
// dates. Each path stores its result, if it has one, then calls the completion and then posts the
// notification, so both listeners read the final status.
void VLNRemoteDocument::checkRemoteStatusAndAllowStorageOpening_withCompletion(bool allowOpening, Completion completion) {
    const auto checked = pRemoteStatusCheckDate();
    const bool longAgo = !checked || ns::Date::now().timeIntervalSinceDate(*checked) > kStatusCheckInterval;
    const ns::Integer status = pRemoteStatus();
    // Modified and deleted are not asked about again, however old the check is; they stay until
    // another operation sets the status. A not-modified result 3 seconds old is reused, one 6
    // seconds old is checked again.
    bool needed = status == VLNRemoteDocumentStatusUnknown || (status == VLNRemoteDocumentStatusNotModified && longAgo);
    if (needed && pUploadingContents()) needed = false;
    auto file = pRemoteFile();
    if (!needed) {
        // The completion and the notification also come when no request is made, here before this
        // method returns, so callers must not count on a later turn.
        ns::callOnceAndClear(completion);
        postNotificationRemoteStatusCheckFinishedWithError(nullptr);
        return;
    }
    auto me = self();
    // Takes the completion over by moving it, so the outer variable must not be used after this
    // line.
    auto finish = [me, completion = std::move(completion)](ns::Integer newStatus, const ns::ErrorPtr& error) mutable {
        auto document = me->pDocument();
        // A null error is stored too, which clears the message of an earlier failure.
        if (document) document->setPLastError(error);
        me->setPRemoteStatus(newStatus);
        // The date is set after a failure as well, but that delays no retry: an unknown status
        // makes the next check necessary whatever its date.
        me->setPRemoteStatusCheckDate(ns::Date::now());
        ns::callOnceAndClear(completion);
        me->postNotificationRemoteStatusCheckFinishedWithError(error);
    };
    if (!file) {
        finish(VLNRemoteDocumentStatusUnknown, unreadableFileError());
        return;
    }
    // The stored file object is captured beside the fresh one because its modification date is the
    // reference for the comparison.
    file->loadInfoAndOpenStorageIfNeeded_withCompletion(
        allowOpening, [me, file, finish = std::move(finish)](const DXFilePtr& fresh, const ns::ErrorPtr& error) mutable {
            if (error || !fresh) {
                ns::ErrorPtr reported = error ? error : unreadableFileError();
                finish(reported->code() == DXErrorCodeFileDoesNotExist ? VLNRemoteDocumentStatusDeleted : VLNRemoteDocumentStatusUnknown,
                       reported);
                return;
            }
            // Only equal dates count as unchanged. A date missing on either side, or a fresh date
            // older than the stored one, gives modified.
            const bool same = file->pModificationDate() && fresh->pModificationDate() &&
                              *file->pModificationDate() == *fresh->pModificationDate();
            finish(same ? VLNRemoteDocumentStatusNotModified : VLNRemoteDocumentStatusModified, nullptr);
        });
}

void VLNRemoteDocument::uploadContentsAndAllowStorageOpening_WithCompletion(bool allowOpening, ErrorCompletion completion) {
    auto me = self();
    auto file = pRemoteFile();
    const auto contents = contentsForUpload();
    // Taken together with the contents, before the upload starts, so the number names exactly the
    // text state being sent.
    const ns::UInteger changesTaken = changeCount_;
    auto fail = [me, changesTaken](ErrorCompletion& done, const ns::ErrorPtr& error) {
        ns::Log("%@: error while uploading document contents: %@", ns::String(u"VLNRemoteDocument"), error->localizedDescription());
        // Lets pUploadFailedSinceLastChange() compare later. If the upload took count 7 and the
        // text is still at 7, it reads true; one edit makes it 8 and a new attempt is worthwhile.
        // The dirty flag is left as it was.
        me->failedUploadChangeCount_ = changesTaken;
        if (auto document = me->pDocument()) document->setPLastError(error);
        // The storage refused to write over a file changed or removed since
        // it was read: that is what a check would have found, and it is known now.
        if (auto found = statusOfRefusedUpload(error)) {
            me->setPRemoteStatus(*found);
            me->setPRemoteStatusCheckDate(ns::Date::now());
        }
        ns::callOnceAndClear(done, error);
        me->postNotificationUploadFinishedWithError(error);
    };
    if (!file) {
        // With no file the failure is reported before this method returns, through the same
        // completion and notification as a refusal by the storage.
        fail(completion, unreadableFileError());
        return;
    }
    // Shared by both callbacks: exactly one of them runs.
    auto done = std::make_shared<ErrorCompletion>(std::move(completion));
    file->uploadContents_openStorageIfNeeded_withSuccessBlock_andFailureBlock(
        contents.value_or(ns::Data()), allowOpening,
        [me, file, done, changesTaken] {
            if (auto document = me->pDocument()) document->setPLastError(nullptr);
            // Forgets an earlier failure, so pUploadFailedSinceLastChange() is false again even if
            // the text has not changed.
            me->failedUploadChangeCount_.reset();
            // Changes made while the upload ran are not in the uploaded bytes.
            if (me->changeCount_ == changesTaken) me->setPDirty(false);
            // The property is given a copy of the uploaded file object, not the object the upload
            // ran on.
            me->setPRemoteFile(file->copy());
            ns::callOnceAndClear(*done, ns::ErrorPtr());
            me->postNotificationUploadFinishedWithError(nullptr);
        },
        [done, fail](const ns::ErrorPtr& error) { fail(*done, error); });
}

// Replaces the remote file even if it has changed since it was read: it first loads the current
// file information and then uploads through that fresh object, whose version is the one the
// storage expects. Unlike a plain upload it posts no notification, so the completion is the only
// report.
void VLNRemoteDocument::overwriteContentsWithCompletion(ErrorCompletion completion) {
    auto me = self();
    auto file = pRemoteFile();
    // Does not record a failed change count, so pUploadFailedSinceLastChange() speaks of plain
    // uploads only.
    auto failed = [me](ErrorCompletion& done, const ns::ErrorPtr& error) {
        if (auto document = me->pDocument()) document->setPLastError(error);
        ns::Log("Overwriting remote document contents failed with error: %@", error->description());
        ns::callOnceAndClear(done, error);
    };
    if (!file) {
        failed(completion, unreadableFileError());
        return;
    }
    auto done = std::make_shared<ErrorCompletion>(std::move(completion));
    file->loadInfoWithCompletion([me, done, failed](const DXFilePtr& fresh, const ns::ErrorPtr& error) {
        if (error || !fresh) {
            failed(*done, error ? error : unreadableFileError());
            return;
        }
        // Contents and change count are read after the information has arrived, so edits made
        // during that wait are part of the upload and do not leave the document dirty.
        const auto contents = me->contentsForUpload();
        const ns::UInteger changesTaken = me->changeCount_;
        fresh->uploadContents_withSuccessBlock_andFailureBlock(
            contents.value_or(ns::Data()),
            [me, fresh, done, changesTaken] {
                ns::Log("Overwriting remote document contents finished successfuly");
                if (auto document = me->pDocument()) document->setPLastError(nullptr);
                // The file was just written from this text, so the status is known without a
                // check, and the date set with it starts a new check interval.
                me->setPRemoteStatus(VLNRemoteDocumentStatusNotModified);
                me->setPRemoteStatusCheckDate(ns::Date::now());
                if (me->changeCount_ == changesTaken) me->setPDirty(false);
                // Later checks compare against the fresh object's modification date; keeping the
                // old object would make them report the file as modified.
                me->setPRemoteFile(fresh);
                ns::callOnceAndClear(*done, ns::ErrorPtr());
            },
            [done, failed](const ns::ErrorPtr& uploadError) { failed(*done, uploadError); });
    });
}

void VLNRemoteDocument::cancelContentsUpload() {
    // Only passes the request on; status, dirty flag and completion are not touched here.
    if (auto file = pRemoteFile()) file->cancelContentsUpload();
}

void VLNRemoteDocument::postNotificationUploadFinishedWithError(const ns::ErrorPtr& error) {
    postNotification(VLNRemoteDocumentFinishedContentsUploadNotification, error);
}

void VLNRemoteDocument::postNotificationRemoteStatusCheckFinishedWithError(const ns::ErrorPtr& error) {
    postNotification(VLNRemoteDocumentFinishedRemoteStatusCheckNotification, error);
}

void VLNRemoteDocument::postNotification(const ns::String& name, const ns::ErrorPtr& error) {
    auto me = self();
    ns::Dictionary userInfo{{VLNRemoteDocumentNotificationKeyDocument, ns::Id(me)}};
    // The error key is present only on failure, so observers recognise success by its absence. The
    // document is both the notification's object, for observers that filter by sender, and an
    // entry of the user info.
    if (error) userInfo.setObject_forKey(ns::Id(error), VLNRemoteDocumentNotificationKeyError);
    ns::NotificationCenter::defaultCenter().postNotificationName_object_userInfo(name, ns::Id(me), userInfo);
}
