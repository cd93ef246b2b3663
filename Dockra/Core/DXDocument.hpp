// The byte-holding document of the cloud storages: it only carries a file's
// bytes, taking them from a regular file, the text part of a rich-text
// package, or the file a symbolic link leads to.
#pragma once

#include "Platform/Services/Document.hpp"
#include "Platform/Foundation/Services/FileReplacement.hpp"

#include <memory>
#include <optional>

class DXFile;

class DXDocument final : public svc::Document {
public:
    using svc::Document::Document;

    // The bytes; nil for an empty file.
    const std::optional<ns::Data>& pData() const { return pData_; }
    void setPData(std::optional<ns::Data> data) { pData_ = std::move(data); }

    ns::Id contentsForType_error(const ns::String& typeName, ns::ErrorPtr* error) override;
    // Always YES: contents that hold no bytes leave pData nil.
    bool loadFromContents_ofType_error(const ns::Id& contents, const ns::String& typeName, ns::ErrorPtr* error) override;

    ns::String className() const override { return u"DXDocument"; }

    // Writes `contents` over the existing file at `url` (only while it is
    // still the expected version, when one is given), closes the document
    // and then calls `done` on the main thread with nil or the save's error.
    // The returned document is the one being saved, for callers that keep it
    // while the save runs.
    static std::shared_ptr<DXDocument> overwriteContents(const ns::URLPtr& url, const ns::Data& contents,
                                                         const std::optional<ns::FileVersion>& expected,
                                                         ns::Block<void(const ns::ErrorPtr& failure)> done);

    // The upload of the cloud storages: `contents` replace the existing file
    // at `url`, only while it still has the modification date `file` was read
    // at; once saved, the chosen DXFileAttributeParts are read into `file`.
    // `done` gets nil, or the error: code 6 "File does not exist" when nothing
    // is at `url`; code 12 "File changed elsewhere: PATH" when another program
    // changed the file since or `file` knows no date (nothing is written);
    // code 5 "Failed to upload file contents" when the write failed. The first
    // two checks answer before this returns (the result is then nil). When the
    // attributes cannot be read after the write, `unreadable` gets the read
    // error first; the upload still succeeded. Returns the document being saved.
    static std::shared_ptr<DXDocument> uploadContents_toFile_atURL(const ns::Data& contents, const std::shared_ptr<DXFile>& file,
                                                                   const ns::URLPtr& url, unsigned parts,
                                                                   ns::Block<void(const ns::ErrorPtr& readError)> unreadable,
                                                                   ns::Block<void(const ns::ErrorPtr& error)> done);

private:
    std::optional<ns::Data> pData_;
};
