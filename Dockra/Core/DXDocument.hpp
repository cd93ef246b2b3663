// The byte-holding document of the cloud storages: it only carries a file's
// bytes, taking them from a regular file, the text part of a rich-text
// package, or the file a symbolic link leads to.
#pragma once

#include "Platform/Services/Document.hpp"

#include <optional>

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

    // Writes `contents` over the existing file at `url`, closes the document
    // and then calls `done` on the main thread with whether the write
    // succeeded. The returned document is the one being saved, for callers
    // that keep it while the save runs.
    static std::shared_ptr<DXDocument> overwriteContents(const ns::URLPtr& url, const ns::Data& contents,
                                                         ns::Block<void(bool saved)> done);

private:
    std::optional<ns::Data> pData_;
};
