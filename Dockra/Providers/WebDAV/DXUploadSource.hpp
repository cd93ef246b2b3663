// The body of an upload, sent from a local file as it is read: the caller's
// own file, left as it is, or bytes handed in memory, written once to a file
// of the sandbox's tmp folder that goes with the last holder. Bytes that
// cannot be written there stay in memory and go up from there.
#pragma once

#include "Platform/Foundation/Values/Data.hpp"
#include "Platform/Foundation/Values/Error.hpp"
#include "Platform/Foundation/Values/String.hpp"

#include <functional>
#include <memory>
#include <optional>

class DXUploadSource;
using DXUploadSourcePtr = std::shared_ptr<const DXUploadSource>;

class DXUploadSource {
public:
    // nil, with the error, when the file is no readable regular file.
    static DXUploadSourcePtr sourceWithFile(const ns::String& path, ns::ErrorPtr* error);
    // The caller's file as a source handed to `use`, or its error to `fail`.
    static void withFile(const ns::String& path, const std::function<void(const DXUploadSourcePtr&)>& use,
                         const std::function<void(const ns::ErrorPtr&)>& fail);
    static DXUploadSourcePtr sourceWithData(const ns::Data& data);
    // A temporary file written by the caller, removed with the last holder.
    static DXUploadSourcePtr sourceWithTemporaryFile(const ns::String& path, ns::UInteger length);

    DXUploadSource(const DXUploadSource&) = delete;
    DXUploadSource& operator=(const DXUploadSource&) = delete;
    ~DXUploadSource();

    // The file to send; empty when the bytes stayed in memory (pData).
    const ns::String& pPath() const { return pPath_; }
    const std::optional<ns::Data>& pData() const { return pData_; }
    ns::UInteger pLength() const { return pLength_; }

private:
    DXUploadSource() = default;

    ns::String pPath_;
    std::optional<ns::Data> pData_;
    ns::UInteger pLength_ = 0;
    bool pTemporary_ = false;
};
