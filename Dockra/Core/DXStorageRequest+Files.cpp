// The file-based transfers every storage request offers: a download to a
// path and uploads from a local file. Storages that stream (the WebDAV
// family) override them; the others go through their in-memory operations,
// so every storage answers them the same way.
#include "Dockra/Core/DXStorage.hpp"

#include "Dockra/Core/DXErrors.hpp"
#include "Platform/Foundation/Services/FileManager.hpp"
#include "Platform/Foundation/Services/TemporaryFiles.hpp"
#include "Platform/Foundation/Values/Data.hpp"
#include "Platform/Foundation/Values/UUID.hpp"

#include <filesystem>

namespace {

namespace fs = std::filesystem;

ns::ErrorPtr placingError(const std::error_code& failure, const ns::String& path) {
    return ns::fileErrorForErrno(failure.value(), path, ns::FileAccess::Writing);
}

// A local file the upload reads from: its bytes, or the error of reading it.
std::optional<ns::Data> uploadBodyOfFile(const ns::String& localPath, ns::ErrorPtr* error) {
    auto bytes = ns::Data::dataWithContentsOfFile_error(localPath, error);
    if (!bytes && error && !*error) {
        *error = NSError_Additions::dockraErrorWithCode_andMessage(
            DXErrorCodeUploadFailed, ns::stringWithFormat("The file to upload cannot be read: %@", localPath));
    }
    return bytes;
}

}  // namespace

bool DXStorageRequest::placeDownloadedFile_atPath_error(const ns::String& downloaded, const ns::String& path, ns::ErrorPtr* error) {
    const fs::path from(downloaded.UTF8String()), to(path.UTF8String());
    std::error_code failure;
    fs::rename(from, to, failure);
    if (!failure) return true;
    if (failure != std::errc::cross_device_link) {
        std::error_code ignored;
        fs::remove(from, ignored);
        if (error) *error = placingError(failure, path);
        return false;
    }
    // Another file system: a copy beside the target under the atomic writes'
    // temporary prefix (listings skip it, sweeps remove it), renamed onto
    // the target once it is whole.
    const fs::path beside = to.parent_path() / (ns::temporaryFileName(ns::cDataAtomicWriteTemporaryPrefix) + ns::UUID().UUIDString().UTF8String());
    std::error_code copied, renamed, ignored;
    fs::copy_file(from, beside, fs::copy_options::overwrite_existing, copied);
    if (!copied) fs::rename(beside, to, renamed);
    fs::remove(from, ignored);
    if (!copied && !renamed) return true;
    fs::remove(beside, ignored);
    if (error) *error = placingError(copied ? copied : renamed, path);
    return false;
}

void DXStorageRequest::downloadContentsForFile_toPath_withCompletion(const DXFilePtr& file, const ns::String& path,
                                                                     Completion completion) {
    downloadContentsForFile_withCompletion(file, [path, completion](const DXStorageRequestPtr& request, const ns::Id& output,
                                                                    const ns::ErrorPtr& error) {
        if (!completion) return;
        if (error) return completion(request, ns::Id(), error);
        ns::ErrorPtr writeError;
        const ns::Data none;
        const ns::Data& bytes = output.data() ? *output.data() : none;
        if (!bytes.writeToFile_options_error(path, ns::DataWritingAtomic, &writeError)) return completion(request, ns::Id(), writeError);
        completion(request, ns::Id(path), nullptr);
    });
}

void DXStorageRequest::uploadContentsOfFile_forFile_withCompletion(const ns::String& localPath, const DXFilePtr& file,
                                                                   Completion completion) {
    ns::ErrorPtr readError;
    auto bytes = uploadBodyOfFile(localPath, &readError);
    if (!bytes) return deliverOnMainQueue(ns::Id(), readError, std::move(completion));
    uploadContents_forFile_withCompletion(*bytes, file, std::move(completion));
}

void DXStorageRequest::createFileWithName_andContentsOfFile_inFolder_withCompletion(const ns::String& name, const ns::String& localPath,
                                                                                    const DXFolderPtr& folder, Completion completion) {
    ns::ErrorPtr readError;
    auto bytes = uploadBodyOfFile(localPath, &readError);
    if (!bytes) return deliverOnMainQueue(ns::Id(), readError, std::move(completion));
    createFileWithName_andData_inFolder_withCompletion(name, *bytes, folder, std::move(completion));
}
