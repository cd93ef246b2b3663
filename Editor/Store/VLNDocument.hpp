// The stored document of a page: the bytes it was opened from, its content
// object (the archived converter), the editor and preview state when the page
// was last left, the error of the last storage operation, and a local backup
// copy of its text in Documents/"Auto-Backups". Documents bound to a storage
// file outlive their page as closed documents.
#pragma once

#include "Editor/Store/VLNTextConverting.hpp"
#include "Platform/Data/EntityRegistry.hpp"
#include "Platform/Data/ManagedObject.hpp"
#include "Platform/Foundation/Values/Range.hpp"
#include "Toolkit/Data/NSManagedObject+NXAdditions.hpp"

class VLNPage;
class VLNRemoteDocument;

// The backup folder inside Documents.
inline const ns::String cVLNDocumentBackupFolderName = u"Auto-Backups";

class VLNDocument final : public cd::ManagedObject, public NSManagedObject_NXAdditions<VLNDocument> {
public:
    CD_ENTITY(VLNDocument);
    using DocumentPtr = std::shared_ptr<VLNDocument>;
    static ns::String entityName() { return u"VLNDocument"; }

    // ---- stored fields
    std::optional<ns::String> pName() const { return stringForKey(u"pName"); }
    void setPName(const std::optional<ns::String>& name) { setValue_forKey(ns::Id(name), u"pName"); }
    // "Auto-Backups/<UUID>.<extension>", relative to Documents; nil while there is no copy.
    std::optional<ns::String> pRelativePath() const { return stringForKey(u"pRelativePath"); }
    void setPRelativePath(const std::optional<ns::String>& path) { setValue_forKey(ns::Id(path), u"pRelativePath"); }
    std::optional<ns::String> pSourceFileName() const { return stringForKey(u"pSourceFileName"); }
    void setPSourceFileName(const std::optional<ns::String>& name) { setValue_forKey(ns::Id(name), u"pSourceFileName"); }
    std::optional<ns::String> pTextSelectedRange() const { return stringForKey(u"pTextSelectedRange"); }
    void setPTextSelectedRange(const std::optional<ns::String>& text) { setValue_forKey(ns::Id(text), u"pTextSelectedRange"); }
    std::optional<ns::String> pScrollContainerSize() const { return stringForKey(u"pScrollContainerSize"); }
    void setPScrollContainerSize(const std::optional<ns::String>& text) { setValue_forKey(ns::Id(text), u"pScrollContainerSize"); }
    std::optional<ns::String> pScrollContentSize() const { return stringForKey(u"pScrollContentSize"); }
    void setPScrollContentSize(const std::optional<ns::String>& text) { setValue_forKey(ns::Id(text), u"pScrollContentSize"); }
    std::optional<ns::String> pScrollContentOffset() const { return stringForKey(u"pScrollContentOffset"); }
    void setPScrollContentOffset(const std::optional<ns::String>& text) { setValue_forKey(ns::Id(text), u"pScrollContentOffset"); }
    std::optional<ns::Date> pCloseDate() const { return dateForKey(u"pCloseDate"); }
    void setPCloseDate(const std::optional<ns::Date>& date) { setValue_forKey(ns::Id(date), u"pCloseDate"); }
    std::optional<ns::Data> pContents() const { return dataForKey(u"pContents"); }
    void setPContents(const std::optional<ns::Data>& contents) { setValue_forKey(ns::Id(contents), u"pContents"); }
    // Nil when none is stored or the stored archive holds no converter of a registered class.
    VLNTextConverterPtr pTextConverter() const { return objectForKey<VLNTextConverting>(u"pTextConverter"); }
    void setPTextConverter(const VLNTextConverterPtr& converter) { setValue_forKey(ns::Id(converter), u"pTextConverter"); }
    // Nil when none is stored or the stored archive is no error record.
    ns::ErrorPtr pLastError() const { return objectForKey<ns::Error>(u"pLastError"); }
    void setPLastError(const ns::ErrorPtr& error) { setValue_forKey(ns::Id(error), u"pLastError"); }
    std::shared_ptr<VLNPage> pPage() const;
    void setPPage(const std::shared_ptr<VLNPage>& page);
    std::shared_ptr<VLNRemoteDocument> pRemoteDocument() const;
    void setPRemoteDocument(const std::shared_ptr<VLNRemoteDocument>& remote);

    // ---- the stored editor state, read strictly (nil when absent or unreadable)
    std::optional<ns::Range> textSelectedRange() const;
    std::optional<ns::Size> scrollContainerSize() const;
    std::optional<ns::Size> scrollContentSize() const;
    std::optional<ns::Point> scrollContentOffset() const;

    // ---- derived values: nil without a remote document (or backup copy)
    std::optional<ns::String> pPath() const;
    std::optional<ns::Date> pCreationDate() const;
    std::optional<ns::Date> pModificationDate() const;
    std::optional<ns::UInteger> pSizeInBytes() const;
    std::optional<ns::String> pDXStorageType() const;
    std::optional<ns::String> pDXPath() const;
    // The name, else the linked file's name, else the localised "VLN_General_Untitled".
    ns::String pDisplayName() const;
    bool pIsEditable() const;

    // ---- operations
    // Documents whose page was closed, the most recently closed first.
    static Result fetchAllClosedDocumentsSortedByCloseDateFromManagedObjectContext(const cd::ContextPtr& context);
    // Note markup for the note service, else the text in the document's encoding; nil without converter or text.
    std::optional<ns::Data> contentsForSavingToStorageType(const ns::String& storageType);

    // ---- backup copy (VLNDocument+Backup.cpp)
    static ns::String documentsDirectoryPath();
    static ns::String backupFolderPath();
    void saveLocalCopy() { saveLocalCopyWithExtension(u"txt"); }
    // Writes or renews the copy. A failed write clears the path and schedules
    // one retry (see the file's notes on backing off and stopping).
    void saveLocalCopyWithExtension(const ns::String& fallbackExtension);
    void deleteLocalCopy();
    // Seconds until the pending retry's successor would be scheduled; for checks.
    ns::TimeInterval nextBackupRetryDelay() const { return backupRetryDelay_; }

    void prepareForDeletion() override;

private:
    std::optional<ns::String> backupExtension(const ns::String& fallbackExtension) const;
    void scheduleBackupRetry();
    void cancelBackupRetry();
    void retryBackup();
    void removeAbandonedBackups();

    ns::TimeInterval backupRetryDelay_ = 0;           // 0: no retry pending
    std::vector<ns::String> abandonedBackupPaths_;    // copies left behind by failed writes
};

using VLNDocumentPtr = std::shared_ptr<VLNDocument>;
