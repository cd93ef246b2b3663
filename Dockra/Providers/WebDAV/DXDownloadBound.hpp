// How much a download from a WebDAV server may bring (the WebDAV and
// ownCloud storages share it): the size the listing gave the file plus a
// quarter and a small margin, since a file may have grown a little since it
// was listed, and never more than every storage's download allowance
// (DXDownloadLimit: the download limit within the free space). A server
// that sends on and on past that is stopped, and the partial file goes with
// the failed transfer. Without a listed size the allowance alone holds.
#pragma once

#include "Dockra/Core/DXDownloadLimit.hpp"
#include "Dockra/Core/DXFile.hpp"

#include <cstdint>

namespace dx_webdav {

// What a download may bring beyond the listed size and its quarter.
inline constexpr std::int64_t cDownloadMargin = 64 << 10;

// The most a download of the file may bring within the allowance taken when it starts.
std::int64_t downloadLimitForFile(const DXFile& file, const DXDownloadAllowance& allowance);

// The transfer's "larger than allowed" as the library reports it: code 0
// naming the listed size when that set the bound ("The server sent more
// than the 5 bytes its listing gives for /a.bin; the download was
// stopped"), else the allowance's error (DXDownloadLimit::stoppedError);
// nil for any other error.
ns::ErrorPtr downloadBoundError(const ns::ErrorPtr& error, const DXFile& file, const DXDownloadAllowance& allowance);

}  // namespace dx_webdav
