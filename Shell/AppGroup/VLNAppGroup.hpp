// The app group the app shares with its widget, Intents and share
// extensions: the one user-defaults suite they meet in, its keys, and the
// limits every reader of that suite keeps, since other processes write it.
#pragma once

#include "Platform/Foundation/Values/String.hpp"

#include <cstddef>
#include <optional>

// The maker's reverse-DNS identifier, shared by the app and every extension.
inline const ns::String cVLNReverseDNSPrefix = u"org.velmora.pindle";

// The app group and its suite: "group." + prefix + ".VLN.ShareExtension".
inline const ns::String VLNAppGroupSuiteName = u"group.org.velmora.pindle.VLN.ShareExtension";

// The widget records. Writer (the app) and readers (widget, Intents) use
// these constants, never a spelled-out key of their own.
inline const ns::String VLNWidgetDocListKey = u"group.org.velmora.pindle.VLN.ZeredezWidgetData.docList";
inline const ns::String VLNWidgetTextListKey = u"group.org.velmora.pindle.VLN.ZeredezWidgetData.textList";

// The share queue: a dictionary under the first key whose second key holds
// the archived items.
inline const ns::String VLNUserDefaultsKeyShareExtension = u"VLNUserDefaultsKeyShareExtension";
inline const ns::String VLNUserDefaultsKeyItemsToProcess = u"VLNUserDefaultsKeyItemsToProcess";

// An archived item bigger than this is never decoded: a shared text of that
// size is no text a user pastes, and decoding it would hold the main thread.
constexpr std::size_t cVLNExtensionItemMaximumBytes = 8u * 1024u * 1024u;
// Items past this total in one queue are treated as unreadable, so a flood
// of posts cannot make one processing run hold gigabytes.
constexpr std::size_t cVLNShareQueueMaximumBytes = 64u * 1024u * 1024u;

namespace VLNAppGroup {

// The suite a share extension with this bundle identifier writes: this app's
// suite for prefix + ".VLN.ShareExtension", the sibling edition's for
// prefix + ".QW.ShareExtension", nil (and a log line) for any other.
std::optional<ns::String> suiteNameForShareExtensionBundleIdentifier(const ns::String& bundleIdentifier);

}  // namespace VLNAppGroup
