// The download bound of the WebDAV family (see the header).
#include "Dockra/Providers/WebDAV/DXDownloadBound.hpp"

#include "Dockra/Core/DXErrors.hpp"
#include "Platform/Net/URLError.hpp"

namespace dx_webdav {

std::int64_t downloadLimitForFile(const DXFile& file) {
    // A listing without a length gives 0: then only the client's bound holds.
    const std::int64_t listed = static_cast<std::int64_t>(file.pSizeInBytes().value_or(0));
    return listed > 0 ? listed + listed / 4 + cDownloadMargin : 0;
}

ns::ErrorPtr downloadBoundError(const ns::ErrorPtr& error, const DXFile& file) {
    if (!error || error->domain() != ns::NSURLErrorDomain || error->code() != ns::NSURLErrorDataLengthExceedsMaximum) return nullptr;
    const ns::String shown = file.pHumanRedablePath().value_or(file.pPath().value_or(""));
    if (downloadLimitForFile(file) == 0)
        return NSError_Additions::dockraErrorWithCode_andMessageFormat(DXErrorCodeUnknown, "The server sent more than a download may hold: %@", shown);
    return NSError_Additions::dockraErrorWithCode_andMessageFormat(
        DXErrorCodeUnknown, "The server sent more than the %@ bytes its listing gives for %@; the download was stopped",
        ns::Id(static_cast<ns::UInteger>(file.pSizeInBytes().value_or(0))), shown);
}

}  // namespace dx_webdav
