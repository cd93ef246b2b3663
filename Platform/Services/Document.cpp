/*
 * Runs the opens, saves and closes of a document one at a time, moving each between the main
 * thread and a worker. An operation starts on main, does its file work on a global queue under a
 * FileCoordinator claim, and goes back to main to update the document and call the completion. The
 * queue, the state and the subclass hooks are used without a lock, so the public calls belong on
 * the main thread; workers use only captured copies. Each operation ends in finishOperation,
 * directly or through fail, and that starts the next one.
 */
#include "Platform/Services/Document.hpp"

#include "Platform/Foundation/Runtime/DispatchQueue.hpp"
#include "Platform/Foundation/Values/Exception.hpp"
#include "Platform/Foundation/Services/FileManager.hpp"
#include "Platform/Foundation/Services/URL.hpp"
#include "Platform/Services/FileCoordinator.hpp"
#include "Platform/Services/FileWrapper.hpp"
#include "Platform/Services/ServiceFaults.hpp"

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>

namespace svc {

namespace {

// Follows links, unlike the lstat calls below, so a link gives the date of the file it leads to.
// Returns nothing when the item cannot be examined.
std::optional<ns::Date> modificationDateOf(const ns::String& path) {
    struct stat info {};
    if (::stat(path.UTF8String().c_str(), &info) != 0) return std::nullopt;
    // Whole seconds plus the nanosecond part as a fraction: 10 s and 500000000 ns give 10.5.
    return ns::Date::dateWithTimeIntervalSince1970(static_cast<double>(info.st_mtim.tv_sec) + info.st_mtim.tv_nsec / 1e9);
}

// Worker side of an open: a regular file as data, a folder or a link as a wrapper.
ns::Id readContents(const ns::URL& url, ns::ErrorPtr* error) {
    const ns::String path = url.path();
    struct stat info {};
    // lstat looks at the link itself; stat would follow it, and a link to a regular file would
    // then be read as data instead of as a wrapper.
    if (::lstat(path.UTF8String().c_str(), &info) != 0) {
        *error = ns::fileErrorForErrno(errno, path, ns::FileAccess::Reading);
        return {};
    }
    if (S_ISDIR(info.st_mode) || S_ISLNK(info.st_mode)) {
        FileWrapperPtr wrapper = FileWrapper::initWithURL_options_error(url, NSFileWrapperReadingImmediate, error);
        return wrapper ? ns::Id(wrapper) : ns::Id();
    }
    auto data = ns::Data::dataWithContentsOfFile_error(path, error);
    return data ? ns::Id(std::move(*data)) : ns::Id();
}

// The path goes into the error only when there is a URL, since a document without a file also
// reports its failures through here.
ns::ErrorPtr documentError(ns::Integer code, const ns::String& message, const ns::URLPtr& url) {
    ns::Dictionary info{{ns::NSLocalizedDescriptionKey, ns::Id(message)}};
    if (url) info.setObject_forKey(ns::Id(url->path()), ns::NSFilePathErrorKey);
    return ns::Error::errorWithDomain_code_userInfo(ns::NSCocoaErrorDomain, code, info);
}

// Always returns false, so a caller can set the error and leave in one return statement.
bool changedSinceRead(const ns::URL& url, ns::ErrorPtr* error) {
    *error = documentError(ns::NSFileWriteFileChangedError, "The file was changed by another program since it was read.",
                           ns::URL::fileURLWithPath(url.path()));
    return false;
}

// Worker side of a save that must find the expected version: the data takes
// the file's place only while it is that version.
bool replaceUnchanged(const ns::URL& url, const ns::Data& data, const ns::FileVersion& expected, ns::ErrorPtr* error) {
    // The version check and the replacement are left to one call, so no separate check is made
    // here first. Missing and Changed get their errors here; Failed adds none, because the call
    // was already given `error`.
    switch (ns::replaceFileAtPath(url.path(), data, expected, 0, error)) {
    case ns::FileReplacement::Replaced: return true;
    case ns::FileReplacement::Missing: *error = ns::fileErrorForErrno(ENOENT, url.path(), ns::FileAccess::Writing); return false;
    case ns::FileReplacement::Changed: return changedSinceRead(url, error);
    case ns::FileReplacement::Failed: return false;
    }
    // Reached only by a value outside the four enumerators.
    return false;
}

// Worker side of a save.
bool writeContents(const ns::URL& url, const ns::Id& contents, DocumentSaveOperation operation,
                   const std::optional<ns::FileVersion>& expected, ns::ErrorPtr* error) {
    const ns::String path = url.path();
    struct stat info {};
    // A link counts as an existing item even when its target is gone. ForCreating then fails with
    // EEXIST, while ForOverwriting goes on and fails later, when the link is resolved.
    const bool exists = ::lstat(path.UTF8String().c_str(), &info) == 0;
    if (operation == DocumentSaveOperation::ForCreating && exists) {
        *error = ns::fileErrorForErrno(EEXIST, path, ns::FileAccess::Writing);
        return false;
    }
    if (operation == DocumentSaveOperation::ForOverwriting && !exists) {
        *error = ns::fileErrorForErrno(ENOENT, path, ns::FileAccess::Writing);
        return false;
    }
    if (const ns::Data* data = contents.data()) {
        ns::String target = path;
        if (exists && S_ISLNK(info.st_mode)) {
            // The file the link leads to is the document; the link stays.
            char* resolved = ::realpath(path.UTF8String().c_str(), nullptr);
            if (!resolved) {
                *error = ns::fileErrorForErrno(errno, path, ns::FileAccess::Writing);
                return false;
            }
            target = ns::String(resolved);
            std::free(resolved);
            // What was read of a link is the link's own version, which the
            // file behind it does not change: only a replaced link shows.
            if (expected && operation == DocumentSaveOperation::ForOverwriting && !ns::fileHasVersion(path, *expected))
                return changedSinceRead(url, error);
        } else if (expected && operation == DocumentSaveOperation::ForOverwriting) {
            return replaceUnchanged(url, *data, *expected, error);
        }
        // Reached for a new file, for an overwrite without an expected version, and for a write
        // through a link. The atomic write replaces the item at its path, so it is given the
        // resolved target; given the link's path it could replace the link.
        return data->writeToFile_options_error(target, ns::DataWritingAtomic, error);
    }
    // The cast cannot give null here: the save lets only data or a file wrapper through to the
    // worker, and data has been handled above.
    auto wrapper = contents.objectAs<FileWrapper>();
    return wrapper->writeToURL_options_originalContentsURL_error(url, NSFileWrapperWritingAtomic, nullptr, error);
}

}  // namespace

Document::Document(ns::URLPtr fileURL) : fileURL_(std::move(fileURL)) {}

Document::~Document() = default;

ns::String Document::localizedName() const {
    return fileURL_ ? fileURL_->lastPathComponent().stringByDeletingPathExtension() : ns::String();
}

ns::String Document::fileType() const {
    return fileURL_ ? fileURL_->pathExtension() : ns::String();
}

ns::Id Document::contentsForType_error(const ns::String&, ns::ErrorPtr* error) {
    if (error) *error = documentError(ns::NSFileWriteUnknownError, "The document has no contents to save.", fileURL_);
    return {};
}

bool Document::loadFromContents_ofType_error(const ns::Id&, const ns::String&, ns::ErrorPtr* error) {
    if (error) *error = documentError(ns::NSFileReadUnknownError, "The document cannot take contents.", fileURL_);
    return false;
}

void Document::handleError_userInteractionPermitted(const ns::ErrorPtr&, bool) {}

// Gives the operations a strong reference that keeps the document alive until they end. Inside a
// constructor no shared_ptr owns the object yet, so a call from there raises too. The callers ask
// for it before they enqueue, so a raise leaves the queue as it was.
std::shared_ptr<Document> Document::strongSelf() {
    if (weak_from_this().expired()) {
        ns::Exception::raise(ns::NSInternalInconsistencyException, "a document must be owned by a shared_ptr");
    }
    return std::static_pointer_cast<Document>(shared_from_this());
}

// While busy_ is false pending_ is empty, so the operation taken from the front is the one just
// added. It starts inside this call; only its completion comes in a later turn.
void Document::enqueue(Operation operation) {
    pending_.push_back(std::move(operation));
    if (busy_) return;
    busy_ = true;
    // Moved out of the queue before it runs, so the callable stays valid while other calls change
    // pending_.
    Operation next = std::move(pending_.front());
    pending_.pop_front();
    next();
}

// Must be reached once per operation: without it busy_ stays true and later operations never
// start. busy_ stays set while the next operation is taken over, so a call made in between joins
// the end of the queue.
void Document::finishOperation() {
    if (pending_.empty()) {
        busy_ = false;
        return;
    }
    Operation next = std::move(pending_.front());
    pending_.pop_front();
    next();
}

// The order matters: lastError_ and the state are set before the subclass hears of the error, and
// the completion follows the hook. The queue moves on last, so an operation asked for in the
// completion waits behind those already pending.
void Document::fail(const ns::ErrorPtr& error, ns::Block<void(bool)>& completion, bool saving) {
    lastError_ = error;
    // Added to the other state bits, so a closed document stays closed; the next successful open
    // or save resets the whole state to normal.
    if (saving) state_ |= UIDocumentStateSavingError;
    handleError_userInteractionPermitted(error, false);
    ns::callOnceAndClear(completion, false);
    finishOperation();
}

void Document::openWithCompletionHandler(ns::Block<void(bool)> completion) {
    auto self = strongSelf();
    enqueue([self, completion = std::move(completion)]() mutable {
        ns::ErrorPtr fault = ServiceFaults::take(ServiceFault::DocumentOpen);
        ns::DispatchQueue::global(ns::QualityOfService::Default)
            .async([self, url = self->fileURL_, fault, completion = std::move(completion)]() mutable {
                ns::ErrorPtr error = fault;
                ns::Id contents;
                std::optional<ns::Date> modified;
                if (!error && !url) error = documentError(ns::NSFileReadUnknownError, "The document has no file.", url);
                if (!error) {
                    FileCoordinator coordinator;
                    // Kept apart from `error` because the coordinator writes its result even on
                    // success: a shared variable would have a read error replaced by null.
                    ns::ErrorPtr coordinationError;
                    coordinator.coordinateReadingItemAtURL_options_error_byAccessor(
                        url, 0, &coordinationError, [&](ns::URLPtr readURL) {
                            contents = readContents(*readURL, &error);
                            modified = modificationDateOf(readURL->path());
                        });
                    if (coordinationError) error = coordinationError;
                }
                // The contents go back to main because the subclass takes them there. The state
                // changes only if it accepts them.
                ns::dispatchMain([self, contents, modified, error, completion = std::move(completion)]() mutable {
                    ns::ErrorPtr failure = error;
                    if (!failure) {
                        ns::ErrorPtr loadError;
                        if (self->loadFromContents_ofType_error(contents, self->fileType(), &loadError)) {
                            self->state_ = UIDocumentStateNormal;
                            self->fileModificationDate_ = modified;
                            ns::callOnceAndClear(completion, true);
                            return self->finishOperation();
                        }
                        // A subclass may refuse without giving a reason; the completion's failure
                        // then still has an error behind it.
                        failure = loadError ? loadError
                                            : documentError(ns::NSFileReadCorruptFileError,
                                                            "The document could not read its contents.", self->fileURL_);
                    }
                    self->fail(failure, completion, false);
                });
            });
    });
}

void Document::saveToURL_forSaveOperation_completionHandler(const ns::URLPtr& url, DocumentSaveOperation operation,
                                                            ns::Block<void(bool)> completion) {
    auto self = strongSelf();
    enqueue([self, url, operation, completion = std::move(completion)]() mutable {
        ns::ErrorPtr error;
        // The contents are taken on main when the save's turn comes, so edits made while it waited
        // in the queue are included.
        ns::Id contents = self->contentsForType_error(self->fileType(), &error);
        // Nil and objects of other types are both refused. An error from the subclass is kept, and
        // the general one is used only when it gave none.
        if (!contents.data() && !contents.objectAs<FileWrapper>()) {
            if (!error) error = documentError(ns::NSFileWriteUnknownError, "The document has no contents to save.", url);
        } else if (!url) {
            error = documentError(ns::NSFileWriteUnknownError, "The document has no file.", url);
        } else {
            error = ServiceFaults::take(ServiceFault::DocumentSave);  // null unless a test scripted a failure
        }
        // A save that has already failed takes the same way through the worker, so its completion
        // also runs in a later turn.
        ns::DispatchQueue::global(ns::QualityOfService::Default)
            .async([self, url, operation, contents, error, expected = self->expectedFileVersion_,
                    completion = std::move(completion)]() mutable {
                ns::ErrorPtr failure = error;
                std::optional<ns::Date> modified;
                if (!failure) {
                    FileCoordinator coordinator;
                    ns::ErrorPtr coordinationError;
                    const ns::UInteger options =
                        operation == DocumentSaveOperation::ForOverwriting ? ns::UInteger{NSFileCoordinatorWritingForReplacing} : ns::UInteger{0};
                    coordinator.coordinateWritingItemAtURL_options_error_byAccessor(
                        url, options, &coordinationError, [&](ns::URLPtr writeURL) {
                            // The date is read while the write claim is still held, so no other
                            // coordinated writer can change the file between the write and the
                            // reading of its date.
                            if (writeContents(*writeURL, contents, operation, expected, &failure))
                                modified = modificationDateOf(writeURL->path());
                        });
                    if (coordinationError) failure = coordinationError;
                }
                ns::dispatchMain([self, url, modified, failure, completion = std::move(completion)]() mutable {
                    if (failure) return self->fail(failure, completion, true);
                    // Only a successful save moves the document to the URL; its name and type
                    // follow from there. After a failure the old URL stays.
                    self->fileURL_ = url;
                    self->state_ = UIDocumentStateNormal;
                    self->fileModificationDate_ = modified;
                    ns::callOnceAndClear(completion, true);
                    self->finishOperation();
                });
            });
    });
}

void Document::closeWithCompletionHandler(ns::Block<void(bool)> completion) {
    auto self = strongSelf();
    enqueue([self, completion = std::move(completion)]() mutable {
        // The closed bit is set as soon as the close gets its turn, while the completion waits for
        // a later one.
        self->state_ |= UIDocumentStateClosed;
        ns::dispatchMain([self, completion = std::move(completion)]() mutable {
            ns::callOnceAndClear(completion, true);
            self->finishOperation();
        });
    });
}

}  // namespace svc
