// The platform document: a file at a URL that is opened (read off the main
// thread under coordinated reading, then handed to the subclass on main),
// saved (contents asked of the subclass on main, written off the main thread
// under coordinated writing) and closed. Contents are data for a regular file
// and a file wrapper for a folder (package) or a symbolic link.
//
// Operations on one document run one after another in the order they were
// asked for; each completion runs on the main thread in a later turn, never
// inside the call. A document keeps itself alive while an operation runs, so
// "close without waiting" may drop the last reference. Documents must be
// owned by a shared_ptr.
//
// Saving:
//   ForCreating    fails with NSFileWriteFileExistsError when an item is at
//                  the URL (nothing is overwritten);
//   ForOverwriting fails with NSFileNoSuchFileError when nothing is there
//                  (nothing is written); with an expected version set, it
//                  also fails with NSFileWriteFileChangedError, and writes
//                  nothing, when the file is no longer that version.
// Data is written atomically (a link is written through to the file it
// points to); a wrapper replaces the item in one step once written in full.
//
// Example:
//   auto document = std::make_shared<MyDocument>(url);
//   document->openWithCompletionHandler([document](bool success) { … document->closeWithCompletionHandler(nullptr); });
#pragma once

#include "Platform/Foundation/Values/Block.hpp"
#include "Platform/Foundation/Values/Error.hpp"
#include "Platform/Foundation/Services/FileReplacement.hpp"
#include "Platform/Foundation/Services/URLComponents.hpp"

#include <deque>
#include <optional>

namespace svc {

enum class DocumentSaveOperation { ForCreating, ForOverwriting };

enum DocumentState : ns::UInteger {
    UIDocumentStateNormal = 0,
    UIDocumentStateClosed = 1 << 0,
    UIDocumentStateInConflict = 1 << 1,
    UIDocumentStateSavingError = 1 << 2,
    UIDocumentStateEditingDisabled = 1 << 3,
};

class Document : public ns::Object {
public:
    explicit Document(ns::URLPtr fileURL);
    ~Document() override;

    const ns::URLPtr& fileURL() const { return fileURL_; }
    // The file name without its extension.
    ns::String localizedName() const;
    // The type the contents are asked and given for: the file's extension.
    ns::String fileType() const;
    ns::UInteger documentState() const { return state_; }
    // The file's modification date as of the last open or save.
    const std::optional<ns::Date>& fileModificationDate() const { return fileModificationDate_; }
    // The error of the last failed open or save (also given to handleError).
    const ns::ErrorPtr& lastError() const { return lastError_; }

    void openWithCompletionHandler(ns::Block<void(bool)> completion);
    void saveToURL_forSaveOperation_completionHandler(const ns::URLPtr& url, DocumentSaveOperation operation,
                                                      ns::Block<void(bool)> completion);
    void closeWithCompletionHandler(ns::Block<void(bool)> completion);

    // The version a save for overwriting must still find at the file (see
    // FileReplacement); nil: it replaces whatever is there.
    void setExpectedFileVersion(std::optional<ns::FileVersion> version) { expectedFileVersion_ = std::move(version); }

    // What a save writes: data or a file wrapper (as an object). Nil (with an
    // error, or without) makes the save fail. The base class has no contents.
    virtual ns::Id contentsForType_error(const ns::String& typeName, ns::ErrorPtr* error);
    // Takes what an open read: data, or a file wrapper (as an object). NO
    // makes the open fail. The base class takes nothing.
    virtual bool loadFromContents_ofType_error(const ns::Id& contents, const ns::String& typeName, ns::ErrorPtr* error);
    // Every failure of an open or save passes here before its completion.
    virtual void handleError_userInteractionPermitted(const ns::ErrorPtr& error, bool userInteractionPermitted);

    ns::String className() const override { return u"UIDocument"; }

private:
    using Operation = ns::Block<void()>;
    void enqueue(Operation operation);
    void finishOperation();
    void fail(const ns::ErrorPtr& error, ns::Block<void(bool)>& completion, bool saving);
    std::shared_ptr<Document> strongSelf();

    ns::URLPtr fileURL_;
    ns::UInteger state_ = UIDocumentStateClosed;
    std::optional<ns::Date> fileModificationDate_;
    std::optional<ns::FileVersion> expectedFileVersion_;
    ns::ErrorPtr lastError_;
    std::deque<Operation> pending_;
    bool busy_ = false;
};

}  // namespace svc
