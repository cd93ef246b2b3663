// How much one download from a storage may bring, the same for every
// storage: the download limit (the setting VLN_Settings_NetDownloadLimitMB,
// 2048 MB when it holds no positive number), and never more than the free
// space of the home's file system less a margin. A server that sends without
// end is stopped there instead of filling the disk the store, the backup
// copies and the logs live on. Measured when a download starts.
//
// Example:
//   const DXDownloadAllowance allowance = DXDownloadLimit::current();
//   request.setMaximumResponseLength(DXDownloadLimit::transferBound(allowance.bytes));
//   … on NSURLErrorDataLengthExceedsMaximum:
//   error = DXDownloadLimit::stoppedError(allowance, u"/big.iso");
#pragma once

#include "Platform/Foundation/Values/Error.hpp"
#include "Platform/Foundation/Values/String.hpp"

#include <cstdint>
#include <optional>

struct DXDownloadAllowance {
    std::int64_t bytes = 0;       // the most one download may bring
    std::int64_t limitMB = 0;     // the download limit in force
    bool byFreeSpace = false;     // the free space, not the limit, set `bytes`
};

namespace DXDownloadLimit {

// The setting (a number of MB) and its value when it holds none.
inline const ns::String cSettingKey = u"VLN_Settings_NetDownloadLimitMB";
inline constexpr std::int64_t cDefaultLimitMB = 2048;
// What a download always leaves free of the home's file system.
inline constexpr std::int64_t cFreeSpaceMarginMB = 64;

// The setting when it holds a positive number, else the default.
std::int64_t limitMB();
// The bytes an unprivileged writer may still add to the file system holding
// `folder` (or its nearest existing parent); none when that cannot be read.
std::optional<std::int64_t> freeBytesAt(const ns::String& folder);
// The rule itself: the limit, within the free space less the margin (an
// unknown free space bounds nothing).
DXDownloadAllowance allowanceFor(std::int64_t limitMB, std::optional<std::int64_t> freeBytes);
// The rule now: the setting and the free space of the home's file system.
DXDownloadAllowance current();
// The allowance as a transfer's response bound, where 0 would mean none:
// an allowance of nothing still stops the first byte.
std::int64_t transferBound(std::int64_t allowedBytes);

// Whether a transfer failed for bringing more than its bound.
bool isStoppedTransfer(const ns::ErrorPtr& error);
// The library's error (code 0) for a download stopped at the allowance,
// naming what set it:
//   "The download of /a.iso was stopped at the download limit of 2048 MB (the
//    setting VLN_Settings_NetDownloadLimitMB); nothing was kept"
//   "The download of /a.iso was stopped at 37 MB: the free space of the home's
//    file system less 64 MB; nothing was kept"
ns::ErrorPtr stoppedError(const DXDownloadAllowance& allowance, const ns::String& shownPath);

}  // namespace DXDownloadLimit
