// The binding of a document to its file on a storage: the archived file
// object, whether the text has changes not yet uploaded, the file's text
// encoding and what the last check found about the file. It runs the three
// storage operations that saving back needs (status check, upload,
// overwrite) through the storage library's item operations, and reports the
// check and the upload by notifications. None of them saves the store.
#pragma once

#include "Platform/Data/EntityRegistry.hpp"
#include "Platform/Data/ManagedObject.hpp"
#include "Platform/Foundation/Values/Block.hpp"
#include "Toolkit/Data/NSManagedObject+NXAdditions.hpp"

class DXFile;
class VLNDocument;

enum VLNRemoteDocumentStatus : ns::Integer {
    VLNRemoteDocumentStatusUnknown = 0,
    VLNRemoteDocumentStatusModified = 1,
    VLNRemoteDocumentStatusNotModified = 2,
    VLNRemoteDocumentStatusDeleted = 3,
};

// The status's name, or "Unknown VLNRemoteDocumentStatus: <n>".
ns::String stringFromRemoteDocumentStatus(ns::Integer status);

inline const ns::String VLNRemoteDocumentFinishedContentsUploadNotification = u"VLNRemoteDocumentFinishedContentsUploadNotification";
inline const ns::String VLNRemoteDocumentFinishedRemoteStatusCheckNotification =
    u"VLNRemoteDocumentFinishedRemoteStatusCheckNotification";
inline const ns::String VLNRemoteDocumentNotificationKeyDocument = u"VLNRemoteDocumentNotificationKeyDocument";
inline const ns::String VLNRemoteDocumentNotificationKeyError = u"VLNRemoteDocumentNotificationKeyError";

class VLNRemoteDocument final : public cd::ManagedObject, public NSManagedObject_NXAdditions<VLNRemoteDocument> {
public:
    CD_ENTITY(VLNRemoteDocument);
    static ns::String entityName() { return u"VLNRemoteDocument"; }

    // ---- stored fields
    // Nil when none is stored or the stored archive is no file.
    std::shared_ptr<DXFile> pRemoteFile() const;
    void setPRemoteFile(const std::shared_ptr<DXFile>& file);
    bool pDirty() const { return boolForKey(u"pDirty").value_or(false); }
    void setPDirty(bool dirty) { setValue_forKey(ns::Id(dirty), u"pDirty"); }
    // The file's string encoding; a stored 0 means none is known.
    std::optional<ns::UInteger> pEncoding() const;
    void setPEncoding(std::optional<ns::UInteger> encoding) { setValue_forKey(ns::Id(encoding), u"pEncoding"); }
    ns::Integer pRemoteStatus() const { return integerForKey(u"pRemoteStatus").value_or(VLNRemoteDocumentStatusUnknown); }
    void setPRemoteStatus(ns::Integer status) { setValue_forKey(ns::Id(status), u"pRemoteStatus"); }
    std::optional<ns::Date> pRemoteStatusCheckDate() const { return dateForKey(u"pRemoteStatusCheckDate"); }
    void setPRemoteStatusCheckDate(const std::optional<ns::Date>& date) { setValue_forKey(ns::Id(date), u"pRemoteStatusCheckDate"); }
    std::shared_ptr<VLNDocument> pDocument() const;
    void setPDocument(const std::shared_ptr<VLNDocument>& document);

    // The file object's own flags: an upload, an information request is running.
    bool pUploadingContents() const;
    bool pLoadingInfo() const;

    // ---- changes not yet uploaded
    // Records one change of the text and marks the document dirty. Every
    // change is counted, so an upload that took its contents before a change
    // leaves the document dirty.
    void noteContentsChange();
    ns::UInteger pChangeCount() const { return changeCount_; }
    // The last upload failed and the text has not changed since: trying
    // again at once would only fail again, so a close asks instead.
    bool pUploadFailedSinceLastChange() const { return failedUploadChangeCount_ && *failedUploadChangeCount_ == changeCount_; }

    // ---- operations
    using Completion = ns::Block<void()>;
    using ErrorCompletion = ns::Block<void(const ns::ErrorPtr& error)>;
    void checkRemoteStatusAndAllowStorageOpening_withCompletion(bool allowOpening, Completion completion);
    void checkRemoteStatusWithCompletion(Completion completion) {
        checkRemoteStatusAndAllowStorageOpening_withCompletion(true, std::move(completion));
    }
    // A storage writes only over the version the file object was read at: an
    // upload it refuses because the file changed (or went) since sets the
    // status to modified (or deleted) with the check date, as a check would.
    void uploadContentsAndAllowStorageOpening_WithCompletion(bool allowOpening, ErrorCompletion completion);
    void uploadContents() { uploadContentsAndAllowStorageOpening_WithCompletion(false, nullptr); }
    void overwriteContentsWithCompletion(ErrorCompletion completion);
    void cancelContentsUpload();
    // Note markup when the file is on the note service, else the text in the document's encoding.
    std::optional<ns::Data> contentsForUpload();
    void postNotificationUploadFinishedWithError(const ns::ErrorPtr& error);
    void postNotificationRemoteStatusCheckFinishedWithError(const ns::ErrorPtr& error);

private:
    void postNotification(const ns::String& name, const ns::ErrorPtr& error);
    std::shared_ptr<VLNRemoteDocument> self();

    ns::UInteger changeCount_ = 0;
    // The change count whose contents the last failed upload took; nil after a success.
    std::optional<ns::UInteger> failedUploadChangeCount_;
};

using VLNRemoteDocumentPtr = std::shared_ptr<VLNRemoteDocument>;
