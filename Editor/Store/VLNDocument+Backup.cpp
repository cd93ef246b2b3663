// The backup copy of a document in Documents/"Auto-Backups".
//
// Copies are written beside the target and renamed over it, so a crash or a
// full disk leaves the previous copy whole rather than a truncated file.
// A failed write clears the path (the next attempt picks a new name) and
// schedules a retry; a document has at most one retry pending: each failure
// cancels the pending one and schedules the next with a doubled delay (3 s,
// 6 s, … up to 96 s), a success or the removal of the copy cancels it, and a
// retry that finds its document deleted or closed writes nothing. The copy a
// failed attempt left behind under its old name is removed as soon as a new
// copy has been written, or when the copy is deleted.
#include "Editor/Store/VLNDocument.hpp"

#include "Dockra/Core/DXFile.hpp"
#include "Editor/Store/VLNLogFailure.hpp"
#include "Editor/Store/VLNRemoteDocument.hpp"
#include "Platform/Data/ManagedObjectContext.hpp"
#include "Platform/Foundation/Runtime/RunLoop.hpp"
#include "Platform/Foundation/Services/FileManager.hpp"
#include "Platform/Foundation/Values/Data.hpp"
#include "Platform/Foundation/Values/Log.hpp"
#include "Platform/Foundation/Values/UUID.hpp"
#include "Toolkit/Additions/NSBundle+NYXAdditions.hpp"

#include <algorithm>

namespace {
constexpr ns::TimeInterval kFirstRetryDelay = 3.0;
constexpr ns::TimeInterval kLongestRetryDelay = 96.0;
const ns::String kRetrySelector = u"saveLocalCopy";
}  // namespace

ns::String VLNDocument::documentsDirectoryPath() { return NSBundle_NYXAdditions::getDocumentsDirectoryPath(); }

ns::String VLNDocument::backupFolderPath() { return documentsDirectoryPath().stringByAppendingPathComponent(cVLNDocumentBackupFolderName); }

// The linked file's extension (none when its name has none, or when it has
// no name: the fallback is not used then), else the fallback.
std::optional<ns::String> VLNDocument::backupExtension(const ns::String& fallbackExtension) const {
    auto remote = pRemoteDocument();
    if (!remote) return fallbackExtension;
    auto file = remote->pRemoteFile();
    if (!file || !file->pName()) return std::nullopt;
    return file->pName()->pathExtension();
}

void VLNDocument::saveLocalCopyWithExtension(const ns::String& fallbackExtension) {
    auto self = std::static_pointer_cast<VLNDocument>(shared_from_this());
    auto converter = pTextConverter();
    const bool styled = converter && converter->pContentType() == VLNContentTypeStyledText;
    std::optional<ns::Data> contents = styled ? converter->getTXTContentFor(self) : pContents();

    if (!pRelativePath()) {
        if (!contents || contents->length() == 0) return;
        if (auto text = converter ? converter->getAttributedString() : nullptr; text && text->length() == 0) return;
        auto& files = ns::FileManager::defaultManager();
        ns::ErrorPtr error;
        const ns::String folder = backupFolderPath();
        if (files.fileExistsAtPath(folder) || files.createDirectoryAtPath_withIntermediateDirectories_error(folder, true, &error)) {
            ns::String name = ns::UUID().UUIDString();
            if (auto extension = backupExtension(fallbackExtension); extension && !extension->isEmpty()) name = name.stringByAppendingString(u".").stringByAppendingString(*extension);
            setPRelativePath(cVLNDocumentBackupFolderName.stringByAppendingString(u"/").stringByAppendingString(name));
        } else {
            VLNLogFailure(error, "Error while creating folder for storing local backup files: %@",
                          "Unknown error while creating folder for storing backup files");
        }
    }

    ns::ErrorPtr error;
    auto path = pPath();
    if (path && contents && contents->writeToFile_options_error(*path, ns::DataWritingAtomic | ns::DataWritingFileProtectionComplete, &error)) {
        cancelBackupRetry();
        removeAbandonedBackups();
        return;
    }
    if (error)
        ns::Log("Error while saving local document copy: %@", error->localizedDescription());
    else
        ns::Log("Unknown error while saving local document copy");
    if (path && ns::FileManager::defaultManager().fileExistsAtPath(*path)) abandonedBackupPaths_.push_back(*path);
    setPRelativePath(std::nullopt);
    scheduleBackupRetry();
}

void VLNDocument::deleteLocalCopy() {
    cancelBackupRetry();
    removeAbandonedBackups();
    auto path = pPath();
    if (!path) return;
    ns::ErrorPtr error;
    if (ns::FileManager::defaultManager().removeItemAtPath_error(*path, &error))
        setPRelativePath(std::nullopt);
    else
        VLNLogFailure(error, "Error while deleting local document copy: %@", "Unknown error while deleting local document copy");
}

void VLNDocument::scheduleBackupRetry() {
    backupRetryDelay_ = backupRetryDelay_ == 0 ? kFirstRetryDelay : std::min(backupRetryDelay_ * 2, kLongestRetryDelay);
    ns::Log("VLNDocument: Scheduling saveLocalCopy call after %f seconds", backupRetryDelay_);
    auto& loop = ns::RunLoop::main();
    auto self = shared_from_this();
    loop.cancelPreviousPerformRequestsWithTarget_selector_object(self, kRetrySelector, ns::Id());
    loop.performAfterDelay(self, kRetrySelector, ns::Id(), backupRetryDelay_, [this] { retryBackup(); });
}

void VLNDocument::cancelBackupRetry() {
    if (backupRetryDelay_ == 0) return;
    backupRetryDelay_ = 0;
    ns::RunLoop::main().cancelPreviousPerformRequestsWithTarget_selector_object(shared_from_this(), kRetrySelector, ns::Id());
}

// The delayed call holds the document; by the time it runs the document may
// have left the store or lost its page.
void VLNDocument::retryBackup() {
    if (isDeleted() || !managedObjectContext() || pCloseDate()) {
        backupRetryDelay_ = 0;
        return;
    }
    saveLocalCopy();
}

void VLNDocument::removeAbandonedBackups() {
    auto current = pPath();
    for (const ns::String& path : abandonedBackupPaths_)
        if (!current || path != *current) ns::FileManager::defaultManager().removeItemAtPath_error(path, nullptr);
    abandonedBackupPaths_.clear();
}

void VLNDocument::prepareForDeletion() {
    cancelBackupRetry();
    ManagedObject::prepareForDeletion();
}
