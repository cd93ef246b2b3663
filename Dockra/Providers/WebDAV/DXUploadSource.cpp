// Upload bodies as files: the caller's file checked, or bytes written once.
#include "Dockra/Providers/WebDAV/DXUploadSource.hpp"

#include "Dockra/Core/DXErrors.hpp"
#include "Platform/Foundation/Services/FileManager.hpp"
#include "Platform/Foundation/Services/Sandbox.hpp"
#include "Platform/Foundation/Services/TemporaryFiles.hpp"
#include "Platform/Foundation/Values/UUID.hpp"

#include <filesystem>
#include <fstream>

// Turns what is to be uploaded into one shared object holding either a path or bytes, along with a
// length. The ways to make one differ in who owns the file: a caller's own file is checked and
// left alone, while bytes written here and files handed over as temporary are marked so that the
// destructor deletes them. Since the holders share one pointer, that deletion waits for the last
// of them.
DXUploadSourcePtr DXUploadSource::sourceWithFile(const ns::String& path, ns::ErrorPtr* error) {
    const std::string local = path.UTF8String();
    std::error_code failure;
    const bool regular = std::filesystem::is_regular_file(local, failure);
    const auto size = regular ? std::filesystem::file_size(local, failure) : 0;
    // A missing path or a folder fails the regular-file test, and only opening the file shows
    // whether this process may read it. An empty file passes, with length 0.
    if (!regular || failure || !std::ifstream(local, std::ios::binary).is_open()) {
        if (error) {
            *error = NSError_Additions::dockraErrorWithCode_andMessage(
                DXErrorCodeUploadFailed, ns::stringWithFormat("The file to upload cannot be read: %@", path));
        }
        return nullptr;
    }
    std::shared_ptr<DXUploadSource> source(new DXUploadSource());
    source->pPath_ = path;
    source->pLength_ = static_cast<ns::UInteger>(size);
    return source;
}

void DXUploadSource::withFile(const ns::String& path, const std::function<void(const DXUploadSourcePtr&)>& use,
                              const std::function<void(const ns::ErrorPtr&)>& fail) {
    ns::ErrorPtr error;
    // The return keeps the two outcomes apart: either `use` or `fail` runs, and it does so before
    // withFile returns.
    if (DXUploadSourcePtr source = sourceWithFile(path, &error)) return use(source);
    fail(error);
}

DXUploadSourcePtr DXUploadSource::sourceWithData(const ns::Data& data) {
    std::shared_ptr<DXUploadSource> source(new DXUploadSource());
    source->pLength_ = static_cast<ns::UInteger>(data.length());
    const ns::String folder = ns::Sandbox::temporaryPath();
    // A failure here needs no handling of its own: the write below then fails too, and the bytes
    // stay in memory.
    ns::FileManager::defaultManager().createDirectoryAtPath_withIntermediateDirectories_error(folder, true, nullptr);
    // The pid in the name lets the next process remove the file if this one is killed.
    const ns::String path = folder.stringByAppendingPathComponent(
        ns::String(ns::temporaryFileName(ns::cUploadTemporaryPrefix)).stringByAppendingString(ns::UUID().UUIDString()));
    if (data.writeToFile_options_error(path, ns::DataWritingAtomic | ns::DataWritingFileProtectionComplete, nullptr)) {
        source->pPath_ = path;
        // Set only once the write has succeeded, so the destructor has no file to remove when the
        // bytes stayed in memory.
        source->pTemporary_ = true;
    } else {
        source->pData_ = data;  // no room for the file: the body goes from memory
    }
    return source;
}

DXUploadSourcePtr DXUploadSource::sourceWithTemporaryFile(const ns::String& path, ns::UInteger length) {
    std::shared_ptr<DXUploadSource> source(new DXUploadSource());
    source->pPath_ = path;
    // Taken as the caller gives it; the file is not measured here.
    source->pLength_ = length;
    source->pTemporary_ = true;
    return source;
}

DXUploadSource::~DXUploadSource() {
    if (pTemporary_) ns::FileManager::defaultManager().removeItemAtPath_error(pPath_, nullptr);
}
