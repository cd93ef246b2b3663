/*
 * Moves a file's bytes between disk and memory through the platform's document machinery, and
 * builds two levels of overwrite on top of it. Loading reduces a file wrapper or plain data to the
 * bytes in pData_, with nil standing for no bytes, and saving turns nil back into empty data. The
 * upload first checks that the file exists and has a known date, then hands over to the general
 * overwrite, which saves a temporary document and reports through a callback. That callback
 * translates the save's error into the library's own codes or refreshes the file's attributes.
 */
#include "Dockra/Core/DXDocument.hpp"

#include "Dockra/Core/DXErrors.hpp"
#include "Dockra/Core/DXFileAttributes.hpp"
#include "Platform/Foundation/Services/FileManager.hpp"
#include "Platform/Foundation/Values/Log.hpp"
#include "Platform/Foundation/Services/URL.hpp"
#include "Platform/Services/FileWrapper.hpp"

namespace {

const char* yesNo(bool value) { return value ? "YES" : "NO"; }

}  // namespace

ns::Id DXDocument::contentsForType_error(const ns::String&, ns::ErrorPtr*) {
    // An empty file is written as empty data, not as a failed save.
    return ns::Id(pData_.value_or(ns::Data()));
}

// A wrapper is narrowed step by step, from link to target, from folder to its TXT.rtf, and finally
// to a regular file's bytes. Each step may leave no wrapper, and the later ones then do nothing.
bool DXDocument::loadFromContents_ofType_error(const ns::Id& contents, const ns::String&, ns::ErrorPtr*) {
    if (auto wrapper = contents.objectAs<svc::FileWrapper>()) {
        ns::Log("Received a file wrapper. regularFile: %@ directory: %@ symbolicLink: %@", yesNo(wrapper->isRegularFile()),
                yesNo(wrapper->isDirectory()), yesNo(wrapper->isSymbolicLink()));
        // Cleared first, so that a broken link or a folder without TXT.rtf does not leave the
        // bytes of an earlier load in place.
        pData_.reset();
        if (wrapper->isSymbolicLink() && wrapper->symbolicLinkDestinationURL()) {
            ns::ErrorPtr error;
            wrapper = svc::FileWrapper::initWithURL_options_error(*wrapper->symbolicLinkDestinationURL(),
                                                                  svc::NSFileWrapperReadingImmediate, &error);
            if (!wrapper) ns::Log("Can not access the symbolic link: %@", error ? error->localizedDescription() : ns::String());
        }
        // Comes after the link step so that a link leading to a package is handled as well, and
        // before the regular file check so that the child found here goes through it.
        if (wrapper && wrapper->isDirectory()) {
            const auto& children = wrapper->fileWrappers();
            auto text = children.find(ns::String("TXT.rtf"));
            wrapper = text == children.end() ? nullptr : text->second;
        }
        if (wrapper && wrapper->isRegularFile()) {
            pData_ = wrapper->regularFileContents();
            const ns::Integer size = pData_ ? pData_->length() : 0;
            ns::Log("Received file content. Size: %@", ns::Id(size));
            // Zero bytes become nil to keep one form for an empty file; contentsForType_error
            // turns it back into empty data.
            if (size == 0) pData_.reset();
        }
        return true;
    }
    // Contents that are neither a wrapper nor data end up here too and clear the bytes.
    if (auto data = contents.data(); data && data->length() > 0) pData_ = *data;
    else pData_.reset();
    return true;
}

std::shared_ptr<DXDocument> DXDocument::overwriteContents(const ns::URLPtr& url, const ns::Data& contents,
                                                          const std::optional<ns::FileVersion>& expected,
                                                          ns::Block<void(const ns::ErrorPtr& failure)> done) {
    auto document = std::make_shared<DXDocument>(url);
    // The bytes and the expected version have to be in place before the save is started below.
    document->setPData(contents);
    document->setExpectedFileVersion(expected);
    // The handler holds the document, which keeps it alive until the save has finished even if the
    // caller drops the returned pointer.
    document->saveToURL_forSaveOperation_completionHandler(
        url, svc::DocumentSaveOperation::ForOverwriting, [document, done = std::move(done)](bool saved) {
            // Closing comes before the check for `done`, so the document is closed even when
            // nobody waits for the result.
            document->closeWithCompletionHandler(nullptr);
            if (!done) return;
            ns::ErrorPtr failure = document->lastError();
            // A failed save that recorded no error still gets one here; nil passed to `done` can
            // therefore be read as success.
            if (!failure && !saved) failure = NSError_Additions::dockraErrorWithCode_andMessage(DXErrorCodeUploadFailed, "Failed to upload file contents");
            done(saved ? nullptr : failure);
        });
    return document;
}

std::shared_ptr<DXDocument> DXDocument::uploadContents_toFile_atURL(const ns::Data& contents, const std::shared_ptr<DXFile>& file,
                                                                    const ns::URLPtr& url, unsigned parts,
                                                                    ns::Block<void(const ns::ErrorPtr& readError)> unreadable,
                                                                    ns::Block<void(const ns::ErrorPtr& error)> done) {
    using NSError_Additions::dockraErrorWithCode_andMessage;
    // Answered through `done` before the return, so callers must be ready for the callback to run
    // inside this call.
    if (!ns::FileManager::defaultManager().fileExistsAtPath(url->path())) {
        if (done) done(dockraErrorWithCode_andMessage(DXErrorCodeFileDoesNotExist, "File does not exist"));
        return nullptr;
    }
    // Only over the version the file was read at: another program may have
    // saved the file since, and its version must not be lost. The size is
    // not compared: not every reader of these files keeps it.
    auto changed = [file] { return NSError_Additions::fileChangedErrorWithFile(*file, NSError_Additions::DXChangedFileLocation::Device); };
    // Without a known date there is nothing to compare the file on disk with, so the upload is
    // refused as a change instead of overwriting blindly.
    const auto known = file->pModificationDate();
    if (!known) {
        if (done) done(changed());
        return nullptr;
    }
    // Everything the callback needs is captured by value, because it may run after this function
    // has returned.
    return overwriteContents(url, contents, ns::FileVersion{*known, std::nullopt},
                             [file, url, parts, changed, unreadable = std::move(unreadable), done = std::move(done)](const ns::ErrorPtr& failure) {
        if (failure) {
            if (!done) return;
            if (failure->domain() == ns::NSCocoaErrorDomain && failure->code() == ns::NSFileWriteFileChangedError) return done(changed());
            // The file can disappear between the check above and the save; the caller then gets
            // the same error as if it had been missing from the start.
            if (failure->domain() == ns::NSCocoaErrorDomain && failure->code() == ns::NSFileNoSuchFileError) {
                return done(dockraErrorWithCode_andMessage(DXErrorCodeFileDoesNotExist, "File does not exist"));
            }
            return done(dockraErrorWithCode_andMessage(DXErrorCodeUploadFailed, "Failed to upload file contents"));
        }
        ns::ErrorPtr readError;
        // Done only after a successful save, since the attributes on disk describe the new
        // contents only from then on. `file` is shared and updated in place, before `done` runs.
        if (!DXApplyFileAttributesOfItemAtPath(url->path(), *file, parts, &readError) && unreadable) unreadable(readError);
        if (done) done(nullptr);
    });
}
