// The library's log lines: "[Dockra] message" and, for a storage,
// "[Dockra][<tag>] message". The prefix goes in front of the caller's format
// before formatting, so the caller's placeholders take the caller's arguments.
#pragma once

#include "Dockra/Core/DXStorageTypes.hpp"
#include "Platform/Foundation/Values/Log.hpp"

#include <optional>

// "Local", "Dropbox", … for the known types, "nil" for none, else the type itself.
ns::String DXLogTagForStorageType(const std::optional<DXStorageType>& type);

namespace dockra_log {
// The caller's format behind the prefix; "%" in the tag is escaped, so a
// storage type read from a damaged archive cannot act as a placeholder.
ns::String prefixedFormat(const ns::String& format);
ns::String prefixedFormat(const std::optional<DXStorageType>& type, const ns::String& format);
}  // namespace dockra_log

template <class... Args> void DXLogDebug(const ns::String& format, const Args&... args) {
    ns::Log(dockra_log::prefixedFormat(format), args...);
}
template <class... Args> void DXLogWarning(const ns::String& format, const Args&... args) {
    ns::Log(dockra_log::prefixedFormat(format), args...);
}
template <class... Args> void DXLogError(const ns::String& format, const Args&... args) {
    ns::Log(dockra_log::prefixedFormat(format), args...);
}
template <class... Args>
void DXLogStorageInfo(const std::optional<DXStorageType>& type, const ns::String& format, const Args&... args) {
    ns::Log(dockra_log::prefixedFormat(type, format), args...);
}
template <class... Args>
void DXLogStorageError(const std::optional<DXStorageType>& type, const ns::String& format, const Args&... args) {
    ns::Log(dockra_log::prefixedFormat(type, format), args...);
}
