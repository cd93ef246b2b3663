// The download bound of the WebDAV family (see the header).
#include "Dockra/Providers/WebDAV/DXDownloadBound.hpp"

#include "Dockra/Core/DXErrors.hpp"

#include <algorithm>

namespace dx_webdav {

namespace {

// The bound the listed size gives; 0 when the listing gave none.
std::int64_t listedBound(const DXFile& file) {
    const std::int64_t listed = static_cast<std::int64_t>(file.pSizeInBytes().value_or(0));
    return listed > 0 ? listed + listed / 4 + cDownloadMargin : 0;
}

}  // namespace

std::int64_t downloadLimitForFile(const DXFile& file, const DXDownloadAllowance& allowance) {
    const std::int64_t listed = listedBound(file);
    return DXDownloadLimit::transferBound(listed > 0 ? std::min(listed, allowance.bytes) : allowance.bytes);
}

ns::ErrorPtr downloadBoundError(const ns::ErrorPtr& error, const DXFile& file, const DXDownloadAllowance& allowance) {
    if (!DXDownloadLimit::isStoppedTransfer(error)) return nullptr;
    const ns::String shown = file.pHumanRedablePath().value_or(file.pPath().value_or(""));
    const std::int64_t listed = listedBound(file);
    if (listed == 0 || listed > allowance.bytes) return DXDownloadLimit::stoppedError(allowance, shown);
    return NSError_Additions::dockraErrorWithCode_andMessageFormat(
        DXErrorCodeUnknown, "The server sent more than the %@ bytes its listing gives for %@; the download was stopped",
        ns::Id(static_cast<ns::UInteger>(file.pSizeInBytes().value_or(0))), shown);
}

}  // namespace dx_webdav
