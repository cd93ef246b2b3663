// The one download bound of every storage (see the header).
#include "Dockra/Core/DXDownloadLimit.hpp"

#include "Dockra/Core/DXErrors.hpp"
#include "Platform/Foundation/Services/Sandbox.hpp"
#include "Platform/Foundation/Services/UserDefaults.hpp"

#include <algorithm>
#include <filesystem>

namespace DXDownloadLimit {

namespace {

// The network layer's NSURLErrorDataLengthExceedsMaximum: the core does not
// depend on that layer, only on its errors' domain and this one code.
constexpr ns::Integer cDataLengthExceedsMaximum = -1103;

}  // namespace

std::int64_t limitMB() {
    auto defaults = ns::UserDefaults::standardUserDefaults();
    // The unset case is tested on the object itself, apart from the number read below.
    if (defaults->objectForKey(cSettingKey).isNil()) return cDefaultLimitMB;
    const ns::Integer stored = defaults->integerForKey(cSettingKey);
    // Zero and negative numbers do not mean unlimited; they fall back to the 2048 MB default.
    return stored > 0 ? static_cast<std::int64_t>(stored) : cDefaultLimitMB;
}

// Climbs from the folder to the nearest existing parent and measures there: for /home/u/new/sub
// with only /home/u present, /home/u is measured. The climb stops at the root, which is its own
// parent.
std::optional<std::int64_t> freeBytesAt(const ns::String& folder) {
    std::filesystem::path path(folder.UTF8String());
    std::error_code ignored;
    // The download folder may not exist yet: its file system is its parent's.
    while (!path.empty() && !std::filesystem::exists(path, ignored) && path != path.parent_path()) path = path.parent_path();
    // A relative path of which no part exists climbs down to nothing, and there is no file system
    // to ask.
    if (path.empty()) return std::nullopt;
    std::error_code error;
    const auto space = std::filesystem::space(path, error);
    if (error) return std::nullopt;
    return static_cast<std::int64_t>(space.available);
}

// With a limit of 2048 MB and 100 MB free, the room is 100 - 64 = 36 MB, so `bytes` is 36 MB and
// byFreeSpace is set. With 10 MB free the room is 0. When room and limit are equal, the limit
// stays the stated reason.
DXDownloadAllowance allowanceFor(std::int64_t limit, std::optional<std::int64_t> freeBytes) {
    DXDownloadAllowance allowance;
    allowance.limitMB = limit > 0 ? limit : cDefaultLimitMB;
    // Shifting by 20 turns MB into bytes: 2048 MB is 2147483648.
    allowance.bytes = allowance.limitMB << 20;
    if (freeBytes) {
        // Less free space than the margin would give a negative room, hence the floor at zero.
        const std::int64_t room = std::max<std::int64_t>(0, *freeBytes - (cFreeSpaceMarginMB << 20));
        if (room < allowance.bytes) {
            allowance.bytes = room;
            allowance.byFreeSpace = true;
        }
    }
    return allowance;
}

// Nothing is cached, so a changed setting or a fuller disk shows at the next call.
DXDownloadAllowance current() { return allowanceFor(limitMB(), freeBytesAt(ns::Sandbox::home())); }

std::int64_t transferBound(std::int64_t allowedBytes) { return std::max<std::int64_t>(1, allowedBytes); }

bool isStoppedTransfer(const ns::ErrorPtr& error) {
    // Error codes are unique only within their domain, so both have to match.
    return error && error->domain() == ns::NSURLErrorDomain && error->code() == cDataLengthExceedsMaximum;
}

ns::ErrorPtr stoppedError(const DXDownloadAllowance& allowance, const ns::String& shownPath) {
    // The size is shifted back to whole MB and rounds down, so an allowance below 1 MB is shown as
    // 0 MB.
    if (allowance.byFreeSpace) {
        return NSError_Additions::dockraErrorWithCode_andMessageFormat(
            DXErrorCodeUnknown, "The download of %@ was stopped at %@ MB: the free space of the home's file system less %@ MB; nothing was kept",
            shownPath, ns::Id(static_cast<ns::Integer>(allowance.bytes >> 20)), ns::Id(static_cast<ns::Integer>(cFreeSpaceMarginMB)));
    }
    return NSError_Additions::dockraErrorWithCode_andMessageFormat(
        DXErrorCodeUnknown, "The download of %@ was stopped at the download limit of %@ MB (the setting %@); nothing was kept", shownPath,
        ns::Id(static_cast<ns::Integer>(allowance.limitMB)), cSettingKey);
}

}  // namespace DXDownloadLimit
